/*
 * Gathers the settings pages in one modal sheet and moves a SheetSettings record into them and
 * back out. The constructor adds the pages and sets their busy locks from the recording and
 * playing states it was given. LoadPages and StorePages are separate from ShowModal, so the caller
 * decides when the record is read or written.
 */
#include "shell/CPexmonSheet.h"

#include "shell/CPexamonApp.h"
#include "shell/pages/PageLinks.h"

CPexmonSheet::CPexmonSheet(const std::string& caption, wxWindow* parent, int firstPage, int recOrMon, int playing)
    : CPropertySheet(parent, caption, firstPage), m_bRecOrMon(recOrMon), m_bPlaying(playing), m_nActivePage(firstPage)
{
    AddPages();
}

void CPexmonSheet::AddPages()
{
    // The order here is the tab order that firstPage counts in: 0 is the FFT page, 7 the colour
    // page.
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(&m_FFTPage), static_cast<CPropertyPage*>(&m_FFTDetailPage),
                                static_cast<CPropertyPage*>(&m_FFT3DSpecPage), static_cast<CPropertyPage*>(&m_WavePage),
                                static_cast<CPropertyPage*>(&m_WaveletPage), static_cast<CPropertyPage*>(&m_RecPage),
                                static_cast<CPropertyPage*>(&m_MeasTimePage), static_cast<CPropertyPage*>(&m_ColorPage)})
        AddPage(*page);
    m_RecPage.m_BusyLock = 0;
    m_MeasTimePage.m_BusyLock = 0;
    // Recording or monitoring locks both pages; playing alone locks only the capture time. Both
    // tests want exactly 1, not just non-zero.
    if (m_bRecOrMon == 1)
        m_RecPage.m_BusyLock = m_MeasTimePage.m_BusyLock = 1;
    if (m_bPlaying == 1)
        m_MeasTimePage.m_BusyLock = 1;
    m_RecPage.m_PromptFileName = [](std::string& path) { return CPexamonApp::PromptFileName(path, 0) ? 1 : 0; };
}

void CPexmonSheet::LoadPages(SheetSettings& s)
{
    LinkCaptureAndWaveformPages(s, m_MeasTimePage, m_WavePage);
    m_RecPage.SetSettings(s);
    m_WavePage.SetSettings(s);
    m_FFTPage.SetSettings(s);
    m_FFTDetailPage.SetSettings(s);
    m_FFT3DSpecPage.SetSettings(s);
    m_MeasTimePage.SetSettings(s);
    m_WaveletPage.SetSettings(s);
    m_ColorPage.SetSettings(s);
}

void CPexmonSheet::StorePages(SheetSettings& s)
{
    m_RecPage.GetSettings(s);
    m_WavePage.GetSettings(s);
    m_FFTPage.GetSettings(s);
    m_FFTDetailPage.GetSettings(s);
    m_FFT3DSpecPage.GetSettings(s);
    m_MeasTimePage.GetSettings(s);
    m_WaveletPage.GetSettings(s);
    m_ColorPage.GetSettings(s);
}

int CPexmonSheet::ShowModal()
{
    const int result = CPropertySheet::ShowModal();
    // Taken whatever the result, so a cancelled sheet also remembers its page.
    m_nActivePage = LastActiveIndex();
    return result;
}
