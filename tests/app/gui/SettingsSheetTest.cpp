/*
 * Runs the settings sheet in its own modal loop and plays the user from inside that loop. A test
 * fills the pages from a settings record, arms its steps with DuringModal, and then calls
 * ShowModal, which blocks until a step presses OK or Cancel. The arming must come first, because
 * nothing after ShowModal runs while the sheet is open. Values read during the loop go into locals
 * captured by reference and can be checked afterwards. Tests that end with OK store the pages into
 * a second record and compare that.
 */
#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "PagesGui.h"
#include "ShellGui.h"
#include "platform/profile/Profile.h"
#include "platform/ui/ColorDialog.h"
#include "app/pages/CPexmonSheet.h"
#include "support/DistinctSettings.h"
#include "support/MessageCapture.h"
#include "support/TempDir.h"
#include "support/WhenShown.h"

using namespace pagestest;

namespace {

// The settings command's sheet, idle (no page locked), with short names for its pages.
struct Sheet {
    explicit Sheet(int startPage, int recOrMon = 0) : sheet("Pexamon ﾌﾟﾛﾊﾟﾃｨ", nullptr, startPage, recOrMon, 0) {}
    void Load(SheetSettings& s) { sheet.LoadPages(s); }
    void Store(SheetSettings& s) { sheet.StorePages(s); }
    // Sends the button's event straight to its handler, so the pointer, focus and stacking of
    // windows play no part. ProcessEvent returns after the handler has run, so a refusal or a
    // close can be checked on the next line. The id must belong to a window of the sheet, since
    // the result of FindWindow is used at once.
    void Press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(sheet.FindWindow(id));
        sheet.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }

    // Must stay declared before the references below: members are initialised in declaration
    // order, and the references bind to pages inside this object.
    CPexmonSheet sheet;
    CRecPropertyPage& rec = sheet.m_RecPage;
    CWaveDspPage& wave = sheet.m_WavePage;
    CFFTPage& fft = sheet.m_FFTPage;
    CFFTDetailPage& detail = sheet.m_FFTDetailPage;
    CFFT3DSpecPage& spec3d = sheet.m_FFT3DSpecPage;
    CMeasTimePage& meas = sheet.m_MeasTimePage;
    CWaveletPage& wavelet = sheet.m_WaveletPage;
    CColorSetPage& color = sheet.m_ColorPage;
};

// Gives the test a profile file in a folder of its own. TearDown points the profile elsewhere
// while the folder still exists, as dir is destroyed only with the fixture.
class SettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Profile::Instance().SetFile(dir.File("p.ini")); }
    void TearDown() override { platform::Profile::Instance().SetFile(""); }
    testsupport::TempDir dir;
};

} // namespace

TEST_F(SettingsSheetTest, EveryPageShownInTurn)
{
    Sheet s(0);
    SheetSettings record = testsupport::DistinctSettings(dir.File("temp.wav"));
    s.Load(record);
    DuringModal([&] {
        auto* book = s.sheet.GetBookCtrl();
        // The position in this list is the page's index in the book, so a page added or moved
        // needs the same change here and in the loop's bound.
        const char* names[] = {"page0-fft", "page1-detail", "page2-3d", "page3-wave", "page4-wavelet", "page5-rec", "page6-capture", "page7-color"};
        for (int i = 0; i < 8; ++i) {
            book->SetSelection(i);
            Pump(100);
            EXPECT_EQ(s.sheet.GetActiveIndex(), i);
            Screenshot(names[i]);
        }
        // Ends the modal loop; without it ShowModal below would not return.
        s.Press(wxID_CANCEL);
    });
    EXPECT_EQ(s.sheet.ShowModal(), wxID_CANCEL);
}

