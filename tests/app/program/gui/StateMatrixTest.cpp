// What a user leaves behind must not change what comes next: every pair of a state (a fresh
// start, a mono file before, monitoring and after it, a recording saved or not, play and loop,
// a failed open, a zoomed waveform) and a next step (each display, export, split, blanks, range
// copy, file information, preview, quitting and starting again) is run through the menus of the
// running program, and each result is checked against the file's own truth: what soxi says of
// what was written, the open file's bytes, the marker file's bytes, the spectrum of the sound.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <wx/menu.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "AppGui.h"
#include "CloseRequest.h"
#include "app/CommandIds.h"
#include "app/dialogs/CAsciiSaveDlg.h"
#include "app/dialogs/CAutoBlankDlg.h"
#include "app/dialogs/CDividDlg.h"
#include "app/dialogs/CFileInfoDlg.h"
#include "app/document/CPexamonDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/view/CPexamonView.h"
#include "app/view/CPexamonViewCanvas.h"
#include "display/RangeFile.h"
#include "platform/profile/Profile.h"
#include "platform/ui/FileDialog.h"
#include "support/CommandOutput.h"
#include "support/LiveSinkSuite.h"
#include "support/MessageCapture.h"
#include "support/WaveFiles.h"
#include "support/WhenShown.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;
using testsupport::WhenShown;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
// The file every row leaves shown: 1 s of tone (2000 Hz left, 1000 Hz right), 1.5 s of silence,
// 1 s of tone, 1.5 s of silence; two markers on each channel beside it.
constexpr int64_t kFrames = 5 * kRate;
constexpr int64_t kMarks[2] = {30000, 150000};
const char kSaveQuestion[] = "WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？";

CPexamonDoc& Doc()
{
    return *CPexamonApp::m_pDoc;
}

CPexamonView& View()
{
    return *CPexamonApp::m_pView;
}

int Sox(const std::string& args)
{
    return std::system(("sox -D -q " + args).c_str());
}

std::string Soxi(const std::string& option, const std::string& file)
{
    std::string out = testsupport::CommandOutput("soxi " + option + " '" + file + "' 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

bool Menu(char menu, char item, int id)
{
    return apptest::ChooseFromMenu(menu, item, id);
}

void Command(int id)
{
    wxCommandEvent e(wxEVT_MENU, id);
    App().MainFrame()->GetEventHandler()->ProcessEvent(e);
}

void ClickOk(wxDialog& d)
{
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(&d);
    d.ProcessWindowEvent(ok);
}

// The window has painted its picture afresh.
void Drawn()
{
    wxWindow* canvas = View().GetCanvas();
    int paints = 0;
    auto onPaint = [&](wxPaintEvent& e) {
        paints++;
        e.Skip();
    };
    canvas->Bind(wxEVT_PAINT, onPaint);
    canvas->Refresh();
    EXPECT_TRUE(PumpUntil([&] { return paints > 0; }, 5000)) << "the view paints";
    canvas->Unbind(wxEVT_PAINT, onPaint);
    Pump(50);
}

// The window manager's request to close the main window, this process's visible window.
bool CloseAsTheWindowManagerDoes()
{
    std::istringstream ids(testsupport::CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(getpid()) +
                                                      " --name Pexamon 2>/dev/null"));
    unsigned long window = 0;
    return (ids >> window) && apptest::SendCloseRequest(window);
}

struct Truth {
    std::string wave;            // the file shown
    std::vector<uint8_t> bytes;  // its bytes
    std::vector<uint8_t> markers;
    int rate = 0, bits = 0, channels = 0;
    int64_t frames = 0;
};

MarkerTableRecord Markers()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    return View().m_graph.MarkerTable;
}

using apptest::MarkerTableBytes;

// The stop item, once what it stops has ended.
void Stop();

class StateMatrix;
using Action = std::function<void(StateMatrix&)>;

struct Row {
    const char* name;
    Action enter;
};

struct Column {
    const char* name;
    Action step;
};

class StateMatrix : public testsupport::LiveSinkSuite<::testing::TestWithParam<std::tuple<int, int>>> {
public:
    static const std::vector<Row>& Rows();
    static const std::vector<Row>& AllRows();
    static const std::vector<Column>& Columns();

