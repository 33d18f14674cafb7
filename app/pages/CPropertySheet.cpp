#include "app/pages/CPropertySheet.h"

#include <wx/bookctrl.h>
#include <algorithm>

#include <wx/dcclient.h>
#include <wx/sizer.h>

CPropertySheet::CPropertySheet(wxWindow* parent, const std::string& caption, int startPage) : m_startPage(startPage)
{
    Create(parent, wxID_ANY, wxString::FromUTF8(caption));
    CreateButtons(wxOK | wxCANCEL);
    if (wxWindow* cancel = FindWindow(wxID_CANCEL))
        cancel->SetLabel(wxString::FromUTF8("キャンセル"));
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CPropertySheet::OnPageChanging, this);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CPropertySheet::OnPageChanged, this);
    Bind(wxEVT_BUTTON, &CPropertySheet::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CPropertySheet::OnCancel, this, wxID_CANCEL);
}

void CPropertySheet::AddPage(CPropertyPage& page)
{
    page.CreatePage(GetBookCtrl());
    GetBookCtrl()->AddPage(&page, wxString::FromUTF8(page.Caption()));
    m_pages.push_back(&page);
}

int CPropertySheet::ShowModal()
{
    FitTabs();
    LayoutDialog();
    int start = (m_startPage >= 0 && m_startPage < GetPageCount()) ? m_startPage : 0;
    if (!m_pages.empty()) {
        GetBookCtrl()->ChangeSelection(start);
        m_pages[start]->SetActive();
    }
    m_lastActive = start;
    return wxPropertySheetDialog::ShowModal();
}

void CPropertySheet::FitTabs()
{
    // The book would scroll tabs that do not fit; a sheet shows every tab at once.
    constexpr int kTabPadding = 36;
    constexpr int kBookMargin = 16;
    wxBookCtrlBase* book = GetBookCtrl();
    wxClientDC dc(book);
    dc.SetFont(book->GetFont());
    int width = kBookMargin;
    for (CPropertyPage* page : m_pages)
        width += dc.GetTextExtent(wxString::FromUTF8(page->Caption())).x + kTabPadding;
    wxSize min = book->GetMinSize();
    book->SetMinSize(wxSize(std::max(min.x, width), min.y));
}

int CPropertySheet::GetActiveIndex() const
{
    return GetBookCtrl()->GetSelection();
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr;
}

void CPropertySheet::OnPageChanging(wxBookCtrlEvent& event)
{
    // Only the user changes pages while the sheet is shown; pages leaving the book as the sheet
    // goes are not asked anything.
    if (event.GetEventObject() != GetBookCtrl() || !IsModal())
        return event.Skip();
    int refused = event.GetOldSelection();
    CPropertyPage* shown = GetPage(refused);
    if (shown && !shown->KillActive()) {
        event.Veto();
        // A change the program asks for may leave the book's idea of its page behind the veto:
        // once the book has settled, the refusing page is the shown one, with the focus where
        // it put it.
        CallAfter([this, shown, refused] {
            if (GetBookCtrl()->GetSelection() != refused)
                GetBookCtrl()->ChangeSelection(refused);
            shown->FocusRefusal();
        });
    }
}

void CPropertySheet::OnPageChanged(wxBookCtrlEvent& event)
{
    if (event.GetEventObject() != GetBookCtrl() || !IsModal())
        return event.Skip();
    if (CPropertyPage* page = GetPage(event.GetSelection()))
        page->SetActive();
}

void CPropertySheet::OnOK(wxCommandEvent&)
{
    CPropertyPage* shown = GetPage(GetActiveIndex());
    if (shown && !shown->KillActive())
        return;
    End(wxID_OK);
}

void CPropertySheet::OnCancel(wxCommandEvent&)
{
    End(wxID_CANCEL);
}

void CPropertySheet::End(int result)
{
    m_lastActive = GetActiveIndex();
    EndModal(result);
}
