// The small option dialogs with a user who types, clicks and answers: what they hand back,
// what they refuse and tell, and what they show.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "PagesGui.h"
#include "ShellGui.h"
#include "app/dialogs/CAsciiSaveDlg.h"
#include "app/dialogs/CAutoBlankDlg.h"
#include "app/dialogs/CDividDlg.h"
#include "app/dialogs/CFileInfoDlg.h"
#include "app/dialogs/CSelectSoundCardDlg.h"
#include "app/dialogs/CWaveletFilterDlg.h"
#include "support/MessageCapture.h"
#include "support/TempDir.h"

namespace {

// Finds the edit by its name in the dialog's resource layout.
wxTextCtrl* Edit(wxWindow& w, const char* name) { return XRCCTRL(w, name, wxTextCtrl); }

// Sends the button event directly to the dialog, with no pointer involved. The handler has
// finished when this returns, so the dialog's state can be checked right after it.
void Click(wxDialog& dlg, int id)
{
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(&dlg);
    dlg.GetEventHandler()->ProcessEvent(e);
}

// Runs steps inside the dialog's modal loop; each step sees the dialog still open.
template <typename D>
int RunModal(D& dlg, std::function<void()> steps)
{
    // Queued before DoModal, so the modal loop is what runs it. If the steps leave the dialog
    // open, it is ended with Cancel here; a test whose OK was refused then gets another result
    // than IDOK instead of hanging.
    dlg.CallAfter([&dlg, steps] {
        steps();
        if (dlg.IsModal())
            dlg.EndModal(wxID_CANCEL);
    });
    return dlg.DoModal();
}

} // namespace