    void SetUp() override
    {
        ASSERT_TRUE(server->Ready());
        auto& p = apptest::LiveSoundSettings(session.Dir().File("temp.wav"));
        p.WriteInt("Parameter", "RecParamDef", CWaveWnd::PresetCd);
        // A save dialog that a step does not answer itself is cancelled.
        previousDialog = platform::SetFileDialogPresenter(
            [](const platform::FileDialogRequest&) { return std::optional<std::string>(); });
        stereo = session.Dir().File("Documents/take.wav");
        const std::string tone = session.Dir().File("tone.wav"), quiet = session.Dir().File("quiet.wav");
        ASSERT_EQ(Sox("-n -r 44100 -c 1 -b 16 " + tone + ".l.wav synth 1 sine 2000 vol 0.5"), 0);
        ASSERT_EQ(Sox("-n -r 44100 -c 1 -b 16 " + tone + ".r.wav synth 1 sine 1000 vol 0.5"), 0);
        ASSERT_EQ(Sox("-M " + tone + ".l.wav " + tone + ".r.wav " + tone), 0);
        ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + quiet + " trim 0 1.5"), 0);
        ASSERT_EQ(Sox(tone + " " + quiet + " " + tone + " " + quiet + " " + stereo), 0);
        MarkerTableRecord marks{};
        for (int c = 0; c < 2; c++) {
            marks.Count[c] = 2;
            for (int i = 0; i < 2; i++) {
                marks.Position[c][i] = kMarks[i];
                marks.InUse[c][i] = 1;
            }
        }
        const auto markerBytes = MarkerTableBytes(marks);
        std::ofstream(session.Dir().File("Documents/take.mkf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(markerBytes.data()), static_cast<std::streamsize>(markerBytes.size()));
        mono = session.Dir().File("Documents/mono.wav");
        ASSERT_EQ(Sox("-n -r 22050 -c 1 -b 8 " + mono + " synth 2 sine 3000 vol 0.5"), 0);
        bad = session.Dir().File("Documents/bad.wav");
        std::ofstream(bad, std::ios::binary) << "RIFF\x10\0\0\0WAVEjunk and nothing more";
    }
    void TearDown() override
    {
        // Whatever is left unsaved is given up at the end.
        messages.answers.assign(8, platform::IDNO);
        session.Stop();
        platform::SetFileDialogPresenter(previousDialog);
    }

    // The row's state is left; what the steps check against is read from the disk now.
    void Remember()
    {
        truth.wave = Doc().m_CurrentPath;
        truth.bytes = testsupport::ReadBytes(truth.wave);
        const std::string mkf = fs::path(truth.wave).replace_extension(".mkf").string();
        truth.markers = fs::exists(mkf) ? testsupport::ReadBytes(mkf) : std::vector<uint8_t>();
        truth.rate = std::atoi(Soxi("-r", truth.wave).c_str());
        truth.bits = std::atoi(Soxi("-b", truth.wave).c_str());
        truth.channels = std::atoi(Soxi("-c", truth.wave).c_str());
        truth.frames = std::atoll(Soxi("-s", truth.wave).c_str());
        ASSERT_GT(truth.frames, 0) << truth.wave;
        messages.messages.clear();
    }
    std::string MarkerFile() const { return fs::path(truth.wave).replace_extension(".mkf").string(); }
    bool Running() const
    {
        const CWaveWnd& w = Doc().m_Wave;
        return w.m_Monitoring || w.m_Recording || w.m_PlayPressed || w.m_Looping;
    }
    void ExpectFormatOf(const std::string& file)
    {
        EXPECT_EQ(std::atoi(Soxi("-r", file).c_str()), truth.rate) << file;
        EXPECT_EQ(std::atoi(Soxi("-b", file).c_str()), truth.bits) << file;
        EXPECT_EQ(std::atoi(Soxi("-c", file).c_str()), truth.channels) << file;
    }
    // What the program told so far, for a step that went otherwise than asked.
    std::string Told() const
    {
        std::string told = "; told:";
        for (const std::string& t : messages.Texts())
            told += " \"" + t + "\"";
        return told;
    }
    void Record(double seconds)
    {
        ASSERT_TRUE(Menu('s', 'r', ID_RECORD));
        ASSERT_EQ(Doc().m_Wave.m_Recording, 1) << "the record item" << Told();
        const double rate = Doc().m_Wave.m_WaveFormat.nAvgBytesPerSec;
        ASSERT_TRUE(PumpUntil([&] { return Doc().m_Wave.m_RecordedBytes >= seconds * rate; }, 20000)) << Told();
    }
    // A second's recording, stopped and not saved: the document stays on the recording file.
    void RecordAndGiveItUp()
    {
        Record(1.0);
        messages.answers = {platform::IDNO};
        Stop();
        ASSERT_FALSE(Doc().IsModified()) << "recording " << Doc().m_Wave.m_Recording << Told();
        Drawn();
    }
    // The recording preset as the user chose it in the settings before this start.
    bool Start(int preset, const std::string& file)
    {
        platform::Profile::Instance().WriteInt("Parameter", "RecParamDef", preset);
        return session.Start(file);
    }
    void Monitor()
    {
        ASSERT_TRUE(Menu('s', 'm', ID_MONITOR));
        ASSERT_EQ(Doc().m_Wave.m_Monitoring, 1) << "the monitor item" << Told();
        ASSERT_TRUE(PumpUntil([] { return Doc().m_Wave.m_CapturedBytes > 0; }, 5000));
        Drawn();
        Pump(300);
    }

    apptest::Session session;
    testsupport::MessageCapture messages;
    platform::FileDialogPresenter previousDialog;
    std::string stereo, mono, bad;
    Truth truth;
};