namespace {

// Looks a control up by window name and checks its type through the cast. A miss is recorded as a
// failure but null is still returned, and callers use the result directly, so name and type must
// both match.
template <class T>
T* Control(wxWindow& page, const char* name)
{
    T* w = dynamic_cast<T*>(page.FindWindow(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST_F(SettingsSheetTest, OpensOnItsStartPageAndOkStoresEveryPage)
{
    Sheet s(3);
    SheetSettings record = testsupport::DistinctSettings(dir.File("temp.wav"));
    s.Load(record);
    DuringModal([&] {
        EXPECT_EQ(s.sheet.GetActiveIndex(), 3);
        EXPECT_TRUE(s.wave.IsSetUp());
        // Page 3 is the start page, so page 0 has not been shown yet and its controls are not
        // ready. That is why the steps below select a page before they touch its controls.
        EXPECT_FALSE(s.fft.IsSetUp()) << "a page is set up when it is first shown";
        auto* book = s.sheet.GetBookCtrl();
        book->SetSelection(0);
        Pump(50);
        Control<wxTextCtrl>(s.fft, "IDC_CH1_LOW")->SetValue("40");
        book->SetSelection(1);
        Pump(50);
        Control<wxChoice>(s.detail, "IDC_ZERO")->SetSelection(2);
        book->SetSelection(6);
        Pump(50);
        // A click on a capture time, as the radio reports it.
        auto* radio = Control<wxRadioButton>(s.meas, "IDC_CAPTURE_8");
        // SetValue on a radio button sends no event, so the click is built and sent by hand for
        // the page to react to it.
        radio->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, radio->GetId());
        click.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(click);
        // Ends on a page that is neither the start page (3) nor the one just edited (6), so the
        // check of LastActiveIndex below can tell them apart.
        book->SetSelection(1);
        Pump(50);
        s.Press(wxID_OK);
    });
    ASSERT_EQ(s.sheet.ShowModal(), wxID_OK);
    EXPECT_EQ(s.sheet.LastActiveIndex(), 1);
    // Built separately from record, not copied from it, so a loaded value cannot match merely
    // because it was already there.
    SheetSettings out = testsupport::MarkedSettings();
    s.Store(out);
    // The loaded record plus the edits made above. Pages 2, 4, 5 and 7 were not shown in this run,
    // so the comparison also covers pages that must hand back what they were loaded with.
    SheetSettings expected = record;
    expected.FreqLeftMin = 40;
    expected.Zero = 2;
    expected.BufferFlag = 8;
    expected.WaveRange = 2972;   // the capture-time page's value: the waveform page was not shown again
    EXPECT_EQ(testsupport::PageFieldsText(out), testsupport::PageFieldsText(expected));
}

TEST_F(SettingsSheetTest, CancelEndsWithoutAskingThePage)
{
    Sheet s(0);
    SheetSettings record = testsupport::DistinctSettings(dir.File("temp.wav"));
    s.Load(record);
    testsupport::MessageCapture messages;
    DuringModal([&] {
        // Not a number: OK would refuse it, Cancel does not look.
        Control<wxTextCtrl>(s.fft, "IDC_DB_MIN")->SetValue("x");
        // Page 0 is already the selected one, so the bad text is still in its edit when Cancel is
        // pressed.
        s.sheet.GetBookCtrl()->SetSelection(0);
        s.Press(wxID_CANCEL);
    });
    EXPECT_EQ(s.sheet.ShowModal(), wxID_CANCEL);
    // A check of the edit would have told the user about the "x"; no message means that Cancel
    // ended the sheet without one.
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(s.sheet.LastActiveIndex(), 0);
}

TEST_F(SettingsSheetTest, APageRefusingItsValuesStaysShown)
{
    Sheet s(3);
    SheetSettings record = testsupport::DistinctSettings(dir.File("temp.wav"));
    record.BufferFlag = 2;   // 46 ms
    s.Load(record);
    testsupport::MessageCapture messages;
    DuringModal([&] {
        auto* width = Control<wxTextCtrl>(s.wave, "IDC_WIDTH");
        // The range must stay below the capture time of 46 ms: 100 is refused, while the 40
        // entered further down passes.
        width->SetValue("100");
        s.sheet.GetBookCtrl()->SetSelection(0);
        Pump(50);
        EXPECT_EQ(s.sheet.GetActiveIndex(), 3) << "leaving the tab was refused";
        // The refusal also puts the focus back on the edit at fault.
        EXPECT_EQ(wxWindow::FindFocus(), width);
        s.Press(wxID_OK);
        Pump(50);
        EXPECT_TRUE(s.sheet.IsModal()) << "OK was refused";
        // One message for the refused tab change and one for the refused OK.
        EXPECT_EQ(messages.messages.size(), 2u);
        width->SetValue("40");
        s.Press(wxID_OK);
    });
    EXPECT_EQ(s.sheet.ShowModal(), wxID_OK);
    // Must be an ASSERT, as the next line reads the first element.
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages[0].text, "横軸表示範囲を取込み時間よりも小さな値にしてください");
    SheetSettings out;
    s.Store(out);
    EXPECT_EQ(out.WaveRange, 40.0);
}

TEST_F(SettingsSheetTest, TheColourChooserOpensOnTheSwatchsColour)
{
    Sheet s(7);
    SheetSettings record = testsupport::DistinctSettings(dir.File("temp.wav"));
    record.SpecColor0 = 0x2040C0;
    s.Load(record);
    // The colour each chooser holds when it opens, noted before anything is picked in it.
    std::vector<uint32_t> shown;
    // The user opens the chooser on a swatch, looks, and leaves it with OK; the second time a
    // basic colour is picked before OK.
    auto openAndLeave = [&](const char* pick) {
        // Armed before the swatch is clicked, because the chooser opens as a result of that click
        // and the steps have to be waiting for it.
        testsupport::WhenShown<platform::ColorDialog> chooser([&, pick](platform::ColorDialog& d) {
            Pump(100);
            shown.push_back(d.Color());
            if (pick)
                ClickWithPointer(d.FindWindow(pick));
            ClickWithPointer(d.FindWindow(wxID_OK));
        });
        ClickWithPointer(s.color.FindWindow("IDC_GRAPH1_COLOR"));
        // Waits until the steps have run and the chooser is gone, for at most five seconds. This
        // also keeps the local chooser object alive for as long as its dialog is shown.
        shelltest::PumpUntil([&] { return chooser.shown == 1 && !ShownDialog<platform::ColorDialog>(); }, 5000);
    };
    DuringModal([&] {
        openAndLeave(nullptr);
        EXPECT_EQ(s.color.m_Graph1Color, 0x2040C0u) << "OK without a choice keeps the colour";
        openAndLeave("basic0");
        EXPECT_EQ(s.color.m_Graph1Color, 0x8080FFu);
        s.Press(wxID_OK);
    });
    ASSERT_EQ(s.sheet.ShowModal(), wxID_OK);
    EXPECT_EQ(shown, (std::vector<uint32_t>{0x2040C0, 0x2040C0})) << "both clicks opened the chooser on the colour";
    SheetSettings out;
    s.Store(out);
    EXPECT_EQ(out.SpecColor0, 0x8080FFu);
    // Only the first graph's swatch was clicked, so another colour has to come back unchanged.
    EXPECT_EQ(out.AppColor, record.AppColor);
}

TEST_F(SettingsSheetTest, ARecordingFormatTheRadiosCannotShowChecksNoneAndAClickedRadioIsStored)
{
    Sheet s(5);
    SheetSettings record = testsupport::DistinctSettings(dir.File("temp.wav"));
    record.RecParamDef = 3;   // user-defined: the radios answer
    record.Sampling = 8000;
    // Neither 8000 Hz nor 12 bits has a radio in the lists below, while two channels do, so only
    // the stereo radio can be checked.
    record.Bit = 12;
    record.Channel = 2;
    s.Load(record);
    // Returns the names of the checked radios in the order given, so an empty result means that
    // none is on.
    auto checked = [&](std::initializer_list<const char*> group) {
        std::vector<std::string> on;
        for (const char* id : group)
            if (Control<wxRadioButton>(s.rec, id)->GetValue())
                on.push_back(id);
        return on;
    };
    const auto rates = {"IDC_RATE_11K", "IDC_RATE_22K", "IDC_RATE_44K", "IDC_RATE_48K", "IDC_RATE_96K", "IDC_RATE_192K"};
    const auto bits = {"IDC_BIT_8", "IDC_BIT_16", "IDC_BIT_24"};
    std::string rateText;
    DuringModal([&] {
        EXPECT_EQ(checked(rates), std::vector<std::string>{});
        EXPECT_EQ(checked(bits), std::vector<std::string>{});
        EXPECT_EQ(checked({"IDC_MONO", "IDC_STEREO"}), std::vector<std::string>{"IDC_STEREO"});
        // Taken before the click: 8000 Hz × 2 bytes × 2 channels is 32000 bytes a second, and
        // divided by 1024 that is 31.25, shown as 31.2. After the click 192000 × 2 × 2 = 768000
        // gives 750.0.
        rateText = Control<wxStaticText>(s.rec, "IDC_RATE_TEXT")->GetLabel().utf8_string();
        ClickWithPointer(s.rec.FindWindow("IDC_RATE_192K"));
        EXPECT_EQ(checked(rates), std::vector<std::string>{"IDC_RATE_192K"});
        EXPECT_EQ(Control<wxStaticText>(s.rec, "IDC_RATE_TEXT")->GetLabel().utf8_string(), "消費容量 : 750.0 Kbytes/sec");
        s.Press(wxID_OK);
    });
    ASSERT_EQ(s.sheet.ShowModal(), wxID_OK);
    EXPECT_EQ(rateText, "消費容量 : 31.2 Kbytes/sec") << "8000 Hz, 12 bits in two bytes, stereo";
    SheetSettings out;
    s.Store(out);
    EXPECT_EQ(out.Sampling, 192000) << "the radio clicked";
    EXPECT_EQ(out.Bit, 12) << "no other size picked: the stored one stays";
    EXPECT_EQ(out.Channel, 2);
}

TEST_F(SettingsSheetTest, TheReferenceSpinReachesZeroAndTheDefaultButtonsLeaveTheEnablingAlone)
{
    Sheet s(1);
    SheetSettings record = testsupport::DistinctSettings(dir.File("temp.wav"));
    record.DBConst4 = 1.0;
    record.bPeakFindFlg = 1;           // the peak count and the averaging length enabled
    record.bAverage = 1;
    record.bAutoWaveletScaleFlg = 0;   // the fixed wavelet ranges enabled
    s.Load(record);
    std::string reference;
    // Each starts at the opposite of what is expected below, so a step that did not run shows up
    // as a failure.
    bool peakCount = false, averageCount = false, fixedRange = false, autoScale = false, peakDetect = true;
    DuringModal([&] {
        // Pointer clicks land on whatever window lies at that point of the screen, so the sheet
        // has to be on top first.
        s.sheet.Raise();
        Pump(100);
        ClickWithPointer(s.detail.FindWindow("IDC_DEFAULT"));
        peakDetect = Control<wxCheckBox>(s.detail, "IDC_PEAK_DETECT")->GetValue();
        peakCount = s.detail.FindWindow("IDC_PEAK_COUNT")->IsEnabled();
        averageCount = s.detail.FindWindow("IDC_AVERAGE_COUNT")->IsEnabled();
        s.sheet.GetBookCtrl()->SetSelection(4);
        Pump(100);
        ClickWithPointer(s.wavelet.FindWindow("IDC_DEFAULT"));
        autoScale = Control<wxCheckBox>(s.wavelet, "IDC_AUTO_SCALE")->GetValue();
        fixedRange = s.wavelet.FindWindow("IDC_ORIG_MIN")->IsEnabled();
        // Last, as the 0 it leaves keeps the page from being left.
        s.sheet.GetBookCtrl()->SetSelection(0);
        Pump(100);
        // The spin's arrows lie side by side: down on the left.
        ClickWithPointer(s.fft.FindWindow("IDC_SPIN_DB_CONST"), 0.25, 0.5);
        reference = Control<wxTextCtrl>(s.fft, "IDC_DB_CONST")->GetValue().utf8_string();
        // Cancel and not OK, since the 0 now in the edit would be refused.
        s.Press(wxID_CANCEL);
    });
    EXPECT_EQ(s.sheet.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(reference, "0") << "1 less one step is 0, which the edit's range refuses on leaving";
    EXPECT_FALSE(peakDetect);
    EXPECT_TRUE(peakCount) << "Default clears the checks but leaves what they govern as it was";
    EXPECT_TRUE(averageCount);
    EXPECT_TRUE(autoScale);
    EXPECT_TRUE(fixedRange) << "Default turns auto scale on but leaves the fixed ranges' enabling";
}

TEST_F(SettingsSheetTest, WhileRecordingTheNextRecordingsFileCanStillBeChosen)
{
    Sheet s(5, 1);
    SheetSettings record = testsupport::DistinctSettings(dir.File("temp.wav"));
    record.RecordingFlg = 1;
    s.Load(record);
    std::vector<std::string> asked;
    // Stands in for the file chooser: it notes the path the page proposes, replaces it through the
    // reference and returns 1 for a choice made.
    s.rec.m_PromptFileName = [&](std::string& path) {
        asked.push_back(path);
        path = dir.File("next.wav");
        return 1;
    };
    bool presetLocked = false;
    DuringModal([&] {
        s.sheet.Raise();
        Pump(100);
        presetLocked = !s.rec.FindWindow("IDC_PRESET")->IsEnabled();
        ClickWithPointer(s.rec.FindWindow("IDC_TEMP_FILE"));
        s.Press(wxID_OK);
    });
    ASSERT_EQ(s.sheet.ShowModal(), wxID_OK);
    EXPECT_TRUE(presetLocked);
    // Asked exactly once, with the loaded file name as the proposal.
    EXPECT_EQ(asked, std::vector<std::string>{dir.File("temp.wav")});
    SheetSettings out;
    s.Store(out);
    EXPECT_EQ(out.TempFileName, dir.File("next.wav"));
}
