// The application's stored doubles and fonts.
#include "appbase/CPexamonAppBase.h"

#include <cmath>
#include <cstdint>

#include "platform/profile/Profile.h"

namespace {

constexpr const char* kDoubleFormat = "%lf";

// Font keys in the order they are read and written, with their defaults.
struct FontKey {
    const char* name;
    int def;
    int32_t LOGFONTW::*wide;
    uint8_t LOGFONTW::*narrow;
};

constexpr FontKey kFontKeys[] = {
    {"Height", -16, &LOGFONTW::lfHeight, nullptr},
    {"Width", 0, &LOGFONTW::lfWidth, nullptr},
    {"Escapement", 0, &LOGFONTW::lfEscapement, nullptr},
    {"Orientation", 0, &LOGFONTW::lfOrientation, nullptr},
    {"Weight", 400, &LOGFONTW::lfWeight, nullptr},
    {"Italic", 0, nullptr, &LOGFONTW::lfItalic},
    {"Underline", 0, nullptr, &LOGFONTW::lfUnderline},
    {"StrikeOut", 0, nullptr, &LOGFONTW::lfStrikeOut},
    {"CharSet", 128, nullptr, &LOGFONTW::lfCharSet},   // the Japanese character set
    {"OutPrecision", 3, nullptr, &LOGFONTW::lfOutPrecision},
    {"ClipPrecision", 2, nullptr, &LOGFONTW::lfClipPrecision},
    {"Quality", 1, nullptr, &LOGFONTW::lfQuality},
    {"PitchAndFamily", 17, nullptr, &LOGFONTW::lfPitchAndFamily},
};

constexpr const char* kFaceNameKey = "FaceName";
constexpr const char* kDefaultFaceName = "ＭＳ ゴシック";
constexpr const char* kColorKey = "FontColor2";
constexpr int kDefaultColor = 0xFFFFFF;

} // namespace

double CPexamonAppBase::GetProfileDouble(const std::string& section, const std::string& key, double def)
{
    auto& profile = platform::Profile::Instance();
    const double v =
        platform::Profile::ParseDouble(profile.GetString(section, key, platform::Profile::FormatDouble(kDoubleFormat, def)));
    // The conversion reads "nan" and "inf" too; no setting of the program can be either, and one
    // such value would reach every spectrum and every page that shows it.
    return std::isfinite(v) ? v : def;
}

bool CPexamonAppBase::WriteProfileDouble(const std::string& section, const std::string& key, double value)
{
    return platform::Profile::Instance().WriteString(section, key, platform::Profile::FormatDouble(kDoubleFormat, value));
}

void CPexamonAppBase::GetProfileFont(FontSettings& out, const std::string& section)
{
    auto& profile = platform::Profile::Instance();
    LOGFONTW& lf = out.LogFont;
    for (const FontKey& k : kFontKeys) {
        int v = profile.GetInt(section, k.name, k.def);
        if (k.wide)
            lf.*k.wide = v;
        else
            lf.*k.narrow = static_cast<uint8_t>(v);
    }
    // A longer stored name is cut to what the field holds.
    platform::SetFaceName(lf, profile.GetString(section, kFaceNameKey, kDefaultFaceName));
    out.TextColor = static_cast<COLORREF>(profile.GetInt(section, kColorKey, kDefaultColor));
}

bool CPexamonAppBase::WriteProfileFont(const FontSettings& in, const std::string& section)
{
    auto& profile = platform::Profile::Instance();
    const LOGFONTW& lf = in.LogFont;
    bool ok = true;
    for (const FontKey& k : kFontKeys)
        ok = profile.WriteInt(section, k.name, k.wide ? lf.*k.wide : lf.*k.narrow) && ok;
    ok = profile.WriteString(section, kFaceNameKey, platform::FaceNameUtf8(lf)) && ok;
    ok = profile.WriteInt(section, kColorKey, static_cast<int>(in.TextColor)) && ok;
    return ok;
}