void Open(const std::string& file)
{
    ASSERT_TRUE(App().OpenDocumentFile(file));
    Drawn();
}

void Stop()
{
    ASSERT_TRUE(Menu('s', 's', ID_STOP));
    ASSERT_TRUE(PumpUntil([] { return !Doc().m_Wave.m_Monitoring && !Doc().m_Wave.m_Looping && !Doc().m_Wave.m_PlayPressed; }, 5000));
    Pump(200);
}

// Zoom into the waveform as a user does: three Ctrl+Up over the view.
void ZoomTheWaveform()
{
    Menu('v', 'w', ID_WAVE_DISPLAY);
    View().GetCanvas()->SetFocus();
    apptest::PointAt(View().GetCanvas());
    wxUIActionSimulator sim;
    for (int i = 0; i < 3; i++) {
        const double before = View().m_graph.WaveRange;
        sim.KeyDown(WXK_UP, wxMOD_CONTROL);
        EXPECT_TRUE(PumpUntil([&] { return View().m_graph.WaveRange != before; }, 3000)) << "Ctrl+Up zooms in";
        sim.KeyUp(WXK_UP, wxMOD_CONTROL);
        Pump(50);
    }
    Drawn();
}

const std::vector<Row>& StateMatrix::Rows()
{
    static const std::vector<Row> rows = {
        {"AFreshStart", [](StateMatrix& m) { ASSERT_TRUE(m.session.Start(m.stereo)); }},
        {"AMonoFileBefore",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start(m.mono));
             Menu('v', 'f', ID_FFT_DISPLAY);
             Drawn();
             Open(m.stereo);
         }},
        // A recording kept unsaved with markers put on it, whose window's close the user refused
        // at the question: the document stays modified, its markers shown and stored beside it.
        {"ARefusedClose",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start(m.stereo));
             ASSERT_TRUE(Menu('v', 'w', ID_WAVE_DISPLAY));
             m.Record(1.5);
             m.messages.answers = {platform::IDCANCEL};
             ASSERT_TRUE(Menu('s', 's', ID_STOP));
             ASSERT_TRUE(Doc().IsModified()) << m.Told();
             Drawn();
             for (double at : {0.25, 0.5})
                 ASSERT_TRUE(apptest::ClickMarker(at)) << "a click at " << at << " puts a marker";
             m.messages.messages.clear();
             m.messages.answers = {platform::IDCANCEL};
             ASSERT_TRUE(CloseAsTheWindowManagerDoes());
             ASSERT_TRUE(PumpUntil([&] { return !m.messages.messages.empty(); }, 5000)) << "the close asks";
             Pump(300);
             ASSERT_NE(App().MainFrame(), nullptr);
             ASSERT_TRUE(Doc().IsModified());
             ASSERT_EQ(Markers().Count[0], 2);
         }},
        {"MonitoringWithAMonoPreset",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.Start(CWaveWnd::PresetTelephone, m.stereo));
             m.Monitor();
         }},
        {"AfterMonitoringWithAMonoPreset",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.Start(CWaveWnd::PresetTelephone, m.stereo));
             m.Monitor();
             Stop();
         }},
        {"AfterMonitoringWithAStereoPreset",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.Start(CWaveWnd::PresetCd, m.stereo));
             m.Monitor();
             Stop();
         }},
        {"ARecordingSaved",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start());
             m.Record(1.0);
             const std::string saved = m.session.Dir().File("Documents/rec.wav");
             platform::SetFileDialogPresenter(
                 [saved](const platform::FileDialogRequest&) { return std::optional<std::string>(saved); });
             m.messages.answers = {platform::IDYES};
             Stop();
             ASSERT_EQ(Doc().m_CurrentPath, saved) << "recording " << Doc().m_Wave.m_Recording << m.Told();
             platform::SetFileDialogPresenter(
                 [](const platform::FileDialogRequest&) { return std::optional<std::string>(); });
             Drawn();
         }},
        {"ARecordingNotSaved",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start(m.stereo));
             m.RecordAndGiveItUp();
         }},
        {"AfterPlay",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start(m.stereo));
             ASSERT_TRUE(Menu('s', 'p', ID_PLAY));
             ASSERT_TRUE(PumpUntil([] { return Doc().m_Wave.m_Position > 0; }, 5000)) << "the play item";
             Stop();
         }},
        {"LoopPlaying",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start(m.stereo));
             // The sound menu's letter L also marks the level items: the command goes as the tool bar sends it.
             Command(ID_LOOP_PLAY);
             ASSERT_EQ(Doc().m_Wave.m_Looping, 1) << "the loop play item";
             Pump(400);
         }},
        {"AfterLoopPlay",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start(m.stereo));
             // The sound menu's letter L also marks the level items: the command goes as the tool bar sends it.
             Command(ID_LOOP_PLAY);
             ASSERT_EQ(Doc().m_Wave.m_Looping, 1) << "the loop play item";
             Pump(400);
             Stop();
         }},
        {"AFailedOpen",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start(m.stereo));
             m.messages.answers = {platform::IDOK};
             EXPECT_FALSE(App().OpenDocumentFile(m.bad));
             EXPECT_EQ(m.messages.messages.size(), 1u) << "the file is told bad once";
             Drawn();
         }},
        {"AZoomedWaveform",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start(m.stereo));
             ZoomTheWaveform();
         }},
    };
    return rows;
}

