// The file jobs, the export, the copies and printing as the running program carries them out:
// each command opens its dialog, the job runs in the progress runner over the main window, and
// the view shows what changed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/print.h>
#include <wx/textctrl.h>
#include <wx/imagpng.h>
#include <wx/xrc/xmlres.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>

#include "AppGui.h"
#include "app/view/CPexamonView.h"
#include "display/GraphOutput.h"
#include "display/RangeFile.h"
#include "platform/profile/Profile.h"
#include "platform/ui/FileDialog.h"
#include "platform/gdi/CPrinterDC.h"
#include "app/dialogs/CAsciiSaveDlg.h"
#include "app/dialogs/CAutoBlankDlg.h"
#include "app/dialogs/CDividDlg.h"
#include "app/dialogs/CFileInfoDlg.h"
#include "app/frame/CMainFrame.h"
#include "app/dialogs/CMarginDlg.h"
#include "app/dialogs/CProgressDlg.h"
#include "app/dialogs/CSelectSoundCardDlg.h"
#include "app/dialogs/CWaveletFilterDlg.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "support/CommandOutput.h"
#include "support/Snapshots.h"
#include "support/MessageCapture.h"
#include "support/WaveFiles.h"
#include "support/WhenShown.h"

using apptest::App;
using apptest::Pump;

namespace {

// ProcessEvent runs the menu handler before it returns, so a modal dialog opened by the command
// holds this call until something closes it. The tests therefore create their WhenShown hook first
// and send the command afterwards.
void Command(int id)
{
    wxCommandEvent e(wxEVT_MENU, id);
    App().MainFrame()->GetEventHandler()->ProcessEvent(e);
}

// Runs the update handlers for the command at once, without waiting for the program's idle time,
// and returns the state they left in the event.
bool Enabled(int id)
{
    wxUpdateUIEvent e(id);
    e.SetEventObject(App().MainFrame());
    App().MainFrame()->GetEventHandler()->ProcessEvent(e);
    return e.GetEnabled();
}

using testsupport::WhenShown;

// Hands the dialog a button event directly, without mouse or focus. The handler has finished when
// this returns, so a click on wxID_OK belongs last in a hook.
void Click(wxDialog& d, int id)
{
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(&d);
    d.ProcessWindowEvent(e);
}

// With a snapshot folder, the screen is saved there as name.png (for looking at the dialogs as
// they open from the program); otherwise nothing.
void Snapshot(const char* name)
{
    // The callback gives the windows about 300 ms (30 rounds of 10 ms) to paint before the picture
    // is taken. Only UI events are let through, and where no event loop is active it merely waits.
    testsupport::SnapshotScreen(name, [] {
        for (int i = 0; i < 30; i++) {
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->YieldFor(wxEVT_CATEGORY_UI);
            wxMilliSleep(10);
        }
    });
}

// The progress runner: it runs by itself.
struct RunnerSeen : WhenShown<CProgressDlg> {
    // The hook closes nothing, so the job itself has to end the dialog. With a snapshot name the
    // bar is first set to 42 of 100, so that the picture shows it partly filled.
    explicit RunnerSeen(const char* snapshot = nullptr)
        : WhenShown<CProgressDlg>([snapshot](CProgressDlg& d) {
              if (snapshot) {
                  d.SetProgress(42, 100);
                  Snapshot(snapshot);
              }
          })
    {
    }
};

// -D turns off dithering, so silence stays at exact zeros and joining files of one format leaves
// their samples unchanged. The result is the command's exit status, 0 on success.
int Sox(const std::string& args)
{
    return std::system(("sox -D -q " + args).c_str());
}

// Dereferences the program's static pointer, so it may be used only once the session has started
// and the document exists.
CPexamonDoc& Doc()
{
    return *CPexamonApp::m_pDoc;
}

CPexamonView& View()
{
    return *CPexamonApp::m_pView;
}

// An ASSERT that fails here leaves only this function, not the calling test. The short pump at the
// end lets the events queued by the loading run before the test goes on.
void LoadFile(const std::string& path)
{
    ASSERT_TRUE(App().OpenDocumentFile(path));
    ASSERT_EQ(Doc().m_CurrentPath, path);
    ASSERT_TRUE(Doc().m_bLoaded);
    Pump(50);
}

// tone 1 s, silence 2 s, tone 1 s, silence 1.5 s, tone 0.5 s at 44100 Hz, 16-bit stereo.
std::string SilencesFile(const testsupport::TempDir& dir)
{
    // The pieces add up to 1 + 2 + 1 + 1.5 + 0.5 = 6 s, with silences starting at 1 s and 4 s. The
    // marker positions and the length tested below depend on these numbers. The Documents folder
    // must already exist, because sox does not create it.
    const std::string tone1 = dir.File("t1.wav"), tone05 = dir.File("t05.wav"), s2 = dir.File("s2.wav"),
                      s15 = dir.File("s15.wav"), out = dir.File("Documents/take.wav");
    EXPECT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + tone1 + " synth 1 sine 440 vol 0.5"), 0);
    EXPECT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + tone05 + " synth 0.5 sine 440 vol 0.5"), 0);
    EXPECT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + s2 + " trim 0 2"), 0);
    EXPECT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + s15 + " trim 0 1.5"), 0);
    // Given several inputs, sox joins them in the order named. The one-second tone is used twice,
    // and all pieces share rate, channels and sample size.
    EXPECT_EQ(Sox(tone1 + " " + s2 + " " + tone1 + " " + s15 + " " + tone05 + " " + out), 0);
    return out;
}

} // namespace

