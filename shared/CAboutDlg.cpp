/*
 * Builds the about box from a named layout, puts in the edition text and serves its two link
 * buttons. Each button's caption is both what is drawn and what is opened, so changing a caption
 * in the layout changes the target too. The buttons paint nothing of their captions themselves;
 * their draw events come to OnDrawItem, which wraps the caption and draws it as a link.
 */
#include "shared/CAboutDlg.h"

#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "platform/shell/OpenAddress.h"

namespace {

// The caption broken into lines that fit the width: at spaces where possible, inside a word
// that is wider than the whole line.
wxArrayString WrapLines(wxDC& dc, const wxString& text, int width)
{
    // Greedy filling: with room for 10 equal characters, "about this box" becomes "about this" and
    // "box". The DC must already have the font that will be used for drawing, as the widths are
    // measured with it.
    wxArrayString lines;
    wxString line;
    auto fits = [&](const wxString& s) { return dc.GetTextExtent(s).x <= width; };
    for (const wxString& word : wxSplit(text, ' ', '\0')) {
        wxString candidate = line.empty() ? word : line + " " + word;
        if (fits(candidate)) {
            line = candidate;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        // A word that fits a line passes through unbroken and stays in `line`, so the next word
        // can still join it. The check for an empty line puts at least one character on each line,
        // even when the width is too small for it.
        for (wxUniChar c : word) {
            if (!line.empty() && !fits(line + c)) {
                lines.push_back(line);
                line.clear();
            }
            line += c;
        }
    }
    // An empty text still yields one empty line.
    if (!line.empty() || lines.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent, const wxString& resourceName, const wxString& editionText)
    : m_editionText(editionText)
{
    // The controls exist only after this call, so OnInitDialog, which looks up the edition label,
    // has to follow it.
    wxXmlResource::Get()->LoadDialog(this, parent, resourceName);
    Bind(wxEVT_BUTTON, &CAboutDlg::OnUrlButton, this, XRCID("IDC_URL"));
    Bind(wxEVT_BUTTON, &CAboutDlg::OnMailButton, this, XRCID("IDC_MAIL"));
    Bind(EVT_DRAW_ITEM, &CAboutDlg::OnDrawItem, this);
    OnInitDialog();
}

void CAboutDlg::OnInitDialog()
{
    if (auto* edition = XRCCTRL(*this, "IDC_EDITION", wxStaticText))
        edition->SetLabel(m_editionText);
    // The new label may need a different size, so the dialog is laid out and fitted before it is
    // centred by its final size.
    Layout();
    Fit();
    CentreOnParent();
}

void CAboutDlg::OnUrlButton(wxCommandEvent&)
{
    if (wxWindow* link = FindWindow(XRCID("IDC_URL")))
        platform::OpenAddress(link->GetLabel().utf8_string());
}

void CAboutDlg::OnMailButton(wxCommandEvent&)
{
    if (wxWindow* link = FindWindow(XRCID("IDC_MAIL")))
        platform::OpenAddress("mailto:" + link->GetLabel().utf8_string());
}

void CAboutDlg::OnDrawItem(CDrawItemEvent& event)
{
    const DRAWITEMSTRUCT& item = event.Item();
    wxWindow* button = FindWindow(item.CtlID);
    if (!button || !item.hDC)
        return;
    wxString caption = button->GetLabel();
    wxDC& dc = *item.hDC;
    wxFont oldFont = dc.GetFont();
    // Selected before WrapLines runs, because the line breaks depend on this font's widths.
    dc.SetFont(wxFont(wxFontInfo(9).FaceName("Arial").Underlined()));
    // Both bits are needed for red: letting go is also reported as ODA_SELECT, but without
    // ODS_SELECTED, and is drawn blue.
    bool pressed = (item.itemAction & ODA_SELECT) && (item.itemState & ODS_SELECTED);
    dc.SetTextForeground(pressed ? wxColour(255, 0, 0) : wxColour(0, 0, 255));
    dc.SetTextBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    // Wrapped lines that run below the button's rectangle are cut off here.
    wxDCClipper clip(dc, item.rcItem);
    int y = item.rcItem.y;
    for (const wxString& line : WrapLines(dc, caption, item.rcItem.width)) {
        dc.DrawText(line, item.rcItem.x, y);
        y += dc.GetCharHeight();
    }
    dc.SetFont(oldFont);
}
