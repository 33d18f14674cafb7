#pragma once
// A recorded picture: vector drawing over an extent, replayable at any size and written as SVG.
#include <string>

#include <cairo.h>

namespace platform {

class CPicture {
public:
    CPicture(cairo_surface_t* recording, int extentX, int extentY);   // takes the reference
    ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    int ExtentX() const { return m_extentX; }
    int ExtentY() const { return m_extentY; }

    // Draws the picture stretched over width x height units of cr.
    void Play(cairo_t* cr, double width, double height) const;
    // The picture as an SVG document of widthMm x heightMm.
    std::string ToSvg(double widthMm, double heightMm) const;
    bool WriteSvg(const std::string& path, double widthMm, double heightMm) const;

private:
    cairo_surface_t* m_recording;
    int m_extentX, m_extentY;
};

} // namespace platform

using platform::CPicture;