// Runs two commands in a row on one document: the markers that the detection leaves in the view
// are the input of the split.
TEST(FileJobs, BlankDetectionPutsItsMarkersInTheViewAndTheSplitCutsThere)
{
    apptest::Session session;
    // Set up before the start, so the check for no messages covers the program's startup as well
    // as the jobs.
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    const std::string file = SilencesFile(session.Dir());
    LoadFile(file);
    ASSERT_TRUE(Enabled(ID_AUTO_BLANK));

    WhenShown<CAutoBlankDlg> blank([](CAutoBlankDlg& d) {
        Snapshot("CAutoBlankDlg");
        Click(d, wxID_OK);
    });
    RunnerSeen runner;
    Command(ID_AUTO_BLANK);
    EXPECT_EQ(runner.shown, 1);
    EXPECT_EQ(runner.parent, App().MainFrame());
    // A marker where each silence has lasted its second: 1 s + 1 s and 4 s + 1 s, in both channels.
    const MarkerTableRecord& table = View().m_graph.MarkerTable;
    // At 44100 Hz the markers are expected at samples 88200 and 220500, give or take 8. The count
    // is asserted first, since the positions mean nothing without it.
    for (int c = 0; c < 2; c++) {
        ASSERT_EQ(table.Count[c], 2) << "channel " << c;
        EXPECT_NEAR(static_cast<double>(table.Position[c][0]), 2 * 44100.0, 8);
        EXPECT_NEAR(static_cast<double>(table.Position[c][1]), 5 * 44100.0, 8);
    }
    EXPECT_TRUE(messages.messages.empty());

    // The split at channel 1's markers: three pieces in the folder named after the file.
    ASSERT_TRUE(Enabled(ID_SPLIT));
    std::string base;
    // The base name is copied out while the dialog is open, because the dialog's members can't be
    // relied on once the command has returned.
    WhenShown<CDividDlg> split([&](CDividDlg& d) {
        base = d.m_strBaseName;
        Snapshot("CDividDlg");
        Click(d, wxID_OK);
    });
    Command(ID_SPLIT);
    ASSERT_EQ(base, session.Dir().File("Documents/take/basefile"));
    // One frame of 16-bit stereo takes 4 bytes, so the data length divided by 4 gives frames, the
    // unit the marker positions are compared in.
    const int64_t frames = Doc().m_Wave.m_DataLength / 4;
    // The ends come from the markers found, not from the nominal seconds, so the size check is
    // exact despite the tolerance above. The table is a reference to the view's own record and is
    // read here after the split.
    const int64_t ends[] = {table.Position[0][0], table.Position[0][1], frames};
    int64_t start = 0;
    for (int j = 0; j < 3; j++) {
        const std::string piece = SplitPieceName(base, j);
        ASSERT_TRUE(std::filesystem::exists(piece)) << piece;
        // Each piece is a header plus its frames. With a first marker at exactly 88200, piece 0
        // would hold 352800 data bytes after the header.
        EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(piece)), kWaveHeaderBytes + (ends[j] - start) * 4);
        start = ends[j];
    }
    // Pieces are numbered from 0, so index 3 would be a fourth one.
    EXPECT_FALSE(std::filesystem::exists(SplitPieceName(base, 3)));
}