// The live sound differs from the picture before it: a recording stopped in a zoomed waveform,
// and monitoring in another number of channels than the file shown, in a history display.
const std::vector<Row>& LiveChangeRows()
{
    static const std::vector<Row> rows = {
        {"AZoomedRecordingStopped",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.session.Start());
             ZoomTheWaveform();
             m.RecordAndGiveItUp();
         }},
        {"AMonoFileThenMonitoringInStereoInTheChart",
         [](StateMatrix& m) {
             // A mono file with a pause in it, so that the blanks have something to find.
             const std::string gap = m.session.Dir().File("gap.wav"), paused = m.session.Dir().File("Documents/paused.wav");
             ASSERT_EQ(Sox("-n -r 22050 -c 1 -b 8 " + gap + " trim 0 1.5"), 0);
             ASSERT_EQ(Sox(m.mono + " " + gap + " " + m.mono + " " + paused), 0);
             ASSERT_TRUE(m.Start(CWaveWnd::PresetCd, paused));
             Menu('v', 'm', ID_CHART_DISPLAY);
             Drawn();
             m.Monitor();
         }},
        {"AStereoFileThenMonitoringInMonoInThe3D",
         [](StateMatrix& m) {
             ASSERT_TRUE(m.Start(CWaveWnd::PresetTelephone, m.stereo));
             Menu('v', '3', ID_3D_DISPLAY);
             Drawn();
             m.Monitor();
         }},
    };
    return rows;
}

const std::vector<Row>& StateMatrix::AllRows()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> all = Rows();
        const std::vector<Row>& live = LiveChangeRows();
        all.insert(all.end(), live.begin(), live.end());
        return all;
    }();
    return rows;
}

// After each step the file shown is the row's, unchanged, with its marker file unchanged.
void ExpectNothingOfTheUsersChanged(StateMatrix& m)
{
    if (CPexamonApp::m_pDoc) {
        EXPECT_EQ(Doc().m_CurrentPath, m.truth.wave);
    }
    EXPECT_EQ(testsupport::ReadBytes(m.truth.wave), m.truth.bytes) << "the open file is never written";
    const bool has = fs::exists(m.MarkerFile());
    EXPECT_EQ(has ? testsupport::ReadBytes(m.MarkerFile()) : std::vector<uint8_t>(), m.truth.markers)
        << "the marker file is as it was";
}

// The peak of a column of levels, as a frequency.
double PeakHz(const std::vector<std::vector<double>>& rows, size_t column)
{
    auto best = std::max_element(rows.begin(), rows.end(),
                                 [&](const auto& a, const auto& b) { return a[column] < b[column]; });
    return (*best)[0];
}

