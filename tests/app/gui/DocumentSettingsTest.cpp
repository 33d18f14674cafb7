// The settings command of the document: the record filled from the document, the engine and the
// graph, shown in the sheet of eight pages, applied back on OK; a capture whose parameters
// changed starts again after its delay while the program goes on.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>

#include "PagesGui.h"
#include "platform/profile/Profile.h"
#include "app/pages/CPexmonSheet.h"
#include "app/CommandIds.h"
#include "sound/Levels.h"
#include "support/DistinctSettings.h"
#include "support/LiveScene.h"
#include "support/MessageCapture.h"
#include "support/ScriptedWaveBackend.h"

using namespace pagestest;

namespace {

// Sends the settings command to a live document and compares its fields before and after as one
// text, so a value lost on the way shows as a difference. The sheet tests put a lambda in
// m_SheetRunner: it receives the finished sheet, checks it, hands the user's steps to DuringModal
// and then runs the sheet itself. The capture test changes the format between RememberRecParams
// and RestartCapture, because a restart depends on the difference between the two.
class DocumentSettings : public ::testing::Test {
protected:
    // DbReference is a global that outlives the fixture, and ApplySettings overwrites it (777.0 in
    // the first test). Without this reset, later tests in the same process would start from that
    // value.
    void TearDown() override { DbReference = 1.0; }
    CPexamonDoc& doc() { return *scene.doc; }
    // Fills a new record on each call, so a value from an earlier call can't hide a field that
    // FillSettings misses.
    std::string Fields()
    {
        SheetSettings s;
        doc().FillSettings(s);
        return testsupport::PageFieldsText(s);
    }
    void Settings()
    {
        wxCommandEvent e(wxEVT_MENU, ID_SETTINGS);
        doc().ProcessEvent(e);
    }
    // The handler has run by the time this returns, unlike with a queued click. The id must belong
    // to a window inside the sheet.
    static void Press(wxWindow& sheet, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(sheet.FindWindow(id));
        sheet.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }

    testsupport::LiveScene scene;
    testsupport::MessageCapture messages;
};

} // namespace

TEST_F(DocumentSettings, EveryFieldGoesIntoTheProgramAndComesBack)
{
    // Two records that differ in every field: what is not applied keeps the first one's value.
    SheetSettings first = testsupport::DistinctSettings(scene.dir.File("first.wav"));
    SheetSettings second = testsupport::MarkedSettings();
    second.BufferFlag = 7;      // a capture time; the window span then allows the width
    second.WaveRange = 100;
    second.WaveFitFlg = 0;
    second.TempFileName = scene.dir.File("second.wav");
    for (const SheetSettings* s : {&first, &second}) {
        doc().ApplySettings(*s);
        EXPECT_EQ(Fields(), testsupport::PageFieldsText(*s));
    }
    // Fields sees the program only through FillSettings, so these look at the targets directly:
    // errors that cancel out on the way in and out would pass the text comparison.
    EXPECT_EQ(doc().m_Wave.m_BufferFlag, 7);
    EXPECT_EQ(doc().m_Rec.TempFileName, scene.dir.File("second.wav"));
    EXPECT_EQ(DbReference.load(), 777.0);
}