TEST(SmallDialogs, SpectrumExportClampsOrdersAndStaysOpen)
{
    testsupport::TempDir dir;
    testsupport::MessageCapture box;
    CAsciiSaveDlg dlg;
    dlg.m_nSamplingRate = 44100;
    dlg.m_strFileName = dir.File("take.csv");
    dlg.m_nFreqMin = 30000;
    dlg.m_nFreqMax = 40000;
    dlg.m_nFreqPlace = 2;
    dlg.m_nIntPlace = 5;
    std::vector<bool> open;
    // The file has to exist already, or OK would have no overwrite question to ask.
    std::ofstream(dir.File("exists.csv")) << "x";
    const int result = RunModal(dlg, [&] {
        shelltest::Snapshot("CAsciiSaveDlg");
        // Both clamp to 22050: nothing to save, and the edits keep what was typed. The pointer's
        // click on OK.
        dlg.Raise();
        shelltest::Pump(100);
        pagestest::ClickWithPointer(dlg.FindWindow(wxID_OK));
        open.push_back(dlg.IsModal());
        EXPECT_EQ(Edit(dlg, "IDC_FREQ_MIN")->GetValue(), "30000");
        EXPECT_EQ(Edit(dlg, "IDC_FREQ_MAX")->GetValue(), "40000");
        // Typed the wrong way round on purpose: OK has to swap 3000 and 500. ChangeValue, unlike
        // SetValue, sends no text event.
        Edit(dlg, "IDC_FREQ_MIN")->ChangeValue("3000");
        Edit(dlg, "IDC_FREQ_MAX")->ChangeValue("500");
        Edit(dlg, "IDC_FILE_NAME")->ChangeValue(dir.File("exists.csv"));
        // Queued before the click, because the question comes up and is answered while Click is
        // still running.
        box.answers.push_back(platform::IDNO);
        Click(dlg, wxID_OK);   // ordered, then the overwrite question answered No
        open.push_back(dlg.IsModal());
        // The swapped values are written back to the edits even though the overwrite was declined.
        EXPECT_EQ(Edit(dlg, "IDC_FREQ_MIN")->GetValue(), "500");
        EXPECT_EQ(Edit(dlg, "IDC_FREQ_MAX")->GetValue(), "3000");
        Edit(dlg, "IDC_INT_PLACE")->ChangeValue("6");
        Click(dlg, wxID_OK);   // out of range: the standard message
        open.push_back(dlg.IsModal());
        // The spin's up arrow raises its edit by one, within 0 .. 5.
        wxSpinEvent up(wxEVT_SPIN_UP, XRCID("IDC_SPIN_INT_PLACE"));
        // The edit still holds the refused 6. Stepping up brings it to the upper limit of 5, so
        // the OK below passes the range check.
        dlg.GetEventHandler()->ProcessEvent(up);
        EXPECT_EQ(Edit(dlg, "IDC_INT_PLACE")->GetValue(), "5");
        // The file name is still the existing file, so the question comes a second time.
        box.answers.push_back(platform::IDYES);
        Click(dlg, wxID_OK);
    });
    EXPECT_EQ(result, platform::IDOK);
    // One entry for each OK that left the dialog open: the empty range, the declined overwrite and
    // the value out of range. The fourth OK closes it.
    EXPECT_EQ(open, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(dlg.m_nFreqMin, 500);
    EXPECT_EQ(dlg.m_nFreqMax, 3000);
    EXPECT_EQ(dlg.m_nIntPlace, 5);
    // The empty range keeps the dialog open without a word.
    ASSERT_EQ(box.messages.size(), 3u);
    EXPECT_EQ(box.messages[0].text, "ファイルはすでに存在しています。\n上書きしますか？");
    EXPECT_EQ(box.messages[0].style, platform::MB_YESNO | platform::MB_ICONWARNING);
    EXPECT_EQ(box.messages[1].text, "0 から 5 までの整数を入力してください。");

    // Without a rate there is no range to save, and the user is told so.
    CAsciiSaveDlg noRate;
    noRate.m_nFreqMax = 1000;
    // The single OK is refused with a message, and RunModal then closes the dialog.
    RunModal(noRate, [&] { Click(noRate, wxID_OK); });
    EXPECT_NE(box.messages.back().text.find("サンプリング周波数"), std::string::npos);
}

TEST(SmallDialogs, SpectrumExportSpinsStepTheirEditsForAsLongAsTheArrowsAreClicked)
{
    CAsciiSaveDlg dlg;
    dlg.m_nSamplingRate = 44100;
    dlg.m_nFreqMin = 1000;
    dlg.m_nFreqMax = 2000;
    dlg.m_nFreqPlace = 4;
    dlg.m_nIntPlace = 1;
    std::vector<std::string> seen;
    RunModal(dlg, [&] {
        dlg.Raise();
        shelltest::Pump(100);
        // Clicks with the real pointer, once per step, so the dialog has to be raised first.
        auto clicks = [&](const char* spin, bool up, int n) {
            // The toolkit lays the spin's arrows side by side: down on the left, up on the right.
            for (int i = 0; i < n; ++i)
                pagestest::ClickWithPointer(XRCCTRL(dlg, spin, wxSpinButton), up ? 0.75 : 0.25, 0.5);
        };
        clicks("IDC_SPIN_FREQ_MIN", false, 3);
        seen.push_back(Edit(dlg, "IDC_FREQ_MIN")->GetValue().utf8_string());
        clicks("IDC_SPIN_FREQ_MIN", true, 5);
        seen.push_back(Edit(dlg, "IDC_FREQ_MIN")->GetValue().utf8_string());
        // At the edit's limits the value stays, and the other way still answers.
        clicks("IDC_SPIN_FREQ_PLACE", true, 3);
        seen.push_back(Edit(dlg, "IDC_FREQ_PLACE")->GetValue().utf8_string());
        clicks("IDC_SPIN_FREQ_PLACE", false, 1);
        seen.push_back(Edit(dlg, "IDC_FREQ_PLACE")->GetValue().utf8_string());
        clicks("IDC_SPIN_INT_PLACE", false, 3);
        clicks("IDC_SPIN_INT_PLACE", true, 1);
        seen.push_back(Edit(dlg, "IDC_INT_PLACE")->GetValue().utf8_string());
    });
    // 1000 less 3 is 997, and 5 more is 1002. The decimal place goes from 4 up to its limit of 5
    // despite three clicks, then back to 4. The last one goes from 1 down to 0, where it stops,
    // and one click up makes it 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"997", "1002", "5", "4", "1"}));
}

TEST(SmallDialogs, BlankSplitAndSoundCardHandBackWhatWasChosen)
{
    testsupport::MessageCapture box;
    CAutoBlankDlg blank;
    blank.m_nLevel = -60;
    blank.m_nTime = 1000;
    EXPECT_EQ(RunModal(blank, [&] {
                  shelltest::Snapshot("CAutoBlankDlg");
                  // Below the lower limit of -100, so OK tells the user and the dialog stays open;
                  // the -45 entered next is accepted.
                  Edit(blank, "IDC_BLANK_LEVEL")->ChangeValue("-120");
                  Click(blank, wxID_OK);
                  EXPECT_TRUE(blank.IsModal());
                  Edit(blank, "IDC_BLANK_LEVEL")->ChangeValue("-45");
                  Edit(blank, "IDC_BLANK_TIME")->ChangeValue("250");
                  Click(blank, wxID_OK);
              }),
              platform::IDOK);
    EXPECT_EQ(blank.m_nLevel, -45);
    EXPECT_EQ(blank.m_nTime, 250);
    // One message in all: the second OK raised none.
    EXPECT_EQ(box.Texts(), (std::vector<std::string>{"-100 から 0 までの整数を入力してください。"}));

    CDividDlg split;
    split.m_strBaseName = "/rec/take1/basefile";
    // Counted from zero: 1 selects the second channel's radio, and choosing the first one hands
    // back 0.
    split.m_nChannel = 1;
    EXPECT_EQ(RunModal(split, [&] {
                  shelltest::Snapshot("CDividDlg");
                  EXPECT_TRUE(XRCCTRL(split, "IDC_SPLIT_CH2", wxRadioButton)->GetValue());
                  XRCCTRL(split, "IDC_NORMALIZE", wxCheckBox)->SetValue(true);
                  // Checking one radio clears the others of its group, so the second channel needs
                  // no separate step.
                  XRCCTRL(split, "IDC_SPLIT_CH1", wxRadioButton)->SetValue(true);
                  Click(split, wxID_OK);
              }),
              platform::IDOK);
    EXPECT_EQ(split.m_bNormalize, 1);
    EXPECT_EQ(split.m_nChannel, 0);
    EXPECT_EQ(split.m_strBaseName, "/rec/take1/basefile");

    CSelectSoundCardDlg cards;
    cards.m_nPlayCount = 2;
    cards.m_strPlayNames[0] = "Speakers";
    cards.m_strPlayNames[1] = "Headphones";
    cards.m_nPlayChoice = 1;
    cards.m_nRecordCount = 1;
    cards.m_strRecordNames[0] = "Microphone";
    // Nothing is preselected for recording, and OK has to accept that although a device is listed.
    cards.m_nRecordChoice = -1;
    EXPECT_EQ(RunModal(cards, [&] {
                  shelltest::Snapshot("CSelectSoundCardDlg");
                  EXPECT_EQ(cards.m_listPlay->GetString(1), "Headphones");
                  Click(cards, wxID_OK);
              }),
              platform::IDOK);
    EXPECT_EQ(cards.m_nPlayChoice, 1);
    EXPECT_EQ(cards.m_nRecordChoice, -1);   // nothing selected
}

TEST(SmallDialogs, FileInformationTexts)
{
    // 44100 × 2 channels × 2 bytes is 176400 bytes a second, so 10584000 bytes last exactly 60
    // seconds and 1048576 bytes 5.9, shown as 5 because the fraction is dropped. The size changes
    // unit at 1024 and at 1048576 bytes.
    const WAVEFORMATEX cd = platform::MakePcmFormat(44100, 16, 2);
    const struct {
        int64_t bytes;
        const char* time;
        const char* size;
    } cases[] = {{10584000, "60 sec", " 10.1 MBytes"}, {1023, "0 sec", "1023 Bytes"}, {1024, "0 sec", "  1.0 KBytes"},
                 {1048576, "5 sec", "  1.0 MBytes"}};
    for (const auto& c : cases) {
        const auto t = CFileInfoDlg::Describe(cd, c.bytes);
        EXPECT_EQ(t[0], "44100 Hz");
        EXPECT_EQ(t[1], "ｽﾃﾚｵ");
        EXPECT_EQ(t[2], "16 Bit");
        EXPECT_EQ(t[3], c.time);
        EXPECT_EQ(t[4], c.size);
    }
    EXPECT_EQ(CFileInfoDlg::Describe(platform::MakePcmFormat(8000, 8, 1), 5)[1], "ﾓﾉﾗﾙ");
    WAVEFORMATEX none;
    EXPECT_EQ(CFileInfoDlg::Describe(none, 100)[3], "100 sec");   // no bytes per second: divided by 1
    CFileInfoDlg info;
    // Has no checks of its own: the dialog is opened, pictured if snapshots are on, and closed by
    // RunModal.
    RunModal(info, [&] { shelltest::Snapshot("CFileInfoDlg"); });
}

TEST(SmallDialogs, WaveletFilterBandsFollowTheRate)
{
    double gains[15];
    for (double& g : gains)
        g = 1.0;
    // Falls between two slider steps, as a step is a tenth: the slider stands at 12, and 1.2 is
    // handed back instead of 1.25.
    gains[2] = 1.25;
    // Band 0 is disabled at 44100 Hz, so this gain cannot be changed with its slider and has to
    // survive OK as it is.
    gains[0] = 0.3;
    CWaveletFilterDlg dlg;
    dlg.SetParams(7, gains, 44100);
    EXPECT_EQ(dlg.m_nBand[2], 12);
    EXPECT_EQ(RunModal(dlg, [&] {
                  shelltest::Snapshot("CWaveletFilterDlg");
                  EXPECT_FALSE(dlg.m_sliderBand[0]->IsEnabled());
                  EXPECT_FALSE(dlg.m_sliderBand[1]->IsEnabled());
                  EXPECT_TRUE(dlg.m_sliderBand[2]->IsEnabled());
                  EXPECT_EQ(dlg.m_labelBand[2]->GetLabel().utf8_string(), "11K～22KHz");
                  EXPECT_EQ(dlg.m_comboWavelet->GetStringSelection(), "Daubechies8");
                  // The two sliders check the conversion back from tenths: 0 becomes 0.0 and 20
                  // becomes 2.0.
                  dlg.m_sliderBand[5]->SetValue(0);
                  dlg.m_sliderBand[6]->SetValue(20);
                  Click(dlg, wxID_OK);
              }),
              platform::IDOK);
    int wavelet;
    double back[15];
    dlg.GetParams(wavelet, back);
    EXPECT_EQ(wavelet, 7);
    EXPECT_DOUBLE_EQ(back[2], 1.2);
    EXPECT_DOUBLE_EQ(back[0], 0.3);   // disabled, handed back as it came
    EXPECT_DOUBLE_EQ(back[5], 0.0);
    EXPECT_DOUBLE_EQ(back[6], 2.0);

    CWaveletFilterDlg high;
    // The same gains at a higher rate: the labels follow the rate, so band 2 now reads 12K to 24K
    // where 44100 Hz gave 11K to 22K.
    high.SetParams(3, gains, 48000);
    RunModal(high, [&] {
        EXPECT_FALSE(high.m_sliderBand[1]->IsEnabled());
        EXPECT_EQ(high.m_labelBand[2]->GetLabel().utf8_string(), "12K-24KHz");
        EXPECT_EQ(high.m_labelBand[14]->GetLabel().utf8_string(), "0-6Hz");
        EXPECT_EQ(high.m_labelBand[1]->GetLabel().utf8_string(), "24K～48KHz");
        // Default resets the disabled bands too: band 0 came in as 0.3, and the loop below expects
        // 1.0 from all fifteen.
        Click(high, XRCID("IDC_DEFAULT"));
        // The position in the list is the wavelet number that GetParams returns.
        high.m_comboWavelet->SetSelection(11);
        Click(high, wxID_OK);
    });
    high.GetParams(wavelet, back);
    EXPECT_EQ(wavelet, 11);
    for (double g : back)
        EXPECT_DOUBLE_EQ(g, 1.0);

    // From 192000 Hz each halving of the rate takes one band away, down to 11 bands at 11025 Hz,
    // and 44100 counts like 48000. The 8000 Hz case does not follow this row: there all fifteen
    // are enabled.
    const struct {
        int rate, enabled;
    } rates[] = {{192000, 15}, {96000, 14}, {48000, 13}, {44100, 13}, {22050, 12}, {11025, 11}, {8000, 15}};
    for (const auto& r : rates) {
        int n = 0;
        for (int k = 0; k < 15; k++)
            n += CWaveletFilterDlg::BandEnabled(k, r.rate);
        EXPECT_EQ(n, r.enabled) << r.rate;
    }
}

#include "app/dialogs/CMarginDlg.h"

TEST(SmallDialogs, PageSetupShowsHundredthsOfAMillimetreAndStoresTwips)
{
    testsupport::MessageCapture box;
    // A twip is 1/1440 inch, so 567 of them make about one centimetre, which the edits show as
    // 1000 hundredths of a millimetre.
    MarginRect twips{567, 567, 567, 567};
    std::vector<std::string> shown;
    // Queued first, because EditPrintMargins creates the dialog itself and blocks until it closes.
    // The steps therefore have to find the dialog: first as the active window, then by searching
    // the top-level windows for a modal one.
    wxTheApp->CallAfter([&] {
        auto* dlg = dynamic_cast<CMarginDlg*>(wxGetActiveWindow());
        if (!dlg)
            for (wxWindow* w : wxTopLevelWindows)
                if ((dlg = dynamic_cast<CMarginDlg*>(w)) && dlg->IsModal())
                    break;
        ASSERT_TRUE(dlg);
        shelltest::Snapshot("CMarginDlg");
        for (const char* name : {"IDC_MARGIN_LEFT", "IDC_MARGIN_TOP", "IDC_MARGIN_RIGHT", "IDC_MARGIN_BOTTOM"})
            shown.push_back(Edit(*dlg, name)->GetValue().utf8_string());
        Edit(*dlg, "IDC_MARGIN_LEFT")->ChangeValue("1234");
        Edit(*dlg, "IDC_MARGIN_BOTTOM")->ChangeValue("25");
        Click(*dlg, wxID_OK);
    });
    // Returns only after the queued steps have pressed OK, so shown is filled by the time it is
    // checked.
    ASSERT_TRUE(EditPrintMargins(twips));
    EXPECT_EQ(shown, (std::vector<std::string>{"1000", "1000", "1000", "1000"}));
    // Left and bottom carry the edits. Top and right were not touched and come back as the 567
    // they started with.
    EXPECT_EQ(twips, (MarginRect{697, 567, 567, 17}));
    EXPECT_TRUE(box.messages.empty());
}
