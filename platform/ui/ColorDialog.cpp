/*
 * Shows a modal colour chooser with basic colours, custom slots, a preview and three number
 * fields. The current colour is one 24-bit value: swatch clicks set it through SetColor, which
 * refreshes preview and fields, while edits in the fields rebuild it and refresh the preview
 * alone. One custom slot is chosen at a time, and the add button stores the colour there and moves
 * on. ChooseColor runs the dialog on copies and hands the results back only after OK.
 */
#include "platform/ui/ColorDialog.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace platform {

namespace {

constexpr int kBasicColumns = 8;
// Red is in the lowest byte and blue in the third, so 0x0000FF is pure red and 0xFF0000 pure blue.
constexpr uint32_t kBasicColors[48] = {
    0x8080FF, 0x80FFFF, 0x80FF80, 0x80FF00, 0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF,
    0x0000FF, 0x00FFFF, 0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000, 0xC08080, 0xFF00FF,
    0x404080, 0x4080FF, 0x00FF00, 0x808000, 0x804000, 0xFF8080, 0x400080, 0x8000FF,
    0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000, 0xA00000, 0x800080, 0xFF0080,
    0x000040, 0x004080, 0x004000, 0x404000, 0x800000, 0x400000, 0x400040, 0x800040,
    0x000000, 0x008080, 0x408080, 0x808080, 0x808040, 0xC0C0C0, 0x400040, 0xFFFFFF,
};

// Unpacks the low byte first: 0x0080FF becomes red 255, green 128, blue 0.
wxColour ToColour(uint32_t c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// One colour field; a click reports it. The chosen one carries a frame.
class ColorSwatch : public wxWindow {
public:
    ColorSwatch(wxWindow* parent, const wxString& name, uint32_t color, wxSize size, std::function<void()> click)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_SUNKEN, name), m_color(color), m_click(std::move(click))
    {
        // The paint handler covers the whole client area itself, so the system need not erase the
        // background first, which would flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(ToColour(m_color)));
            dc.DrawRectangle(GetClientSize());
            if (m_chosen) {
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.SetPen(wxPen(*wxBLACK, 2));
                // The pen is two pixels wide and centred on the outline; shrinking by one keeps
                // the frame inside the field.
                dc.DrawRectangle(wxRect(GetClientSize()).Deflate(1));
            }
        });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            // The preview is built with a null click function, and calling an empty std::function
            // would throw.
            if (m_click)
                m_click();
        });
    }
    void SetColor(uint32_t c)
    {
        m_color = c;
        Refresh();
    }
    uint32_t Color() const { return m_color; }
    void SetChosen(bool chosen)
    {
        m_chosen = chosen;
        Refresh();
    }

private:
    uint32_t m_color;
    bool m_chosen = false;
    std::function<void()> m_click;
};