TEST_F(DocumentSettings, TheSheetOpensOnThePageUsedLastAndOkAppliesThePages)
{
    SheetSettings record = testsupport::DistinctSettings(scene.dir.File("rec.wav"));
    doc().ApplySettings(record);
    platform::Profile::Instance().WriteInt("Param", "PropertyID", 3);
    // Only the flag is set, with no sound running; it is cleared again once the command returns.
    doc().m_Wave.m_Playing = 1;
    int runs = 0;
    doc().m_SheetRunner = [&](CPexmonSheet& sheet) {
        ++runs;
        EXPECT_EQ(sheet.GetPageCount(), 8);
        EXPECT_EQ(sheet.GetPage(0), &sheet.m_FFTPage);
        EXPECT_EQ(sheet.GetPage(3), &sheet.m_WavePage);
        EXPECT_EQ(sheet.GetPage(5), &sheet.m_RecPage);
        EXPECT_EQ(sheet.GetPage(7), &sheet.m_ColorPage);
        EXPECT_EQ(sheet.m_MeasTimePage.m_BusyLock, 1) << "playing locks the capture time";
        EXPECT_EQ(sheet.m_RecPage.m_BusyLock, 0);
        EXPECT_TRUE(sheet.m_RecPage.m_PromptFileName);
        EXPECT_EQ(sheet.m_MeasTimePage.m_WidthLink, &sheet.m_WavePage.m_Width) << "the two pages are linked";
        // Has to be set up before ShowModal, which does not return until one of these steps closes
        // the sheet.
        DuringModal([&] {
            EXPECT_EQ(sheet.GetActiveIndex(), 3);
            sheet.GetBookCtrl()->SetSelection(1);
            Pump(50);
            Press(sheet, wxID_OK);
        });
        return sheet.ShowModal();
    };
    Settings();
    doc().m_Wave.m_Playing = 0;
    // The checks on the sheet sit in the lambda, so the test would prove little if the runner had
    // never been called.
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(platform::Profile::Instance().GetInt("Param", "PropertyID", -1), 1);
    EXPECT_EQ(Fields(), testsupport::PageFieldsText(record)) << "every page stored what it showed";
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(DocumentSettings, CancelChangesNothingButTheStartPage)
{
    SheetSettings record = testsupport::DistinctSettings(scene.dir.File("rec.wav"));
    doc().ApplySettings(record);
    // Recording locks the record page as well, while playing locks only the capture time.
    doc().m_Wave.m_Recording = 1;
    doc().m_SheetRunner = [&](CPexmonSheet& sheet) {
        EXPECT_EQ(sheet.m_MeasTimePage.m_BusyLock, 1);
        EXPECT_EQ(sheet.m_RecPage.m_BusyLock, 1);
        DuringModal([&] {
            sheet.GetBookCtrl()->SetSelection(6);
            Pump(50);
            Press(sheet, wxID_CANCEL);
        });
        // A value a page holds goes nowhere when the sheet is cancelled.
        sheet.m_WavePage.m_Width = 5;
        return sheet.ShowModal();
    };
    Settings();
    doc().m_Wave.m_Recording = 0;
    EXPECT_EQ(platform::Profile::Instance().GetInt("Param", "PropertyID", -1), 6);
    EXPECT_EQ(Fields(), testsupport::PageFieldsText(record));
}

TEST_F(DocumentSettings, ANewCaptureFormatRestartsMonitoringAfterTheDelayWithoutFreezing)
{
    testsupport::ScriptedWaveBackend backend;
    doc().m_Rec.TempFileName = scene.dir.File("temp.wav");
    doc().m_Rec.RecParamDef = CWaveWnd::PresetUser;
    doc().m_Rec.Sampling = 44100;
    wxCommandEvent monitor(wxEVT_MENU, ID_MONITOR);
    ASSERT_TRUE(doc().ProcessEvent(monitor));
    ASSERT_EQ(doc().m_Wave.m_Monitoring, 1);

    // Only the colours change: nothing restarts.
    doc().RememberRecParams();
    // The check after Pump(100) below relies on this: a delay over 1000 ms can't have run out by
    // then.
    EXPECT_GT(doc().m_nRestartDelay, 1000);
    doc().RestartCapture();
    EXPECT_EQ(doc().m_Wave.m_Monitoring, 1);
    EXPECT_FALSE(doc().RestartPending());

    // The remembered rate is still 44100, so RestartCapture now finds a difference, stops
    // monitoring at once and leaves the new start pending.
    doc().m_Rec.Sampling = 22050;
    doc().RestartCapture();
    EXPECT_EQ(doc().m_Wave.m_Monitoring, 0);
    ASSERT_TRUE(doc().RestartPending());
    // The window goes on while the device is given its time.
    bool handled = false;
    // A queued call runs only when control is back in the event loop.
    wxTheApp->CallAfter([&] { handled = true; });
    Pump(100);
    EXPECT_TRUE(handled);
    EXPECT_EQ(doc().m_Wave.m_Monitoring, 0) << "not before the delay";
    // Gives up after three times the delay, so a restart that never comes fails the next check
    // instead of hanging the test.
    for (int waited = 0; doc().RestartPending() && waited < doc().m_nRestartDelay * 3; waited += 50)
        Pump(50);
    EXPECT_EQ(doc().m_Wave.m_Monitoring, 1);
    EXPECT_EQ(backend.LastFormat().nSamplesPerSec, 22050u);
    // The backend is local to this test and is destroyed before the fixture's scene, so the
    // capture must end while it still exists.
    doc().StopAll();
}