// The caption is taken at two moments, when the runner appears and while blocks are being written,
// because it changes in between.
TEST(FileJobs, SavingAFileCopiesItUnderTheRunnersSavingCaption)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    const std::string file = SilencesFile(session.Dir());
    LoadFile(file);
    const std::string saved = session.Dir().File("Documents/saved.wav");
    // The presenter stands in for the file dialog and answers with the path at once. It holds a
    // reference to a local string, so the previous presenter has to be put back before the test
    // ends.
    auto previous = platform::SetFileDialogPresenter(
        [&](const platform::FileDialogRequest&) { return std::optional<std::string>(saved); });
    std::string shownAs, copiedUnder;
    WhenShown<CProgressDlg> runner([&](CProgressDlg& d) { shownAs = d.GetTitle().utf8_string(); });
    // Each block the copy writes: the caption the runner has while it copies.
    Doc().m_CopyWriter = [&](platform::File& out, const void* data, size_t n) {
        // The runner is found among the top-level windows by its type. The caption is overwritten
        // at each block, so the last block's caption remains, and it stays empty if no block was
        // ever written.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CProgressDlg*>(w))
                copiedUnder = d->GetTitle().utf8_string();
        // The block is really written and its result passed on, since the saved file is compared
        // byte for byte with the source below.
        return out.Write(data, n);
    };
    Command(ID_FILE_SAVE_AS);
    // The writer refers to a local string of this test and must not outlive it in the document.
    Doc().m_CopyWriter = nullptr;
    platform::SetFileDialogPresenter(previous);
    EXPECT_EQ(runner.shown, 1);
    EXPECT_EQ(shownAs, "処理中");
    EXPECT_EQ(copiedUnder, "ファイルの保存中");
    EXPECT_EQ(testsupport::ReadBytes(saved), testsupport::ReadBytes(file));
    EXPECT_EQ(Doc().m_CurrentPath, saved);
    EXPECT_TRUE(messages.messages.empty());
}

