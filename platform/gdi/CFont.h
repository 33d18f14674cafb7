#pragma once
// A font made from the fields of a logical font record. The face is looked up through fontconfig
// with the generic family that the pitch and family field asks for, and with the Japanese language
// for the Shift-JIS character set, so a face that is not installed (the stored default is a Windows
// face) falls back to an installed font that has the Japanese glyphs.
#include <string>

#include <pango/pango.h>

#include "platform/gdi/GdiTypes.h"

namespace platform {

class CFont {
public:
    CFont() = default;
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    int CreateFontIndirect(const LOGFONTW* lf);
    void DeleteObject();
    bool IsCreated() const { return m_desc != nullptr; }

    const LOGFONTW& LogFont() const { return m_lf; }
    const PangoFontDescription* Description() const { return m_desc; }
    PangoLanguage* Language() const { return m_language; }
    // Identifies the font's look in caches of shaped text.
    const std::string& Key() const { return m_key; }

    // Cell metrics in device pixels, as the font reports them; for a Japanese face that is not
    // installed, those of the face asked for (below).
    const TEXTMETRICW& Metrics() const { return m_metrics; }

    // The font the layer uses when none was selected.
    static CFont* Stock();

private:
    void Measure();

    LOGFONTW m_lf;
    // The Japanese face asked for is missing and another draws in its place.
    bool m_japaneseStandIn = false;
    PangoFontDescription* m_desc = nullptr;
    PangoLanguage* m_language = nullptr;
    std::string m_key;
    TEXTMETRICW m_metrics;
};

} // namespace platform

using platform::CFont;
