/*
 * Shows the settings sheet with its eight pages and walks through them by tab. A record of fixed
 * values is loaded into the pages, then a callback is scheduled and ShowModal blocks; from inside
 * that modal loop the callback selects each tab, checks the active index, asks for a picture and
 * presses Cancel. The fixture gives the process-wide profile a file in a temporary directory for
 * the length of a test.
 */
#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/button.h>

#include "PagesGui.h"
#include "platform/profile/Profile.h"
#include "shell/pages/CColorSetPage.h"
#include "shell/pages/CFFT3DSpecPage.h"
#include "shell/pages/CFFTDetailPage.h"
#include "shell/pages/CFFTPage.h"
#include "shell/pages/CMeasTimePage.h"
#include "shell/pages/CPropertySheet.h"
#include "shell/pages/CRecPropertyPage.h"
#include "shell/pages/CWaveDspPage.h"
#include "shell/pages/CWaveletPage.h"
#include "shell/pages/PageLinks.h"
#include "support/MessageCapture.h"
#include "support/TempDir.h"

using namespace pagestest;

namespace {

// A record as the document fills it, every field with a value of its own.
SheetSettings StoredRecord(const std::string& tempFile)
{
    SheetSettings s;
    s.AutoFlag = 0;
    s.FFTMemFlag = 1;
    s.YDSP2 = 1;
    // Limits come in pairs with the minimum below the maximum, here -90 and -10; keep that order
    // when changing a value.
    s.FFT16Min = -90;
    s.FFT16Max = -10;
    s.FFT8Min2 = 2;
    s.FFT8Max2 = 300;
    s.FreqLeftMin = 20;
    s.FreqLeftMax = 15000;
    s.FreqRightMin = 30;
    s.FreqRightMax = 16000;
    s.Spector = 2;
    s.BufferFlag = 4;
    s.Sampling = 48000;
    s.Bit = 16;
    s.Channel = 2;
    s.RecParamDef = 3;
    s.TempFileName = tempFile;
    s.AutoEnd = 1;
    s.AutoEndTime = 12;
    s.AutoEndLevel = -55;
    s.WaveAutoScaleFlg = 0;
    s.WaveFitFlg = 0;
    s.WaveLinear = 1;
    s.n2ChMethod = 3;
    s.WaveRange = 120;
    s.Wave16Max2 = 100;
    s.Wave16Min2 = 0;
    s.HoldFlag = 1;
    s.HoldAllFlag = 0;
    s.HoldTime = 7;
    s.Wavelet = 5;
    s.CommonScaleFlg = 1;
    s.StartLevel = 2;
    s.EndLevel = 13;
    s.GraphMethod = 0;
    s.dTotalMax = 80;
    s.dTotalMin = -70;
    s.dWaveletMax = 600;
    s.dWaveletMin = -500;
    s.bAutoWaveletScaleFlg = 0;
    s.WinFunc = 2;
    s.Zero = 1;
    s.n3DMapTime = 150;
    s.n3DSpecTime = 160;
    s.n3DFreqTime2 = 170;
    s.n3DOctTime = 180;
    s.n3DColorFlag2 = 1;
    s.n3DDirection = 0;
    s.nNoOfPeak = 6;
    s.bPeakFindFlg = 1;
    s.nNoOfAve = 9;
    s.bAverage = 1;
    s.nColorStart = 500;
    s.nColorEnd = 4000;
    s.nOverlap = 25;
    // Colours hold red in the lowest byte: 0x0000FF below is red, and 0x00FFFF is yellow.
    s.AppColor = 0x808040;
    s.FrameColor = 0xFFFFFF;
    s.BaseColor = 0x000000;
    s.SpecColor0 = 0x00FF00;
    s.SpecColor1 = 0x0000FF;
    s.PeakColor = 0x00FFFF;
    s.DBConst4 = 0.5;
    s.OverlayFlg = 1;
    return s;
}

// The sheet of the settings command, with the pages in its tab order.
struct Sheet {
    explicit Sheet(int startPage) : sheet(nullptr, "Pexamon ﾌﾟﾛﾊﾟﾃｨ", startPage)
    {
        // The position in this list becomes the tab index, from 0 for fft to 7 for color. The
        // pages are declared after the sheet but are already built when this body runs.
        for (CPropertyPage* p : std::initializer_list<CPropertyPage*>{&fft, &detail, &spec3d, &wave, &wavelet, &rec, &meas, &color})
            sheet.AddPage(*p);
    }
    void Load(SheetSettings& s)
    {
        LinkCaptureAndWaveformPages(s, meas, wave);
        rec.SetSettings(s);
        wave.SetSettings(s);
        fft.SetSettings(s);
        detail.SetSettings(s);
        spec3d.SetSettings(s);
        meas.SetSettings(s);
        wavelet.SetSettings(s);
        color.SetSettings(s);
    }
    void Store(SheetSettings& s)
    {
        rec.GetSettings(s);
        wave.GetSettings(s);
        fft.GetSettings(s);
        detail.GetSettings(s);
        spec3d.GetSettings(s);
        meas.GetSettings(s);
        wavelet.GetSettings(s);
        color.GetSettings(s);
    }
    void Press(int id)
    {
        // The click is delivered synchronously through the button's own handler and can pass up to
        // the sheet. A window with this id must exist in the sheet, since FindWindow returns null
        // otherwise.
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(sheet.FindWindow(id));
        sheet.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }

    // Members go before the sheet: the pages leave its book as they go.
    CPropertySheet sheet;
    CRecPropertyPage rec;
    CWaveDspPage wave;
    CFFTPage fft;
    CFFTDetailPage detail;
    CFFT3DSpecPage spec3d;
    CMeasTimePage meas;
    CWaveletPage wavelet;
    CColorSetPage color;
};

class SettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Profile::Instance().SetFile(dir.File("p.ini")); }
    // The profile outlives the test while dir does not, so the path is replaced before dir is
    // destroyed.
    void TearDown() override { platform::Profile::Instance().SetFile(""); }
    testsupport::TempDir dir;
};

} // namespace

TEST_F(SettingsSheetTest, EveryPageShownInTurn)
{
    Sheet s(0);
    SheetSettings record = StoredRecord(dir.File("temp.wav"));
    s.Load(record);
    // Must be scheduled before ShowModal, which returns only once the callback has pressed Cancel.
    // Capturing by reference works because s stays alive through that call.
    DuringModal([&] {
        auto* book = s.sheet.GetBookCtrl();
        // Same order as the tabs, since i indexes both.
        const char* names[] = {"page0-fft", "page1-detail", "page2-3d", "page3-wave", "page4-wavelet", "page5-rec", "page6-capture", "page7-color"};
        for (int i = 0; i < 8; ++i) {
            book->SetSelection(i);
            Pump(100);
            EXPECT_EQ(s.sheet.GetActiveIndex(), i);
            Screenshot(names[i]);
        }
        s.Press(wxID_CANCEL);
    });
    EXPECT_EQ(s.sheet.ShowModal(), wxID_CANCEL);
}