// A history display shows one pane a channel of the sound that runs, once a block has been drawn.
// Loop play draws no live blocks: its picture is the range it repeats.
void ExpectLivePanes()
{
    const int display = View().DisplayMode;
    const CWaveWnd& w = Doc().m_Wave;
    if ((display != 3 && display != 4) || !(w.m_Monitoring || w.m_Recording || w.m_Playing))
        return;
    const int channels = w.m_WaveFormat.nChannels;
    auto panes = [] {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        const CDraw3DWave& g = View().m_graph;
        return g.Box[0].YBackTop != g.Box[1].YBackTop ? 2 : 1;
    };
    auto blocks = [] {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        return View().m_graph.BlockCount;
    };
    const int before = blocks();
    EXPECT_TRUE(PumpUntil([&] { return blocks() != before; }, 5000)) << "a live block is drawn";
    EXPECT_EQ(panes(), channels) << "display " << display;
}

// Each display draws the file's own channels in the file's own format.
void EveryDisplay(StateMatrix& m)
{
    if (m.Running())
        ExpectLivePanes();
    const std::pair<char, int> displays[] = {
        {'w', ID_WAVE_DISPLAY}, {'f', ID_FFT_DISPLAY}, {'l', ID_WAVELET_DISPLAY}, {'3', ID_3D_DISPLAY}, {'m', ID_CHART_DISPLAY}};
    for (auto [item, id] : displays) {
        SCOPED_TRACE(std::string("display ") + item);
        EXPECT_TRUE(Menu('v', item, id));
        Drawn();
        if (m.Running())
            ExpectLivePanes();
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        const CDraw3DWave& g = View().m_graph;
        if (!m.Running()) {
            EXPECT_EQ(static_cast<int>(g.DataFormat.nChannels), m.truth.channels);
            EXPECT_EQ(static_cast<int>(g.DataFormat.nSamplesPerSec), m.truth.rate);
            EXPECT_EQ(static_cast<int>(g.DataFormat.wBitsPerSample), m.truth.bits);
        }
    }
}

// The spectrum's text holds the block on screen: for the stereo tone file, 2000 Hz on the left
// and 1000 Hz on the right, in dB, with one level column a channel.
void Export(StateMatrix& m)
{
    // The spectrum as it stands: a display already shown is not drawn again first.
    if (View().DisplayMode != 1) {
        ASSERT_TRUE(Menu('v', 'f', ID_FFT_DISPLAY));
        Drawn();
    }
    std::string path;
    WhenShown<CAsciiSaveDlg> dlg([&](CAsciiSaveDlg& d) {
        path = d.m_strFileName;
        ClickOk(d);
    });
    ASSERT_TRUE(Menu('f', 't', ID_SPECTRUM_TEXT)) << "enabled in the spectrum with a file loaded";
    ASSERT_EQ(dlg.shown, 1);
    ASSERT_TRUE(fs::exists(path)) << path << (m.messages.messages.empty() ? "" : m.messages.messages.front().text);
    std::vector<std::vector<double>> rows;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        std::vector<double> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            fields.push_back(std::atof(cell.c_str()));
        rows.push_back(fields);
    }
    ASSERT_GT(rows.size(), 10u);
    const bool hold = View().m_graph.HoldFlag != 0;
    const size_t expected = 1 + (hold ? 2 : 1) * (m.Running() ? Doc().m_Wave.m_WaveFormat.nChannels : m.truth.channels);
    for (const auto& r : rows)
        ASSERT_EQ(r.size(), expected);
    if (m.Running())
        return;
    // The block shown is the file's at its position; a tone file's block holds its tones.
    if (m.truth.wave.find("take.wav") != std::string::npos && Doc().m_Wave.m_Position < kRate * 4 / 5 * 4) {
        EXPECT_NEAR(PeakHz(rows, 1), 2000.0, 30.0);
        EXPECT_NEAR(PeakHz(rows, 2), 1000.0, 30.0);
    }
    if (hold) {
        for (const auto& r : rows)
            EXPECT_GT(r[1 + m.truth.channels], -200.0) << "a held level, row at " << r[0] << " Hz";
    }
}

// The pieces are the file's own sound, cut at its markers, in its format.
void Split(StateMatrix& m)
{
    const MarkerTableRecord t = Markers();
    std::string base;
    WhenShown<CDividDlg> dlg([&](CDividDlg& d) {
        base = d.m_strBaseName;
        d.EndModal(wxID_OK);
    });
    ASSERT_TRUE(Menu('f', 'd', ID_SPLIT)) << "enabled whenever a file is loaded";
    ASSERT_EQ(dlg.shown, 1);
    if (t.Count[0] == 0) {
        EXPECT_EQ(m.messages.Texts(), std::vector<std::string>{"Channel1 のマーカーはありません。"});
        EXPECT_FALSE(fs::exists(SplitPieceName(base, 0))) << "nothing to split at";
        m.messages.messages.clear();
        return;
    }
    int64_t total = 0, previous = 0;
    for (int j = 0; j <= t.Count[0]; j++) {
        const std::string piece = SplitPieceName(base, j);
        ASSERT_TRUE(fs::exists(piece)) << piece;
        m.ExpectFormatOf(piece);
        const int64_t frames = std::atoll(Soxi("-s", piece).c_str());
        const int64_t end = j < t.Count[0] ? t.Position[0][j] : m.truth.frames;
        EXPECT_EQ(frames, end - previous) << piece;
        previous = end;
        total += frames;
    }
    EXPECT_EQ(total, m.truth.frames);
}

