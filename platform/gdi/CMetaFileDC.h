#pragma once
// The device context of a picture being recorded: every operation is kept as vector drawing over
// a fixed extent, and Close hands the recording over as a picture. It has no device to measure
// text on (no attribute context).
#include <memory>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CPicture.h"

namespace platform {

class CMetaFileDC : public CDC {
public:
    CMetaFileDC() = default;
    ~CMetaFileDC();

    // width x height is the picture's extent in its own units.
    int Create(int width, int height);
    // The finished picture; the context draws nothing afterwards.
    std::unique_ptr<CPicture> Close();

private:
    cairo_surface_t* m_recording = nullptr;
    int m_extentX = 0, m_extentY = 0;
};

} // namespace platform

using platform::CMetaFileDC;
