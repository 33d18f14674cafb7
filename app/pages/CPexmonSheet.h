#pragma once
// The settings command's sheet: the eight settings pages in their tab order, the recording and
// capture-time pages locked while sound runs that their values would change, and the page that
// was shown when it closed (which the document stores as the next start page).
#include <string>

#include "app/pages/CColorSetPage.h"
#include "app/pages/CFFT3DSpecPage.h"
#include "app/pages/CFFTDetailPage.h"
#include "app/pages/CFFTPage.h"
#include "app/pages/CMeasTimePage.h"
#include "app/pages/CPropertySheet.h"
#include "app/pages/CRecPropertyPage.h"
#include "app/pages/CWaveDspPage.h"
#include "app/pages/CWaveletPage.h"
#include "app/pages/PageLinks.h"

class CPexmonSheet : public CPropertySheet {
public:
    static constexpr int kPages = 8;

    CPexmonSheet(const std::string& caption, wxWindow* parent, int firstPage, int recOrMon, int playing);

    void AddPages();
    // The two pages that see each other's edits, linked through the record, then every page
    // loaded from it (before the sheet is shown) or stored into it (after OK).
    void LoadPages(SheetSettings& s);
    void StorePages(SheetSettings& s);
    SettingsPageSet Pages();

    int ShowModal() override;

    // Pages are members, built in this order and destroyed before the sheet's book.
    CRecPropertyPage m_RecPage;
    CWaveDspPage m_WavePage;
    CFFTPage m_FFTPage;
    CFFTDetailPage m_FFTDetailPage;
    CFFT3DSpecPage m_FFT3DSpecPage;
    CMeasTimePage m_MeasTimePage;
    CWaveletPage m_WaveletPage;
    CColorSetPage m_ColorPage;
    int m_bRecOrMon = 0;
    int m_bPlaying = 0;
    int m_nActivePage = 0;

private:
    void OnCharHook(wxKeyEvent& event);
    // F1: the help topic of the page shown, asked of the application by the page's help context.
    void OnHelp();
};