// The spectrum is selected and drawn first, because the command exports what the view holds.
TEST(FileJobs, TheExportWritesTheSpectrumShown)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    LoadFile(SilencesFile(session.Dir()));
    View().DisplayMode = 1;
    View().DrawNow();
    ASSERT_TRUE(Enabled(ID_SPECTRUM_TEXT));
    std::string path;
    WhenShown<CAsciiSaveDlg> exportDlg([&](CAsciiSaveDlg& d) {
        path = d.m_strFileName;
        Snapshot("CAsciiSaveDlg");
        Click(d, wxID_OK);
    });
    Command(ID_SPECTRUM_TEXT);
    ASSERT_EQ(path, session.Dir().File("Documents/take.csv"));
    // Rows end in CR LF. Binary mode keeps the CR, and getline removes only the LF, so the CR is
    // the row's last character.
    std::ifstream in(path, std::ios::binary);
    std::string row;
    int rows = 0;
    while (std::getline(in, row)) {
        ++rows;
        EXPECT_EQ(row.back(), '\r');
        // Two commas make three fields: the frequency and one for each channel. With HoldFlag set,
        // a row has two fields more.
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), View().m_graph.HoldFlag ? 4 : 2) << row;
    }
    // 500 .. 3000 Hz at the window's resolution.
    EXPECT_GT(rows, 50);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(FileJobs, TheOctaveExportOfA96kHzFileHoldsItsHighestBandAndTheHiddenChannelsFields)
{
    // A 30 kHz tone in channel 1 only: it lies in the 1/1-octave table's last band (31000 Hz).
    apptest::Session session;
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    const std::string file = session.Dir().File("Documents/high.wav");
    // The first rate belongs to the empty input and the second to the output. With two sines
    // given, synth puts 30000 Hz in channel 1 and 1000 Hz in channel 2, so mixed-up channels would
    // make a different band the loudest.
    ASSERT_EQ(Sox("-r 96000 -n -r 96000 -c 2 -b 16 " + file + " synth 1 sine 30000 sine 1000 vol 0.5"), 0);
    LoadFile(file);
    {
        // The graph's settings change together under the drawing lock, so no drawing that takes
        // the lock sees half of them. The block ends before DrawNow is called.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        CDraw3DWave& g = View().m_graph;
        g.FFTMemFlag = 1;
        g.Spector = 1;
        g.HoldFlag = 0;
        g.YDSP2 = 1;
        g.FreqLeftMin = g.FreqRightMin = 1;
        // 48000 Hz is half the sample rate. The upper limit must lie above the 31000 Hz band, or
        // that last row would not be in the shown range.
        g.FreqLeftMax = g.FreqRightMax = 48000;
    }
    View().DisplayMode = 1;
    Command(ID_CHANNEL2);   // channel 2 hidden
    View().DrawNow();
    std::string path;
    WhenShown<CAsciiSaveDlg> exportDlg([&](CAsciiSaveDlg& d) {
        path = d.m_strFileName;
        Click(d, wxID_OK);
    });
    Command(ID_SPECTRUM_TEXT);
    ASSERT_FALSE(path.empty());
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<double, double>> rows;
    for (std::string row; std::getline(in, row);) {
        // The two-channel layout: frequency, channel 1, and channel 2's field empty.
        ASSERT_EQ(std::count(row.begin(), row.end(), ','), 2) << row;
        // A row ending in a comma and CR has an empty third field, which shows that the hidden
        // channel keeps its column but gives no value.
        EXPECT_EQ(row.substr(row.size() - 2), ",\r") << row;
        // stod stops at the first character that is not part of a number. A row such as
        // "31000,5,\r" therefore yields 31000 from its start and 5 from just after the first
        // comma.
        rows.emplace_back(std::stod(row), std::stod(row.substr(row.find(',') + 1)));
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.back().first, 31000, 0.01);
    // The bound j + 1 < size leaves out the last row, which is the one every other row is compared
    // with.
    for (size_t j = 0; j + 1 < rows.size(); j++)
        EXPECT_GT(rows.back().second, rows[j].second + 20) << "the tone's band is the loudest, row " << j;
    EXPECT_TRUE(messages.messages.empty());
}

TEST(FileJobs, TheFilterWithUnitGainsGivesTheFileBackAsTheNewCurrentFile)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    const std::string file = SilencesFile(session.Dir());
    LoadFile(file);
    ASSERT_TRUE(Enabled(ID_WAVELET_FILTER));
    // The default button is pressed before OK, so the result does not depend on the gains the
    // dialog opened with.
    WhenShown<CWaveletFilterDlg> filter([](CWaveletFilterDlg& d) {
        Snapshot("CWaveletFilterDlg");
        Click(d, XRCID("IDC_DEFAULT"));
        Click(d, wxID_OK);
    });
    RunnerSeen runner("CProgressDlg");
    Command(ID_WAVELET_FILTER);
    EXPECT_EQ(runner.shown, 1);
    // The filter's output becomes the current file under the recorder's temporary name, and the
    // document counts as modified because that file has not been saved.
    EXPECT_EQ(Doc().m_CurrentPath, Doc().m_Rec.TempFileName);
    EXPECT_TRUE(Doc().IsModified());
    const auto before = testsupport::ReadBytes(file), after = testsupport::ReadBytes(Doc().m_CurrentPath);
    ASSERT_EQ(before.size(), after.size());
    int worst = 0;
    // The samples are taken as the last m_DataLength bytes of the file, which skips the header.
    // Stepping by 2 visits each 16-bit sample of both channels, and a difference of 1 is allowed
    // for rounding.
    for (size_t i = before.size() - Doc().m_Wave.m_DataLength; i + 1 < before.size(); i += 2)
        worst = std::max(worst, std::abs(testsupport::Sample16(before, i) - testsupport::Sample16(after, i)));
    EXPECT_LE(worst, 1);
    EXPECT_TRUE(messages.messages.empty());

    // The file information of the new current file.
    std::string seconds;
    WhenShown<CFileInfoDlg> info([&](CFileInfoDlg& d) {
        seconds = XRCCTRL(d, "IDC_INFO_TIME", wxStaticText)->GetLabel().utf8_string();
        Snapshot("CFileInfoDlg");
        d.EndModal(wxID_OK);
    });
    Command(ID_FILE_INFO);
    // The filtered file keeps the source's full length, 1 + 2 + 1 + 1.5 + 0.5 s.
    EXPECT_EQ(seconds, "6 sec");
    // Nothing to ask at the end: the filtered file is given up.
    Doc().Modify(false);
}

