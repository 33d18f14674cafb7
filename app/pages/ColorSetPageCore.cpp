/*
 * Holds the six graph colours as members between SetSettings and GetSettings and lets a swatch
 * button change one of them. A command with a swatch's layout name goes from OnCommand through
 * SwatchColor to PickColor, which runs the chooser and redraws that button. The custom colours
 * bypass the settings: they are read from the profile before each choice and written back when it
 * is accepted.
 */
#include "app/pages/ColorSetPageCore.h"

#include <cstdio>

#include "platform/profile/Profile.h"

namespace {
constexpr const char* kSection = "USER_COLOR";
constexpr COLORREF kDefaultCustom = 0xFFFFFF;

std::string CustomKey(int i)
{
    // The two-digit index gives keys from custom00 to custom15, which fit the buffer with their
    // terminator.
    char key[16];
    std::snprintf(key, sizeof key, "custom%02d", i);
    return key;
}
} // namespace

const char* const ColorSetPageCore::kSwatchIds[kSwatches] = {
    "IDC_WINDOW_COLOR", "IDC_FRAME_COLOR", "IDC_BACK_COLOR", "IDC_GRAPH1_COLOR", "IDC_GRAPH2_COLOR", "IDC_PEAK_COLOR",
};

void ColorSetPageCore::SetSettings(const SheetSettings& s)
{
    m_WindowColor = s.AppColor;
    m_FrameColor = s.FrameColor;
    m_BackColor = s.BaseColor;
    m_Graph1Color = s.SpecColor0;
    m_Graph2Color = s.SpecColor1;
    m_PeakColor = s.PeakColor;
}

void ColorSetPageCore::GetSettings(SheetSettings& s) const
{
    s.AppColor = m_WindowColor;
    s.FrameColor = m_FrameColor;
    s.BaseColor = m_BackColor;
    s.SpecColor0 = m_Graph1Color;
    s.SpecColor1 = m_Graph2Color;
    s.PeakColor = m_PeakColor;
}

COLORREF* ColorSetPageCore::SwatchColor(const std::string& id)
{
    // This order must match kSwatchIds, because the index found there picks the member here.
    COLORREF* members[kSwatches] = {&m_WindowColor, &m_FrameColor, &m_BackColor,
                                    &m_Graph1Color, &m_Graph2Color, &m_PeakColor};
    for (int i = 0; i < kSwatches; ++i)
        if (id == kSwatchIds[i])
            return members[i];
    return nullptr;
}

void ColorSetPageCore::OnCommand(const std::string& id)
{
    if (COLORREF* color = SwatchColor(id))
        PickColor(*color, id);
}

void ColorSetPageCore::LoadCustomColors(COLORREF (&colors)[kCustomColors])
{
    auto& profile = platform::Profile::Instance();
    for (int i = 0; i < kCustomColors; ++i)
        colors[i] = static_cast<COLORREF>(profile.GetInt(kSection, CustomKey(i), static_cast<int>(kDefaultCustom)));
}

void ColorSetPageCore::SaveCustomColors(const COLORREF (&colors)[kCustomColors])
{
    auto& profile = platform::Profile::Instance();
    for (int i = 0; i < kCustomColors; ++i)
        profile.WriteInt(kSection, CustomKey(i), static_cast<int>(colors[i]));
}

void ColorSetPageCore::PickColor(COLORREF& color, const std::string& id)
{
    COLORREF custom[kCustomColors];
    LoadCustomColors(custom);
    // The chooser works on copies, so a cancelled choice, or no chooser set, leaves the member and
    // the profile as they were.
    COLORREF chosen = color;
    if (!m_ChooseColor || !m_ChooseColor(chosen, custom))
        return;
    SaveCustomColors(custom);
    color = chosen;
    // Without controls the choice still reaches the member; only the redraw is left out.
    if (HasControls())
        Controls().Redraw(id);
}