// The custom colours are copied, so the caller's array stays untouched while the dialog runs. Bits
// above the 24 colour bits are dropped from the starting colour. Child windows and sizers made
// with new belong to the dialog once parented or set, so nothing here deletes them.
ColorDialog::ColorDialog(wxWindow* parent, uint32_t color, const uint32_t (&custom)[kCustomColorCount])
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("色の設定")), m_color(color & 0xFFFFFF)
{
    for (int i = 0; i < kCustomColorCount; ++i)
        m_custom[i] = custom[i];
    const wxSize cell(24, 20);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("基本色(&B):")));
    auto* basic = new wxGridSizer(kBasicColumns, 3, 3);
    for (int i = 0; i < 48; ++i) {
        uint32_t c = kBasicColors[i];
        // The colour is captured by value because the handler runs long after this loop has ended.
        basic->Add(new ColorSwatch(this, wxString::Format("basic%d", i), c, cell, [this, c] { SetColor(c); }));
    }
    left->Add(basic, 0, wxTOP, 4);
    left->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("作成した色(&C):")), 0, wxTOP, 10);
    auto* customs = new wxGridSizer(kBasicColumns, 3, 3);
    for (int i = 0; i < kCustomColorCount; ++i) {
        m_customSwatch[i] = new ColorSwatch(this, wxString::Format("custom%d", i), m_custom[i], cell, [this, i] { SelectCustom(i); });
        customs->Add(m_customSwatch[i]);
    }
    left->Add(customs, 0, wxTOP, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    m_preview = new ColorSwatch(this, "preview", m_color, wxSize(120, 70), nullptr);
    right->Add(m_preview, 0, wxEXPAND);
    auto* parts = new wxFlexGridSizer(2, 4, 6);
    const char* labels[3] = {"赤(&R):", "緑(&G):", "青(&U):"};
    const char* names[3] = {"red", "green", "blue"};
    for (int k = 0; k < 3; ++k) {
        parts->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(labels[k])), 0, wxALIGN_CENTER_VERTICAL);
        m_part[k] = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 255, 0, names[k]);
        m_part[k]->Bind(wxEVT_SPINCTRL, &ColorDialog::OnSpin, this);
        parts->Add(m_part[k]);
    }
    right->Add(parts, 0, wxTOP, 10);
    auto* add = new wxButton(this, wxID_ANY, wxString::FromUTF8("作成した色に追加(&A)"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "add");
    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddCustom(); });
    right->Add(add, 0, wxTOP | wxEXPAND, 10);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(left);
    body->Add(right, 0, wxLEFT, 16);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, "OK"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("キャンセル")));
    buttons->Realize();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 0, wxALL, 10);
    top->Add(buttons, 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    // The first custom slot is the one the add button fills; the dialog still opens on the
    // colour it was given.
    ChooseSlot(0);
    SetColor(m_color);
    Centre();
}

// Brings preview and fields in line with m_color. Setting a wxSpinCtrl from code sends no
// wxEVT_SPINCTRL, so this does not come back through OnSpin.
void ColorDialog::ShowColor()
{
    m_preview->SetColor(m_color);
    // Field k takes byte k: 0x0080FF shows 255, 128 and 0.
    for (int k = 0; k < 3; ++k)
        m_part[k]->SetValue(static_cast<int>((m_color >> (8 * k)) & 0xFF));
}

void ColorDialog::SetColor(uint32_t color)
{
    m_color = color & 0xFFFFFF;
    ShowColor();
}

// Moves the frame without touching the current colour. The old slot is cleared before the new one
// is marked, so choosing the same slot again leaves it framed.
void ColorDialog::ChooseSlot(int slot)
{
    m_customSwatch[m_slot]->SetChosen(false);
    m_slot = slot;
    m_customSwatch[m_slot]->SetChosen(true);
}

void ColorDialog::SelectCustom(int slot)
{
    if (slot < 0 || slot >= kCustomColorCount)
        return;
    ChooseSlot(slot);
    SetColor(m_custom[slot]);
}

// Overwrites the chosen slot, then advances, so repeated adds fill successive slots. After the
// last slot the remainder brings it back to 0, where the next add replaces what stands there. The
// current colour does not change.
void ColorDialog::AddCustom()
{
    m_custom[m_slot] = m_color;
    m_customSwatch[m_slot]->SetColor(m_color);
    ChooseSlot((m_slot + 1) % kCustomColorCount);
}

void ColorDialog::OnSpin(wxSpinEvent&)
{
    // Each field is limited to 0..255, so the shifted bytes cannot overlap: 255, 128, 0 gives
    // 0x0080FF.
    m_color = static_cast<uint32_t>(m_part[0]->GetValue()) | static_cast<uint32_t>(m_part[1]->GetValue()) << 8 |
              static_cast<uint32_t>(m_part[2]->GetValue()) << 16;
    // Only the preview is refreshed; the fields already hold these values.
    m_preview->SetColor(m_color);
}

bool ChooseColor(wxWindow* parent, uint32_t& color, uint32_t (&custom)[kCustomColorCount])
{
    ColorDialog dialog(parent, color, custom);
    // Any result but OK leaves color and custom as they were, so custom colours added before a
    // cancel are dropped too.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    color = dialog.Color();
    for (int i = 0; i < kCustomColorCount; ++i)
        custom[i] = dialog.Custom(i);
    return true;
}

} // namespace platform
