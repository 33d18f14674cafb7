#pragma once
// The colour chooser: basic colours, sixteen custom colours that the caller keeps, and a colour
// made from its red, green and blue parts. Colours are 0x00BBGGRR values.
#include <cstdint>

#include <wx/dialog.h>

class wxSpinCtrl;
class wxSpinEvent;

namespace platform {

constexpr int kCustomColorCount = 16;

class ColorSwatch;

class ColorDialog : public wxDialog {
public:
    ColorDialog(wxWindow* parent, uint32_t color, const uint32_t (&custom)[kCustomColorCount]);

    uint32_t Color() const { return m_color; }
    uint32_t Custom(int i) const { return m_custom[i]; }

    // What the swatches, the spins and the add button do.
    void SetColor(uint32_t color);
    // A click on a custom colour: its slot is chosen and its colour becomes the current one.
    void SelectCustom(int slot);
    // The current colour into the chosen custom slot; the next slot is chosen.
    void AddCustom();

private:
    // Marks the slot the add button fills, leaving the current colour as it is.
    void ChooseSlot(int slot);
    void OnSpin(wxSpinEvent& event);
    void ShowColor();

    uint32_t m_color;
    uint32_t m_custom[kCustomColorCount];
    int m_slot = 0;
    ColorSwatch* m_preview = nullptr;
    ColorSwatch* m_customSwatch[kCustomColorCount] = {};
    wxSpinCtrl* m_part[3] = {};
};

// Starts on color with the custom colours given. On OK returns true with color the chosen one
// and custom as the user left it; on Cancel returns false and changes neither.
bool ChooseColor(wxWindow* parent, uint32_t& color, uint32_t (&custom)[kCustomColorCount]);

} // namespace platform
