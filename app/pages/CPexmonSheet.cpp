/*
 * Assembles the settings sheet from its member pages, sets their locks and moves settings between
 * them and a SheetSettings record. The constructor adds the pages; LoadPages belongs before
 * ShowModal and StorePages after it. F1 is caught for the whole sheet by a char hook and becomes a
 * help topic for the active page.
 */
#include "app/pages/CPexmonSheet.h"

#include "app/CPexamonApp.h"
#include "app/pages/PageLinks.h"

namespace {
// The pages' dialog templates, in tab order.
constexpr int kPageTemplates[CPexmonSheet::kPages] = {139, 148, 151, 138, 143, 130, 144, 152};
} // namespace

CPexmonSheet::CPexmonSheet(const std::string& caption, wxWindow* parent, int firstPage, int recOrMon, int playing)
    : CPropertySheet(parent, caption, firstPage), m_bRecOrMon(recOrMon), m_bPlaying(playing), m_nActivePage(firstPage)
{
    AddPages();
    Bind(wxEVT_CHAR_HOOK, &CPexmonSheet::OnCharHook, this);
}

void CPexmonSheet::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F1 && event.GetModifiers() == wxMOD_NONE)
        OnHelp();
    else
        event.Skip();
}

void CPexmonSheet::OnHelp()
{
    const int page = GetActiveIndex();
    CPexamonApp* app = CPexamonApp::Get();
    // The table is indexed by tab, so it must keep the order of AddPages: tab 0 asks for
    // kDialogHelpContext + 139.
    if (app && page >= 0 && page < kPages)
        app->WinHelp(CPexamonApp::kDialogHelpContext + kPageTemplates[page]);
}

void CPexmonSheet::AddPages()
{
    // This order sets the tab numbers, which firstPage and m_nActivePage also use; the order of
    // the members in the class does not matter here.
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(&m_FFTPage), static_cast<CPropertyPage*>(&m_FFTDetailPage),
                                static_cast<CPropertyPage*>(&m_FFT3DSpecPage), static_cast<CPropertyPage*>(&m_WavePage),
                                static_cast<CPropertyPage*>(&m_WaveletPage), static_cast<CPropertyPage*>(&m_RecPage),
                                static_cast<CPropertyPage*>(&m_MeasTimePage), static_cast<CPropertyPage*>(&m_ColorPage)})
        AddPage(*page);
    m_RecPage.m_BusyLock = 0;
    m_MeasTimePage.m_BusyLock = 0;
    // Recording or monitoring locks both pages, while playing alone locks just the capture-time
    // page.
    if (m_bRecOrMon == 1)
        m_RecPage.m_BusyLock = m_MeasTimePage.m_BusyLock = 1;
    if (m_bPlaying == 1)
        m_MeasTimePage.m_BusyLock = 1;
    m_RecPage.m_PromptFileName = [](std::string& path) { return CPexamonApp::PromptFileName(path, 0) ? 1 : 0; };
}

SettingsPageSet CPexmonSheet::Pages()
{
    return {m_RecPage, m_WavePage, m_FFTPage, m_FFTDetailPage, m_FFT3DSpecPage, m_MeasTimePage, m_WaveletPage, m_ColorPage};
}

void CPexmonSheet::LoadPages(SheetSettings& s)
{
    Pages().Load(s);
}

void CPexmonSheet::StorePages(SheetSettings& s)
{
    Pages().Store(s);
}

int CPexmonSheet::ShowModal()
{
    const int result = CPropertySheet::ShowModal();
    // The page is noted once the dialog has closed, whatever the result, so cancelling updates it
    // too.
    m_nActivePage = LastActiveIndex();
    return result;
}