// The blanks found are the file's own silences, stored beside it and shown.
void Blanks(StateMatrix& m)
{
    WhenShown<CAutoBlankDlg> dlg([](CAutoBlankDlg& d) { ClickOk(d); });
    ASSERT_TRUE(Menu('f', 'b', ID_AUTO_BLANK)) << "always enabled";
    ASSERT_EQ(dlg.shown, 1);
    const MarkerTableRecord t = Markers();
    if (m.truth.wave.find("take.wav") != std::string::npos) {
        for (int c = 0; c < 2; c++) {
            ASSERT_EQ(t.Count[c], 2) << "channel " << c;
            EXPECT_NEAR(static_cast<double>(t.Position[c][0]), 2.0 * kRate, 0.05 * kRate);
            EXPECT_NEAR(static_cast<double>(t.Position[c][1]), 4.5 * kRate, 0.05 * kRate);
        }
    }
    ASSERT_TRUE(fs::exists(m.MarkerFile()));
    EXPECT_EQ(testsupport::ReadBytes(m.MarkerFile()), MarkerTableBytes(t)) << "what is shown is stored";
    m.truth.markers = MarkerTableBytes(t);
}

// The copy is a piece of the file's own samples, in its format.
void RangeCopy(StateMatrix& m)
{
    const std::string copy = m.session.Dir().File("copy.wav");
    auto previous = platform::SetFileDialogPresenter(
        [&](const platform::FileDialogRequest&) { return std::optional<std::string>(copy); });
    const bool enabled = Menu('f', 'c', ID_COPY_RANGE);
    platform::SetFileDialogPresenter(previous);
    EXPECT_EQ(enabled, !m.Running()) << "enabled with a file loaded while no sound runs";
    if (!enabled) {
        EXPECT_FALSE(fs::exists(copy));
        return;
    }
    ASSERT_TRUE(fs::exists(copy));
    m.ExpectFormatOf(copy);
    const auto copied = testsupport::ReadBytes(copy);
    ASSERT_GT(copied.size(), 46u);
    const auto at = std::search(m.truth.bytes.begin() + 44, m.truth.bytes.end(), copied.begin() + 46, copied.end());
    EXPECT_NE(at, m.truth.bytes.end()) << "the copy holds the open file's samples";
}

void FileInformation(StateMatrix& m)
{
    std::vector<std::string> texts;
    WhenShown<CFileInfoDlg> info([&](CFileInfoDlg& d) {
        for (const char* name : {"IDC_INFO_RATE", "IDC_INFO_CHANNELS", "IDC_INFO_BITS"})
            texts.push_back(XRCCTRL(d, name, wxStaticText)->GetLabel().utf8_string());
        d.EndModal(wxID_OK);
    });
    ASSERT_TRUE(Menu('f', 'i', ID_FILE_INFO));
    ASSERT_EQ(info.shown, 1);
    if (m.Running())
        return;
    EXPECT_EQ(texts, (std::vector<std::string>{std::to_string(m.truth.rate) + " Hz", m.truth.channels == 2 ? "ｽﾃﾚｵ" : "ﾓﾉﾗﾙ",
                                                std::to_string(m.truth.bits) + " Bit"}));
}

wxPreviewFrame* PreviewFrame()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w); p && p->IsShown())
            return p;
    return nullptr;
}

void Preview(StateMatrix& m)
{
    const bool enabled = Menu('f', 'v', ID_PRINT_PREVIEW);
    EXPECT_EQ(enabled, !m.Running()) << "enabled while no sound runs";
    if (!enabled)
        return;
    ASSERT_TRUE(PumpUntil([] { return PreviewFrame() != nullptr; }, 5000)) << "the preview opens";
    Pump(200);
    PreviewFrame()->Close(true);
    ASSERT_TRUE(PumpUntil([] { return PreviewFrame() == nullptr; }, 5000));
    Pump(100);
}

