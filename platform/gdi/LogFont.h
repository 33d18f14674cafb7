#pragma once
// The logical font record of the stored graph font: the fields a font is described by, with a
// face name of 32 characters (31 and the terminator). Text is held as UTF-8 here; the 32-character
// limit counts characters, not bytes.
#include <cstdint>
#include <string>

namespace platform {

using COLORREF = uint32_t;   // 0x00BBGGRR
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (static_cast<uint32_t>(b) << 16); }
constexpr uint8_t GetRValue(COLORREF c) { return c & 0xFF; }
constexpr uint8_t GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr uint8_t GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char32_t lfFaceName[LF_FACESIZE] = {};   // zero-terminated
};

// Face name as UTF-8, and the setter that cuts a longer name to 31 characters.
std::string FaceNameUtf8(const LOGFONTW& lf);
void SetFaceName(LOGFONTW& lf, const std::string& utf8);

} // namespace platform

using platform::COLORREF;
using platform::LOGFONTW;
