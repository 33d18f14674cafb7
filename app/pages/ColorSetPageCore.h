#pragma once
// The colour page's logic: the six colours of the graph, each chosen in the colour chooser, and
// the chooser's sixteen custom colours, which the page keeps in the profile itself.
#include <functional>

#include "app/pages/PageCore.h"
#include "app/document/SheetSettings.h"

class ColorSetPageCore : public PageCore {
public:
    static constexpr int kCustomColors = 16;
    static constexpr int kSwatches = 6;
    // The swatch buttons in the order of the members.
    static const char* const kSwatchIds[kSwatches];

    void SetSettings(const SheetSettings& s);
    void GetSettings(SheetSettings& s) const;

    void OnCommand(const std::string& id) override;

    // The colour of a swatch by its layout name; null for any other control.
    COLORREF* SwatchColor(const std::string& id);
    // Opens the chooser on the member; on OK the custom colours are stored at once, even if
    // the sheet is cancelled later, and the member takes the choice.
    void PickColor(COLORREF& color, const std::string& id);

    static void LoadCustomColors(COLORREF (&colors)[kCustomColors]);
    static void SaveCustomColors(const COLORREF (&colors)[kCustomColors]);

    // The chooser: starts on color with the custom colours given, true on OK with color and
    // the custom colours as the user left them. The window sets the real one; tests script it.
    std::function<bool(COLORREF& color, COLORREF (&custom)[kCustomColors])> m_ChooseColor;

    COLORREF m_WindowColor = 0;
    COLORREF m_FrameColor = 0;
    COLORREF m_BackColor = 0;
    COLORREF m_Graph1Color = 0;
    COLORREF m_Graph2Color = 0;
    COLORREF m_PeakColor = 0;

protected:
    void DoDataExchange(DataExchange&) override {}
};
