#include "platform/gdi/CFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <strings.h>

#include <fontconfig/fontconfig.h>

#include "platform/gdi/TextLayouts.h"

namespace platform {
namespace {

constexpr int kDefaultPixelHeight = 16;   // a height of 0 asks for the device's default size
constexpr int kMaxPixelHeight = 20000;    // a printer page's height; pango's sizes hold far more
constexpr double kJapaneseAscent = 0.88;   // of the em: the top of the Japanese letters

const char* GenericFamily(uint8_t pitchAndFamily)
{
    if ((pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        return "monospace";
    if ((pitchAndFamily & 0xF0) == FF_ROMAN)
        return "serif";
    return "sans-serif";
}

// The one installed face that draws the text: the stored face when it is installed, else the
// face that fontconfig gives the generic family for the language. A list of families would let
// another face draw the Latin letters than the one the metrics come from (the stored default is
// a Windows face, so its Latin letters would come from some Latin font and its Japanese from a
// CJK one); the CJK faces that the generic families lead to draw Latin letters as well.
std::string ResolveFace(const std::string& face, const char* generic, const char* language)
{
    static std::mutex lock;
    static std::map<std::string, std::string> resolved;
    const std::string key = face + '\x1F' + generic + '\x1F' + language;
    std::lock_guard<std::mutex> g(lock);
    auto it = resolved.find(key);
    if (it != resolved.end())
        return it->second;

    auto match = [language](const char* family, std::string* matched) {
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        FcConfigSubstitute(nullptr, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult result;
        FcPattern* m = FcFontMatch(nullptr, p, &result);
        FcPatternDestroy(p);
        bool same = false;
        if (m) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(m, FC_FAMILY, 0, &name) == FcResultMatch && matched)
                *matched = reinterpret_cast<const char*>(name);
            // A face is installed when one of the matched font's family names is the one asked for.
            for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; ++i)
                same = same || strcasecmp(reinterpret_cast<const char*>(name), family) == 0;
            FcPatternDestroy(m);
        }
        return same;
    };
    std::string family;
    if (face.empty() || !match(face.c_str(), nullptr))
        match(generic, &family);
    else
        family = face;
    if (family.empty())
        family = generic;
    resolved.emplace(key, family);
    return family;
}

} // namespace

CFont::~CFont() { DeleteObject(); }

void CFont::DeleteObject()
{
    if (m_desc)
        pango_font_description_free(m_desc);
    m_desc = nullptr;
}

int CFont::CreateFontIndirect(const LOGFONTW* lf)
{
    if (!lf)
        return 0;
    DeleteObject();
    m_lf = *lf;
    const char* language = lf->lfCharSet == SHIFTJIS_CHARSET ? "ja" : "en";
    const std::string family = ResolveFace(FaceNameUtf8(*lf), GenericFamily(lf->lfPitchAndFamily), language);
    m_japaneseStandIn = lf->lfCharSet == SHIFTJIS_CHARSET && family != FaceNameUtf8(*lf);
    m_desc = pango_font_description_new();
    pango_font_description_set_family(m_desc, family.c_str());
    int weight = lf->lfWeight <= 0 ? FW_NORMAL : std::min(lf->lfWeight, 1000);
    pango_font_description_set_weight(m_desc, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(m_desc, lf->lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    m_language = pango_language_from_string(language);

    // A negative height is the character height (the em), a positive one the cell height.
    int h = lf->lfHeight == 0 ? -kDefaultPixelHeight : std::clamp(lf->lfHeight, -kMaxPixelHeight, kMaxPixelHeight);
    pango_font_description_set_absolute_size(m_desc, std::abs(h) * PANGO_SCALE);
    Measure();
    if (h > 0 && m_metrics.tmHeight > 0 && m_metrics.tmHeight != h) {
        double em = std::abs(h) * double(std::abs(h)) / m_metrics.tmHeight;
        pango_font_description_set_absolute_size(m_desc, em * PANGO_SCALE);
        Measure();
    }
    char* s = pango_font_description_to_string(m_desc);
    m_key = std::string(s) + (m_lf.lfUnderline ? "|u" : "") + (m_lf.lfStrikeOut ? "|s" : "") +
            "|" + pango_language_to_string(m_language);
    g_free(s);
    return 1;
}

void CFont::Measure()
{
    PangoFontMetrics* m = pango_context_get_metrics(TextLayouts::Context(), m_desc, m_language);
    int ascent = static_cast<int>(std::lround(pango_font_metrics_get_ascent(m) / double(PANGO_SCALE)));
    int descent = static_cast<int>(std::lround(pango_font_metrics_get_descent(m) / double(PANGO_SCALE)));
    double em = pango_font_description_get_size(m_desc) / double(PANGO_SCALE);
    if (m_japaneseStandIn) {
        // The Japanese faces the stored fonts name hold their letters within the em, and the
        // graph lays out its rows of labels in those heights. The faces that stand in for them
        // reserve room above for accents that no label holds, which would make the labels of
        // neighbouring rows cover each other: their cells end where their Japanese letters end
        // above, and keep their own room below for the Latin descenders.
        ascent = static_cast<int>(std::lround(em * kJapaneseAscent));
    }
    m_metrics.tmAscent = ascent;
    m_metrics.tmDescent = descent;
    m_metrics.tmHeight = ascent + descent;
    m_metrics.tmInternalLeading = std::max(0, m_metrics.tmHeight - static_cast<int>(std::lround(em)));
    m_metrics.tmExternalLeading = 0;
    m_metrics.tmAveCharWidth =
        static_cast<int>(std::lround(pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE)));
    m_metrics.tmMaxCharWidth = static_cast<int>(std::lround(em));
    pango_font_metrics_unref(m);
}

CFont* CFont::Stock()
{
    thread_local CFont font;
    if (!font.IsCreated()) {
        LOGFONTW lf;
        lf.lfHeight = -kDefaultPixelHeight;
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        font.CreateFontIndirect(&lf);
    }
    return &font;
}

} // namespace platform