// Quit (by the menu or by the window manager's close), start again on the file shown: the WAVE
// file, its markers and the settings are as they were, and the markers come back.
void QuitAndStartAgain(StateMatrix& m, bool byMenu)
{
    const MarkerTableRecord shown = Markers();
    const bool running = m.Running();
    // A document left unsaved is asked for, and given up.
    const bool asks = Doc().IsModified();
    if (asks)
        m.messages.answers = {platform::IDNO};
    if (byMenu) {
        ASSERT_TRUE(Menu('f', 'x', ID_APP_EXIT));
    } else {
        ASSERT_TRUE(CloseAsTheWindowManagerDoes());
    }
    ASSERT_TRUE(PumpUntil([] { return App().MainFrame() == nullptr; }, 10000)) << "the program ends";
    m.session.Stop();
    ExpectNothingOfTheUsersChanged(m);
    EXPECT_EQ(m.messages.Texts(), asks ? std::vector<std::string>{kSaveQuestion} : std::vector<std::string>{});
    ASSERT_TRUE(m.session.Start(m.truth.wave));
    ASSERT_EQ(Doc().m_CurrentPath, m.truth.wave);
    const MarkerTableRecord loaded = Markers();
    if (!running) {
        EXPECT_EQ(MarkerTableBytes(loaded), MarkerTableBytes(shown)) << "the markers shown before come back";
    }
    m.session.Stop();
    ExpectNothingOfTheUsersChanged(m);

    // Once more on the same file, which the list of recent files now holds: nothing changes.
    const auto settings = testsupport::ReadBytes(m.session.ProfileFile());
    ASSERT_TRUE(m.session.Start(m.truth.wave));
    m.session.Stop();
    const auto again = testsupport::ReadBytes(m.session.ProfileFile());
    EXPECT_TRUE(again == settings) << "a start and quit without changes:\n"
                                   << std::string(settings.begin(), settings.end()) << "\n---- became ----\n"
                                   << std::string(again.begin(), again.end());
    ExpectNothingOfTheUsersChanged(m);
}

std::vector<uint8_t> ReadOrNone(const std::string& path)
{
    return fs::exists(path) ? testsupport::ReadBytes(path) : std::vector<uint8_t>();
}

// A folder nothing can be made in, also by the superuser, while this lives.
struct ReadOnlyFolder {
    explicit ReadOnlyFolder(std::string p) : path(std::move(p))
    {
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        if (::geteuid() == 0)
            EXPECT_EQ(std::system(("chattr +i '" + path + "'").c_str()), 0);
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() == 0)
            std::system(("chattr -i '" + path + "'").c_str());
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    }
    std::string path;
};

// Save As through the menu, the save dialog given the name. A name that would write over the
// sound shown, the next recording's file or a marker file is refused, as is a folder that takes
// no file; anything else gets the sound (the recording file moved, any other file copied) and the
// markers as shown, and the file saved from keeps what it had.
void SaveAs(StateMatrix& m, const std::string& target)
{
    const std::string recordingFile = m.session.Dir().File("temp.wav");
    const std::string targetMarkers = fs::path(target).replace_extension(".mkf").string();
    const std::string extension = fs::path(target).extension().string();
    const bool refused = target == m.truth.wave || target == recordingFile || extension == ".tim" ||
                         extension == ".mkf" || target.find("/readonly/") != std::string::npos;
    const MarkerTableRecord shown = Markers();
    const auto targetBefore = ReadOrNone(target), targetMarkersBefore = ReadOrNone(targetMarkers);
    auto previous = platform::SetFileDialogPresenter(
        [&](const platform::FileDialogRequest&) { return std::optional<std::string>(target); });
    const bool ran = Menu('f', 'a', ID_FILE_SAVE_AS);
    platform::SetFileDialogPresenter(previous);
    Pump(200);
    if (m.Running() || refused) {
        if (!m.Running()) {
            EXPECT_TRUE(ran);
            const std::vector<std::string> texts = m.messages.Texts();
            ASSERT_EQ(texts.size(), 1u) << m.Told();
            EXPECT_TRUE(texts[0].rfind("保存できません。", 0) == 0 || texts[0].rfind("ファイルの保存でエラー", 0) == 0)
                << texts[0];
        }
        EXPECT_EQ(ReadOrNone(target), targetBefore) << "nothing is written";
        EXPECT_EQ(ReadOrNone(targetMarkers), targetMarkersBefore);
        EXPECT_EQ(MarkerTableBytes(Markers()), MarkerTableBytes(shown));
        return;
    }
    ASSERT_TRUE(ran) << "enabled with a file loaded while no sound runs";
    EXPECT_TRUE(m.messages.messages.empty()) << m.Told();
    ASSERT_EQ(Doc().m_CurrentPath, target);
    EXPECT_EQ(ReadOrNone(target), m.truth.bytes);
    m.ExpectFormatOf(target);
    const bool anyMarkers = shown.Count[0] > 0 || shown.Count[1] > 0 || !m.truth.markers.empty();
    EXPECT_EQ(ReadOrNone(targetMarkers), anyMarkers ? MarkerTableBytes(shown) : std::vector<uint8_t>())
        << "the markers shown go with the sound";
    EXPECT_EQ(MarkerTableBytes(Markers()), MarkerTableBytes(shown)) << "and stay shown";
    if (m.truth.wave == recordingFile) {
        EXPECT_FALSE(fs::exists(recordingFile)) << "the recording was moved";
        EXPECT_FALSE(fs::exists(m.MarkerFile()));
    } else {
        EXPECT_EQ(ReadOrNone(m.truth.wave), m.truth.bytes) << "the file saved from is not written";
        EXPECT_EQ(ReadOrNone(m.MarkerFile()), m.truth.markers);
    }
    // The document is on the saved file now: the checks after the step look there.
    m.truth.wave = target;
    m.truth.markers = ReadOrNone(targetMarkers);
}