namespace {

// A page of 595 x 842 dots (A4 at 72 dpi) printed by the view into a PDF, rendered back.
wxImage PrintedPage(const testsupport::TempDir& dir, GraphRectangle& inside, int& drawn)
{
    const std::string pdf = dir.File("page.pdf"), png = dir.File("page");
    CPrinterDC* dc = nullptr;
    EXPECT_TRUE(CPrinterDC::CreatePdf(dc, pdf, 595, 842, 72));
    // The margins are in twips, 1440 to the inch: 567 / 1440 * 72 = 28.35, so the rectangle starts
    // 28 dots from the left edge.
    inside = GetPrintRect(GraphRectangle{0, 595, 0, 842}, MarginRect{567, 567, 567, 567}, 72, 72);
    // The result tells whether a page was drawn. It is 0 for a display that can't be printed, and
    // the callers check it.
    drawn = View().OnPrint(dc, inside);
    // The device context belongs to this function. It has to be gone before the PDF is copied or
    // rendered, so that the file is complete.
    delete dc;
    if (const std::string folder = testsupport::SnapshotFolder(); !folder.empty())
        if (drawn) {
            // The counter runs on over all calls in the process, so each printed page gets its own
            // file name, and a later run overwrites the earlier files.
            static int n = 0;
            std::filesystem::copy_file(pdf, folder + "/page" + std::to_string(++n) + ".pdf",
                                       std::filesystem::copy_options::overwrite_existing);
        }
    // Rendering at 72 dpi makes one pixel equal one dot of the page, so the image can be compared
    // with the print rectangle directly. With -singlefile the output name gets no page number,
    // only the .png ending.
    EXPECT_EQ(std::system(("pdftoppm -r 72 -png -singlefile " + pdf + " " + png).c_str()), 0);
    // wxImage takes ownership of the handler. The check keeps a second call from registering it
    // again.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return wxImage(wxString::FromUTF8(png + ".png"));
}

// The page is white outside the rectangle and holds the graph inside it.
void ExpectInside(const wxImage& page, const GraphRectangle& r)
{
    ASSERT_TRUE(page.IsOk());
    int inside = 0, outside = 0;
    for (int y = 0; y < page.GetHeight(); y++)
        for (int x = 0; x < page.GetWidth(); x++) {
            // A dot counts as ink if any one colour is clearly below white, so pure red counts
            // too, while the faint greys of smoothed edges do not.
            const bool ink = page.GetRed(x, y) < 200 || page.GetGreen(x, y) < 200 || page.GetBlue(x, y) < 200;
            if (!ink)
                continue;
            // One dot of slack for the rendering's rounding.
            if (x >= r.left - 1 && x <= r.right && y >= r.top - 1 && y <= r.bottom)
                ++inside;
            else
                ++outside;
        }
    EXPECT_EQ(outside, 0);
    // The lower bound keeps an empty page from passing, since a blank page has no ink outside the
    // rectangle either.
    EXPECT_GT(inside, 2000);
}

} // namespace

TEST(FileJobs, APrintedPageHoldsTheGraphWithinTheMarginsAndTheWindowKeepsItsSize)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    LoadFile(SilencesFile(session.Dir()));
    View().DisplayMode = 0;
    View().DrawNow();
    // A copy of the client rectangle, not a reference, so a change made by the printing would show
    // in the comparison.
    const RECT window = View().m_rcClient;
    GraphRectangle inside;
    int drawn = 0;
    const wxImage page = PrintedPage(session.Dir(), inside, drawn);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(inside.left, 28);
    ExpectInside(page, inside);
    EXPECT_EQ(View().m_rcClient.right, window.right);
    EXPECT_EQ(View().m_rcClient.bottom, window.bottom);

    // While sound runs the page is the last analysed block, and the live drawing keeps the
    // window's size; the 3-D history is only on the window and is not printed.
    Doc().m_Wave.m_Monitoring = 1;
    const wxImage live = PrintedPage(session.Dir(), inside, drawn);
    EXPECT_EQ(drawn, 1);
    ExpectInside(live, inside);
    EXPECT_EQ(View().m_rcClient.right, window.right);
    // Monitoring is still on here. That is what makes this display unprintable, and the direct
    // print command must answer with exactly one message.
    View().DisplayMode = 3;
    PrintedPage(session.Dir(), inside, drawn);
    EXPECT_EQ(drawn, 0);
    testsupport::MessageCapture messages;
    Command(ID_PRINT_DIRECT);
    ASSERT_EQ(messages.messages.size(), 1u);
    // The flag was set by hand without any sound running, so it is cleared again before the
    // session closes.
    Doc().m_Wave.m_Monitoring = 0;
}

namespace {

// The program itself owns the clipboard and has to keep handling events to answer a reader. That
// is why the pumping function is handed in; waiting without it would leave the request unanswered.
std::string ReadClipboard(const std::string& args)
{
    return testsupport::ReadClipboard(args, apptest::PumpUntil);
}

} // namespace

TEST(FileJobs, TheCopiesOfferTheImageAndTheSvg)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    LoadFile(SilencesFile(session.Dir()));
    View().DrawNow();
    ASSERT_TRUE(Enabled(ID_COPY_PICTURE));
    Command(ID_COPY_PICTURE);
    // TARGETS asks for the list of formats on offer, not for the data.
    const std::string targets = ReadClipboard("-t TARGETS");
    EXPECT_NE(targets.find("image/svg+xml"), std::string::npos) << targets;
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    const std::string svg = ReadClipboard("-t image/svg+xml");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // The drawing of the file, not an empty frame: far more than a frame's few paths.
    EXPECT_GT(svg.size(), 20000u);
    // The drawing recorded as vectors (lines, fills, the scale's text), not pixels wrapped in SVG.
    EXPECT_EQ(svg.find("<image"), std::string::npos) << svg.substr(0, 2000);
    EXPECT_NE(svg.find("<path"), std::string::npos);
    EXPECT_NE(svg.find("glyph"), std::string::npos);

    // The second copy replaces the first on the clipboard, so the SVG must be gone from the list.
    Command(ID_COPY_BITMAP);
    const std::string bitmap = ReadClipboard("-t TARGETS");
    EXPECT_NE(bitmap.find("image/png"), std::string::npos) << bitmap;
    EXPECT_EQ(bitmap.find("image/svg+xml"), std::string::npos);
}

TEST(FileJobs, TheSoundCardCommandShowsBothListsAndStoresTheChoice)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    int listed = -1;
    // A machine may have no playback device. An entry is selected only if there is one, and the
    // expected stored value below follows from the same count.
    WhenShown<CSelectSoundCardDlg> cards([&](CSelectSoundCardDlg& d) {
        listed = static_cast<int>(d.m_listPlay->GetCount());
        if (listed > 0)
            d.m_listPlay->SetSelection(0);
        d.m_listRecord->SetSelection(wxNOT_FOUND);
        Snapshot("CSelectSoundCardDlg");
        Click(d, wxID_OK);
    });
    Command(ID_SELECT_SOUND_CARD);
    ASSERT_EQ(cards.shown, 1);
    // The default of 99 tells a missing entry from a stored -1, which means that no device was
    // chosen.
    EXPECT_EQ(platform::Profile::Instance().GetInt("SoundCard", "DevIdNo1", 99), listed > 0 ? 0 : -1);
    EXPECT_EQ(platform::Profile::Instance().GetInt("SoundCard", "DevIdNo2", 99), -1) << "nothing chosen";
}