const std::vector<Column>& StateMatrix::Columns()
{
    static const std::vector<Column> columns = {
        {"EveryDisplay", EveryDisplay},
        {"Export", Export},
        {"Split", Split},
        {"Blanks", Blanks},
        {"RangeCopy", RangeCopy},
        {"FileInformation", FileInformation},
        {"Preview", Preview},
        {"OpenAnotherFile",
         [](StateMatrix& m) {
             const MarkerTableRecord shown = Markers();
             const bool running = m.Running();
             if (running)
                 Stop();
             // A document left unsaved is asked for, and given up.
             const bool asks = Doc().IsModified();
             if (asks)
                 m.messages.answers = {platform::IDNO};
             Open(m.mono);
             ASSERT_EQ(Doc().m_CurrentPath, m.mono);
             EXPECT_EQ(Markers().Count[0], 0) << "the other file has none";
             Open(m.truth.wave);
             if (!running) {
                 EXPECT_EQ(MarkerTableBytes(Markers()), MarkerTableBytes(shown)) << "the markers shown before come back";
             }
             EXPECT_EQ(m.messages.Texts(), asks ? std::vector<std::string>{kSaveQuestion} : std::vector<std::string>{});
         }},
        {"QuitByTheMenu", [](StateMatrix& m) { QuitAndStartAgain(m, true); }},
        {"CloseTheWindow", [](StateMatrix& m) { QuitAndStartAgain(m, false); }},
        {"SaveAsTheOpenFile", [](StateMatrix& m) { SaveAs(m, m.truth.wave); }},
        {"SaveAsTheRecordingFile", [](StateMatrix& m) { SaveAs(m, m.session.Dir().File("temp.wav")); }},
        {"SaveAsANameEndingInTim", [](StateMatrix& m) { SaveAs(m, m.session.Dir().File("Documents/take.tim")); }},
        {"SaveAsTheOpenFilesMarkerFile", [](StateMatrix& m) { SaveAs(m, m.MarkerFile()); }},
        {"SaveAsAnExistingFile", [](StateMatrix& m) { SaveAs(m, m.mono); }},
        {"SaveAsInAReadOnlyFolder",
         [](StateMatrix& m) {
             ReadOnlyFolder folder(m.session.Dir().File("Documents/readonly"));
             SaveAs(m, folder.path + "/take.wav");
         }},
        {"SaveAsANameWithSpaces", [](StateMatrix& m) { SaveAs(m, m.session.Dir().File("Documents/my take 2.wav")); }},
        {"SaveAsAJapaneseName", [](StateMatrix& m) { SaveAs(m, m.session.Dir().File("Documents/録音 テイク.wav")); }},
    };
    return columns;
}

} // namespace

TEST_P(StateMatrix, Then)
{
    const Row& row = AllRows()[std::get<0>(GetParam())];
    const Column& column = Columns()[std::get<1>(GetParam())];
    row.enter(*this);
    ASSERT_FALSE(HasFatalFailure());
    Remember();
    ASSERT_FALSE(HasFatalFailure());
    column.step(*this);
    if (App().MainFrame())
        ExpectNothingOfTheUsersChanged(*this);
}

INSTANTIATE_TEST_SUITE_P(Sequence, StateMatrix,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(StateMatrix::AllRows().size())),
                                            ::testing::Range(0, static_cast<int>(StateMatrix::Columns().size()))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(StateMatrix::AllRows()[std::get<0>(info.param)].name) + "_" +
                                    StateMatrix::Columns()[std::get<1>(info.param)].name;
                         });