// Margins are edited in hundredths of a millimetre but kept in twips: 567 * 2540 / 1440 is about
// 1000. Only the left field is changed, so the top margin must keep its 567.
TEST(FileJobs, PageSetupStoresTheMarginsAndThePreviewShowsThePage)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    LoadFile(SilencesFile(session.Dir()));
    int shownLeft = 0;
    WhenShown<CMarginDlg> margins([&](CMarginDlg& d) {
        shownLeft = d.m_rcMargin.left;
        XRCCTRL(d, "IDC_MARGIN_LEFT", wxTextCtrl)->SetValue("1234");
        Snapshot("CMarginDlg");
        Click(d, wxID_OK);
    });
    Command(ID_PAGE_SETUP);
    EXPECT_EQ(shownLeft, 1000) << "567 twips in hundredths of a millimetre";
    EXPECT_EQ(App().m_rcMargin.left, 697);
    EXPECT_EQ(App().m_rcMargin.top, 567);
    EXPECT_EQ(platform::Profile::Instance().GetInt("Margin", "left", 0), 697);

    ASSERT_TRUE(Enabled(ID_PRINT_PREVIEW));
    Command(ID_PRINT_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    // The preview is looked for among the top-level windows for up to 5 s. If none turns up the
    // pointer stays null, and the assertion stops the test before it is used.
    apptest::PumpUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if ((preview = dynamic_cast<wxPreviewFrame*>(w)))
                return true;
        return false;
    }, 5000);
    ASSERT_NE(preview, nullptr);
    Pump(300);
    Snapshot("PrintPreview");
    // The forced close can't be refused. A closed frame is destroyed later from the event loop, so
    // the pump lets that happen before the session ends.
    preview->Close(true);
    Pump(100);
}

// The same page is measured without and with a marker, so red that belongs to the display itself
// can't be taken for the marker line.
TEST(FileJobs, TheMarkersOfTheHistoryDisplaysPrintOnThePage)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    LoadFile(SilencesFile(session.Dir()));
    View().DisplayMode = 4;
    // The red dots of a page with the table as it is, with a marker in the silence at 2 s.
    auto redOnPage = [&](bool marker) {
        {
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            MarkerTableRecord& table = View().m_graph.MarkerTable;
            // The whole record is cleared on each call, so the page holds no markers but the one
            // set here.
            table = MarkerTableRecord{};
            if (marker) {
                // 88200 samples lie inside the silence from 1 s to 3 s. Position, InUse and Count
                // are set together so that the record describes one marker in channel 1.
                table.Position[0][0] = 2 * 44100;
                table.InUse[0][0] = 1;
                table.Count[0] = 1;
            }
        }
        View().DrawNow();
        GraphRectangle inside;
        int drawn = 0;
        const wxImage page = PrintedPage(session.Dir(), inside, drawn);
        EXPECT_EQ(drawn, 1);
        ExpectInside(page, inside);
        // The longest red run down one column of dots: a marker line crosses the pane.
        int longest = 0;
        for (int x = 0; x < page.GetWidth(); x++) {
            int red = 0;
            // Adds up all red dots of the column, whether they touch or not, so a line broken by
            // smoothing or by other drawing still counts.
            for (int y = 0; y < page.GetHeight(); y++)
                red += page.GetRed(x, y) > 200 && page.GetGreen(x, y) < 80 && page.GetBlue(x, y) < 80;
            longest = std::max(longest, red);
        }
        return longest;
    };
    // The bounds of 100 and 200 dots leave a gap on the 842-dot page, so small red details do not
    // pass for a line.
    EXPECT_LT(redOnPage(false), 100);
    EXPECT_GT(redOnPage(true), 200) << "the marker line runs down the page's pane";
}
