// The file jobs as a user reaches them through the menus while and after live sound ran: whatever
// is monitored, the jobs work on the file shown, in its own format, and never write over it; the
// range copy and loop play hold what is on screen; a mono block leaves nothing behind in the next
// file's spectrum; a file cut short counts only the sound it holds.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "AppGui.h"
#include "app/view/CPexamonView.h"
#include "display/RangeFile.h"
#include "platform/profile/Profile.h"
#include "platform/ui/FileDialog.h"
#include "app/dialogs/CAsciiSaveDlg.h"
#include "app/dialogs/CAutoBlankDlg.h"
#include "app/dialogs/CDividDlg.h"
#include "app/dialogs/CFileInfoDlg.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CSliderBar.h"
#include "app/frame/CSliderCtrl2.h"
#include "app/view/CPexamonViewCanvas.h"
#include "app/document/CPexamonDoc.h"
#include "app/CommandIds.h"
#include "support/CommandOutput.h"
#include "support/LiveSinkSuite.h"
#include "support/MessageCapture.h"
#include "support/PicturePixels.h"
#include "support/SoundClients.h"
#include "support/WaveFiles.h"
#include "support/WhenShown.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;
using testsupport::WhenShown;

namespace {

const char kOverwrite[] = "ファイルはすでに存在しています。\n上書きしますか？";
const char kCannotOverwrite[] = "コピー元のファイルに上書きすることはできません。";

CPexamonDoc& Doc()
{
    return *CPexamonApp::m_pDoc;
}

CPexamonView& View()
{
    return *CPexamonApp::m_pView;
}

void Menu(char menu, char item)
{
    apptest::ChooseFromMenu(menu, item);
}

// A real arrow key (with the modifiers held) held until the view has handled it.
void HoldKey(int key, const std::function<bool()>& handled, int modifiers = wxMOD_NONE)
{
    View().GetCanvas()->SetFocus();
    wxUIActionSimulator sim;
    const wxRect r = View().GetCanvas()->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    Pump(100);
    sim.KeyDown(key, modifiers);
    EXPECT_TRUE(PumpUntil(handled, 3000));
    sim.KeyUp(key, modifiers);
    Pump(100);
}

std::string Soxi(const std::string& option, const std::string& file)
{
    std::string out = testsupport::CommandOutput("soxi " + option + " '" + file + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

void ExpectFileFormat(const std::string& file)
{
    EXPECT_EQ(Soxi("-r", file), "44100") << file;
    EXPECT_EQ(Soxi("-b", file), "16") << file;
    EXPECT_EQ(Soxi("-c", file), "2") << file;
}

// The range copy into the file the dialog gives back.
void CopyShownRangeTo(const std::string& target)
{
    auto previous = platform::SetFileDialogPresenter(
        [&](const platform::FileDialogRequest&) { return std::optional<std::string>(target); });
    Menu('f', 'c');
    platform::SetFileDialogPresenter(previous);
}

// The five texts of the file information as the dialog shows them.
std::vector<std::string> FileInformation()
{
    std::vector<std::string> texts;
    WhenShown<CFileInfoDlg> info([&](CFileInfoDlg& d) {
        for (const char* name : {"IDC_INFO_RATE", "IDC_INFO_CHANNELS", "IDC_INFO_BITS", "IDC_INFO_TIME", "IDC_INFO_SIZE"})
            texts.push_back(XRCCTRL(d, name, wxStaticText)->GetLabel().utf8_string());
        d.EndModal(wxID_OK);
    });
    Menu('f', 'i');
    EXPECT_EQ(info.shown, 1);
    return texts;
}

// A marker file with the same markers on both channels.
void WriteMarkerFile(const std::string& path, const int64_t (&frames)[2])
{
    constexpr int kSlots = 100;
    int32_t counts[2] = {2, 2};
    int64_t positions[2][kSlots] = {};
    int32_t inUse[2][kSlots] = {};
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < 2; i++) {
            positions[c][i] = frames[i];
            inUse[c][i] = 1;
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(counts), sizeof counts);
    out.write(reinterpret_cast<const char*>(positions), sizeof positions);
    out.write(reinterpret_cast<const char*>(inUse), sizeof inUse);
}

int64_t SliderMax()
{
    const CSliderCtrl2* slider = App().MainFrame()->m_wndSliderBar->m_wndSlider;
    return static_cast<int64_t>(slider->m_nScaledMax) * slider->m_nScale;
}

class FileAfterSound : public testsupport::LiveSinkSuite<> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server->Ready());
        auto& p = apptest::LiveSoundSettings(session.Dir().File("temp.wav"));
        // The telephone preset: 11025 Hz, 8 bits, one channel.
        p.WriteInt("Parameter", "RecParamDef", 0);
    }
    int Sox(const std::string& args) { return std::system(("sox -D -q " + args).c_str()); }

    apptest::Session session;
};

} // namespace

TEST_F(FileAfterSound, WhileAndAfterMonitoringTheFileJobsWorkOnTheOpenFileInItsOwnFormat)
{
    // Tone 1 s, silence 2 s, tone 1 s, silence 2 s at 44.1 kHz, 16 bits, two channels, with two
    // markers on each channel; the recording file of an earlier take lies in the telephone format,
    // which the monitoring captures in.
    const std::string tone = session.Dir().File("tone.wav"), quiet = session.Dir().File("quiet.wav");
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + tone + " synth 1 sine 440 vol 0.5"), 0);
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + quiet + " trim 0 2"), 0);
    ASSERT_EQ(Sox("-n -r 11025 -c 1 -b 8 " + session.Dir().File("temp.wav") + " synth 1 sine 300"), 0);
    const int64_t marks[] = {66150, 154350};
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    const MarkerTableRecord& table = View().m_graph.MarkerTable;

    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "after monitoring" : "while monitoring");
        const std::string name = stopFirst ? "Documents/after" : "Documents/while";
        const std::string file = session.Dir().File(name + ".wav");
        ASSERT_EQ(Sox(tone + " " + quiet + " " + tone + " " + quiet + " " + file), 0);
        const auto original = testsupport::ReadBytes(file);
        WriteMarkerFile(session.Dir().File(name + ".mkf"), marks);
        ASSERT_TRUE(App().OpenDocumentFile(file));
        Pump(200);
        ASSERT_EQ(Doc().m_CurrentPath, file);
        ASSERT_EQ(table.Count[0], 2);
        Menu('s', 'm');
        ASSERT_EQ(Doc().m_Wave.m_Monitoring, 1) << "the monitor item of the sound menu";
        ASSERT_TRUE(PumpUntil([] { return Doc().m_Wave.m_CapturedBytes > 0; }, 5000));
        Pump(500);
        if (stopFirst) {
            Menu('s', 's');
            ASSERT_EQ(Doc().m_Wave.m_Monitoring, 0) << "the stop item";
            Pump(300);
            // The picture is the file's again: its samples in its format, its window of 4096 frames.
            View().GetCanvas()->Refresh();
            Pump(300);
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            const WAVEFORMATEX& shown = View().m_graph.DataFormat;
            EXPECT_EQ(shown.nSamplesPerSec, 44100u);
            EXPECT_EQ(shown.wBitsPerSample, 16);
            EXPECT_EQ(shown.nChannels, 2);
            EXPECT_EQ(Doc().m_Wave.m_WindowBytes, 4096 * 4);
        }

        EXPECT_EQ(FileInformation(), (std::vector<std::string>{"44100 Hz", "ｽﾃﾚｵ", "16 Bit", "6 sec", "  1.0 MBytes"}));

        std::string base;
        WhenShown<CDividDlg> split([&](CDividDlg& d) {
            base = d.m_strBaseName;
            d.EndModal(wxID_OK);
        });
        Menu('f', 'd');
        ASSERT_EQ(split.shown, 1);
        const int64_t pieceFrames[] = {marks[0], marks[1] - marks[0], 6 * 44100 - marks[1]};
        for (int j = 0; j < 3; j++) {
            const std::string piece = SplitPieceName(base, j);
            ASSERT_TRUE(std::filesystem::exists(piece)) << piece;
            ExpectFileFormat(piece);
            EXPECT_EQ(Soxi("-s", piece), std::to_string(pieceFrames[j])) << piece;
            std::filesystem::remove(piece);
        }

        if (stopFirst) {
            // The copy onto the open file is refused; a copy elsewhere holds the file's own samples.
            messages.messages.clear();
            messages.answers = {platform::IDYES};
            CopyShownRangeTo(file);
            EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kOverwrite, kCannotOverwrite}));
            const std::string copy = session.Dir().File("Documents/copy.wav");
            CopyShownRangeTo(copy);
            ASSERT_TRUE(std::filesystem::exists(copy));
            ExpectFileFormat(copy);
            const auto copied = testsupport::ReadBytes(copy);
            ASSERT_GT(copied.size(), 46u);
            const int64_t from = Doc().m_Wave.m_DataOffset + Doc().m_Wave.m_Position;
            ASSERT_LE(from + static_cast<int64_t>(copied.size()) - 46, static_cast<int64_t>(original.size()));
            EXPECT_TRUE(std::equal(copied.begin() + 46, copied.end(), original.begin() + from)) << "the open file's samples";
        }

        // The blanks at 1 s + 1 s and 4 s + 1 s, counted in the file's own frames, take the
        // markers' place, in the table and in the marker file.
        WhenShown<CAutoBlankDlg> blank([](CAutoBlankDlg& d) { d.EndModal(wxID_OK); });
        Menu('f', 'b');
        ASSERT_EQ(blank.shown, 1);
        for (int c = 0; c < 2; c++) {
            ASSERT_EQ(table.Count[c], 2) << "channel " << c;
            EXPECT_NEAR(static_cast<double>(table.Position[c][0]), 2 * 44100.0, 8);
            EXPECT_NEAR(static_cast<double>(table.Position[c][1]), 5 * 44100.0, 8);
        }
        const auto stored = testsupport::ReadBytes(session.Dir().File(name + ".mkf"));
        ASSERT_GE(stored.size(), 8u + 2 * 100 * 8);
        int64_t firstStored = 0;
        std::memcpy(&firstStored, stored.data() + 8, sizeof firstStored);
        EXPECT_EQ(firstStored, table.Position[0][0]) << "the marker file holds the blanks found";

        if (!stopFirst) {
            Menu('s', 's');
            ASSERT_EQ(Doc().m_Wave.m_Monitoring, 0);
            Pump(300);
        }
        EXPECT_EQ(testsupport::ReadBytes(file), original) << "the open file is never written";
    }
}

TEST_F(FileAfterSound, TheRangeCopyHoldsWhatTheDisplayShows)
{
    const std::string file = session.Dir().File("Documents/take.wav");
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + file + " synth 3 sine 440 vol 0.5"), 0);
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start(file));
    const std::string copy = session.Dir().File("copy.wav");
    auto copiedFrames = [&] {
        std::filesystem::remove(copy);
        CopyShownRangeTo(copy);
        return static_cast<int64_t>((std::filesystem::file_size(copy) - 46) / 4);
    };
    const int64_t windowFrames = Doc().m_Wave.m_WindowBytes / 4;
    ASSERT_EQ(windowFrames, 4096);

    // The waveform, zoomed in by a step of the Up key.
    Menu('v', 'w');
    ASSERT_EQ(View().DisplayMode, 0);
    HoldKey(WXK_UP, [] { return View().m_graph.WaveFitFlg == 0; });
    CDraw3DWave& g = View().m_graph;
    const auto zoomed = [&](int64_t frames) {
        return static_cast<int64_t>(std::trunc((frames - 1) * g.WaveRange / g.MaxRange + 0.5));
    };
    const int64_t shown = zoomed(windowFrames);
    ASSERT_LT(shown, windowFrames - 1);
    EXPECT_EQ(copiedFrames(), shown);

    // The spectrum shows the whole window, whatever the waveform's zoom.
    Menu('v', 'f');
    ASSERT_EQ(View().DisplayMode, 1);
    EXPECT_EQ(copiedFrames(), windowFrames);

    // A file of half the rate: a window of the same time holds half the frames.
    const std::string half = session.Dir().File("Documents/half.wav");
    ASSERT_EQ(Sox("-n -r 22050 -c 2 -b 16 " + half + " synth 3 sine 440 vol 0.5"), 0);
    ASSERT_TRUE(App().OpenDocumentFile(half));
    Menu('v', 'w');
    ASSERT_EQ(Doc().m_Wave.m_WindowBytes / 4, 2048);
    EXPECT_EQ(copiedFrames(), zoomed(2048));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(FileAfterSound, TheThreeDimensionalPictureCoversTheRangeThatIsCopied)
{
    // Silence, then a 1 kHz tone in the last 50 ms, shorter than a window: the end of the file.
    const std::string quiet = session.Dir().File("quiet.wav"), tone = session.Dir().File("tone.wav");
    const std::string file = session.Dir().File("Documents/end.wav");
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + quiet + " trim 0 12"), 0);
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + tone + " synth 0.05 sine 1000 vol 0.5"), 0);
    ASSERT_EQ(Sox(quiet + " " + tone + " " + file), 0);
    const auto original = testsupport::ReadBytes(file);
    // Time across: the lines are drawn from the first to the last.
    platform::Profile::Instance().WriteInt("Param", "3DDirection", 0);
    ASSERT_TRUE(session.Start(file));
    Menu('v', '3');
    ASSERT_EQ(View().DisplayMode, 3);
    // Forward to the end: the picture moves back until its last line fits.
    for (int i = 0; i < 10; i++)
        Menu('s', 'f');
    CWaveWnd& w = Doc().m_Wave;
    const int64_t span = w.m_ShownRange;
    ASSERT_EQ(w.m_Position + span, w.m_DataLength) << "the picture ends at the file's end";

    const std::string copy = session.Dir().File("copy.wav");
    CopyShownRangeTo(copy);
    const auto copied = testsupport::ReadBytes(copy);
    ASSERT_EQ(static_cast<int64_t>(copied.size()), 46 + span);
    EXPECT_TRUE(std::equal(copied.begin() + 46, copied.end(), original.end() - span));

    // The last line drawn is the window at the copy's end, with the tone in it.
    CDraw3DWave& g = View().m_graph;
    const float* spectrum = g.ChannelBuf1;
    const int peak = static_cast<int>(std::max_element(spectrum + 1, spectrum + g.BinCount) - spectrum);
    EXPECT_NEAR(peak * 44100.0 / (2.0 * g.BinCount), 1000.0, 30.0) << "the tone of the file's end is on screen";
}

TEST_F(FileAfterSound, AFileCutShortCountsOnlyTheSoundItHolds)
{
    // Ten seconds declared: a header alone, and one second of them.
    const std::string full = session.Dir().File("full.wav");
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + full + " synth 10 sine 440 vol 0.5"), 0);
    const auto bytes = testsupport::ReadBytes(full);
    struct Case {
        const char* name;
        size_t keep;
        std::vector<std::string> info;
        int64_t length;
    };
    const Case cases[] = {
        {"header.wav", 44, {"44100 Hz", "ｽﾃﾚｵ", "16 Bit", "0 sec", "0 Bytes"}, 0},
        {"cut.wav", 44 + 176400 + 3, {"44100 Hz", "ｽﾃﾚｵ", "16 Bit", "1 sec", "172.3 KBytes"}, 176400},
    };
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = session.Dir().File(std::string("Documents/") + c.name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(c.keep));
        ASSERT_TRUE(App().OpenDocumentFile(path));
        Pump(200);
        EXPECT_EQ(Doc().m_Wave.m_DataLength, c.length);
        EXPECT_EQ(SliderMax(), c.length);
        EXPECT_EQ(FileInformation(), c.info);
    }
    EXPECT_TRUE(messages.messages.empty()) << "the files open as before, without a word";
}

TEST_F(FileAfterSound, AMonoBlockBeforeAStereoFileLeavesNoTraceInItsSpectrum)
{
    // Channel 1 a 440 Hz tone, channel 2 a 1000 Hz tone; before it, a mono file or monitoring in
    // the telephone preset's one channel.
    const std::string stereo = session.Dir().File("Documents/stereo.wav");
    const std::string mono = session.Dir().File("Documents/mono.wav");
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + stereo + " synth 1 sine 440 sine 1000 vol 0.5"), 0);
    ASSERT_EQ(Sox("-n -r 44100 -c 1 -b 16 " + mono + " synth 1 sine 300 vol 0.5"), 0);
    testsupport::MessageCapture messages;
    for (const bool monitorFirst : {false, true}) {
        SCOPED_TRACE(monitorFirst ? "after monitoring in mono" : "after a mono file");
        apptest::Session run;
        auto& p = apptest::LiveSoundSettings(run.Dir().File("temp.wav"));
        p.WriteInt("Parameter", "RecParamDef", 0);
        ASSERT_TRUE(run.Start(monitorFirst ? stereo : mono));
        ASSERT_EQ(View().DisplayMode, 1) << "the spectrum display";
        if (monitorFirst) {
            Menu('s', 'm');
            ASSERT_TRUE(PumpUntil([] { return Doc().m_Wave.m_CapturedBytes > 0; }, 5000));
            Pump(500);
            Menu('s', 's');
            ASSERT_EQ(Doc().m_Wave.m_Monitoring, 0);
        } else {
            ASSERT_TRUE(App().OpenDocumentFile(stereo));
        }
        // Until the stereo file's block has been drawn.
        ASSERT_TRUE(PumpUntil(
            [] {
                std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
                const WAVEFORMATEX& f = View().m_graph.DataFormat;
                return f.nChannels == 2 && f.nSamplesPerSec == 44100 && f.wBitsPerSample == 16;
            },
            5000));

        std::string csv;
        WhenShown<CAsciiSaveDlg> exportDlg([&](CAsciiSaveDlg& d) {
            csv = d.m_strFileName;
            d.m_nFreqMin = 200;
            d.m_nFreqMax = 3000;
            d.EndModal(wxID_OK);
        });
        Menu('f', 't');
        ASSERT_EQ(exportDlg.shown, 1);
        std::ifstream in(csv, std::ios::binary);
        // Frequency, level 1, level 2, hold 1, hold 2: each channel peaks at its own tone, and the
        // hold has taken the block.
        double peakHz[2] = {}, peak[2] = {-1e9, -1e9}, holdAtPeak[2] = {};
        int rows = 0;
        for (std::string row; std::getline(in, row); rows++) {
            double v[5];
            ASSERT_EQ(std::sscanf(row.c_str(), "%lf,%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3], &v[4]), 5) << row;
            for (int c = 0; c < 2; c++)
                if (v[1 + c] > peak[c]) {
                    peak[c] = v[1 + c];
                    peakHz[c] = v[0];
                    holdAtPeak[c] = v[3 + c];
                }
        }
        ASSERT_GT(rows, 50);
        const double tones[] = {440, 1000};
        for (int c = 0; c < 2; c++) {
            EXPECT_NEAR(peakHz[c], tones[c], 15) << "channel " << c + 1;
            EXPECT_GE(holdAtPeak[c], peak[c] - 0.01) << "channel " << c + 1;
            EXPECT_GT(peak[c], -20.0) << "channel " << c + 1 << " in dB of full scale";
        }
        run.Stop();
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(FileAfterSound, AZoomedDisplayCopiesAndLoopsTheSoundItDraws)
{
    // 50 ms of silence, then a tone: the zoomed waveform draws the newest part of its window, the
    // zoomed wavelet rows its oldest.
    const std::string quiet = session.Dir().File("quiet.wav"), tone = session.Dir().File("tone.wav");
    const std::string file = session.Dir().File("Documents/late.wav");
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + quiet + " trim 0 0.05"), 0);
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + tone + " synth 1 sine 440 vol 0.5"), 0);
    ASSERT_EQ(Sox(quiet + " " + tone + " " + file), 0);
    const auto original = testsupport::ReadBytes(file);
    constexpr int64_t kHeader = 44, kSilentFrames = 2205;
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start(file));
    App().MainFrame()->SetSize(40, 40, 1100, 640);
    Pump(200);
    CWaveWnd& w = Doc().m_Wave;
    CDraw3DWave& g = View().m_graph;
    struct Case {
        char item;
        int mode;
        bool tone;
    };
    const Case cases[] = {{'w', 0, true}, {'l', 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Menu('v', c.item);
        ASSERT_EQ(View().DisplayMode, c.mode);
        // Out to the whole window, then in by five Ctrl+Up.
        while (g.WaveRange < g.MaxRange) {
            const double before = g.WaveRange;
            HoldKey(WXK_DOWN, [&] { return g.WaveRange > before; }, wxMOD_CONTROL | wxMOD_SHIFT);
        }
        for (int i = 0; i < 5; i++) {
            const double before = g.WaveRange;
            HoldKey(WXK_UP, [&] { return g.WaveRange < before; }, wxMOD_CONTROL);
        }
        // The frames drawn, from the picture's own mapping: the samples between the pane's edges.
        int64_t first, last;
        {
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            ASSERT_GT(g.XScale[0], 0.0);
            const double left = (g.PaneLeft[0] - g.XOffset[0]) / g.XScale[0];
            const double right = (g.PaneRight[0] - g.XOffset[0]) / g.XScale[0];
            first = g.BlockPosition / 4 + static_cast<int64_t>(std::ceil(left - 1e-6));
            last = g.BlockPosition / 4 + static_cast<int64_t>(std::floor(right + 1e-6));
        }
        ASSERT_LT(last - first, 1000) << "a zoomed picture";
        EXPECT_EQ(first < kSilentFrames, !c.tone);
        EXPECT_EQ(last >= kSilentFrames, c.tone);

        const std::string copy = session.Dir().File("copy.wav");
        std::filesystem::remove(copy);
        CopyShownRangeTo(copy);
        const auto copied = testsupport::ReadBytes(copy);
        ASSERT_EQ(static_cast<int64_t>(copied.size()), 46 + (last - first + 1) * 4);
        EXPECT_TRUE(std::equal(copied.begin() + 46, copied.end(), original.begin() + kHeader + first * 4))
            << "the copy holds the frames drawn";

        // Loop play of a range shorter than a buffer, by its button: every buffer starts with the range.
        ASSERT_TRUE(testsupport::XClicks({apptest::ToolCentre(App().MainFrame()->m_wndToolBar, ID_LOOP_PLAY)}));
        ASSERT_TRUE(PumpUntil([&] { return w.m_Looping == 1; }, 3000));
        ASSERT_LT(w.m_ShownRange, w.m_BufferBytes);
        for (int i = 0; i < w.m_BufferCount; i++)
            EXPECT_TRUE(std::equal(copied.begin() + 46, copied.end(), w.m_Headers[i]->data)) << "buffer " << i;
        Menu('s', 's');
        ASSERT_EQ(w.m_Looping, 0);
        Pump(200);
    }
    EXPECT_TRUE(messages.messages.empty());
}

namespace {

// The rows of the window picture that the first channel's trace reaches: a flat line is one or two.
int TraceRows()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    const testsupport::PicturePixels pixels(View().m_Picture.Surface());
    const uint32_t trace = testsupport::Rgb(View().m_graph.SpecColor0);
    int rows = 0;
    for (int y = 0; y < pixels.height; y++)
        for (int x = 0; x < pixels.width; x++)
            if (pixels.At(x, y) == trace) {
                rows++;
                break;
            }
    return rows;
}

int TraceRowsRepainted()
{
    View().GetCanvas()->Refresh();
    Pump(300);
    return TraceRows();
}

} // namespace

TEST_F(FileAfterSound, AZoomedRecordingStoppedShowsCopiesAndLoopsItsNewestSound)
{
    // A tone in the sink from before the recording to after it: every part of the take holds it.
    const std::string sine = session.Dir().File("sine.wav");
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + sine + " synth 60 sine 700 vol 0.5"), 0);
    testsupport::ChildProcesses children;
    ASSERT_TRUE(children.Spawn({"paplay", "--device=live", "--latency-msec=100", sine}));
    ASSERT_TRUE(PumpUntil([] { return server->SinkHasInput("live"); }, 10000));
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    App().MainFrame()->SetSize(40, 40, 1000, 640);
    Menu('v', 'w');
    ASSERT_EQ(View().DisplayMode, 0);
    CDraw3DWave& g = View().m_graph;
    for (int i = 0; i < 5; i++) {
        const double before = g.WaveRange;
        HoldKey(WXK_UP, [&] { return g.WaveRange < before; }, wxMOD_CONTROL);
    }
    CWaveWnd& w = Doc().m_Wave;
    Menu('s', 'r');
    ASSERT_EQ(w.m_Recording, 1) << "the record item";
    ASSERT_TRUE(PumpUntil([&] { return w.m_RecordedBytes >= 2 * w.m_WaveFormat.nAvgBytesPerSec; }, 20000));
    ASSERT_GT(w.m_ShownOffset, 0) << "the zoomed waveform draws the newest part of its window";
    messages.answers = {platform::IDNO};
    Menu('s', 's');
    ASSERT_EQ(w.m_Recording, 0) << "the stop item";
    ASSERT_EQ(Doc().m_CurrentPath, session.Dir().File("temp.wav"));
    const auto take = testsupport::ReadBytes(Doc().m_CurrentPath);
    messages.messages.clear();

    EXPECT_GT(TraceRowsRepainted(), 20) << "the tone is drawn, not a flat line";
    // The picture ends at the take's end.
    EXPECT_EQ(w.ShownStart() + w.m_ShownRange, w.m_DataLength);

    const std::string copy = session.Dir().File("copy.wav");
    CopyShownRangeTo(copy);
    const auto copied = testsupport::ReadBytes(copy);
    ASSERT_GT(copied.size(), 46u) << "the copy holds samples";
    ASSERT_EQ(static_cast<int64_t>(copied.size()), 46 + w.m_ShownRange);
    EXPECT_TRUE(std::equal(copied.begin() + 46, copied.end(), take.end() - w.m_ShownRange)) << "the take's newest samples";
    // Eight-bit samples around 128: the tone, not silence.
    const auto [low, high] = std::minmax_element(copied.begin() + 46, copied.end());
    EXPECT_GT(*high - *low, 40);

    // Loop play repeats that range: each buffer starts with it, and the position stays.
    const int64_t position = w.m_Position;
    ASSERT_TRUE(testsupport::XClicks({apptest::ToolCentre(App().MainFrame()->m_wndToolBar, ID_LOOP_PLAY)}));
    ASSERT_TRUE(PumpUntil([&] { return w.m_Looping == 1; }, 3000));
    const size_t head = std::min<size_t>(copied.size() - 46, static_cast<size_t>(w.m_BufferBytes));
    for (int i = 0; i < w.m_BufferCount; i++)
        EXPECT_TRUE(std::equal(copied.begin() + 46, copied.begin() + 46 + static_cast<std::ptrdiff_t>(head), w.m_Headers[i]->data))
            << "buffer " << i;
    Pump(500);
    EXPECT_EQ(w.m_Looping, 1) << "the loop sounds on";
    EXPECT_EQ(w.m_Position, position);
    Menu('s', 's');
    ASSERT_EQ(w.m_Looping, 0);

    // Saved under a new name, the take is drawn at once.
    const std::string saved = session.Dir().File("Documents/take.wav");
    auto previous = platform::SetFileDialogPresenter(
        [&](const platform::FileDialogRequest&) { return std::optional<std::string>(saved); });
    Menu('f', 'a');
    platform::SetFileDialogPresenter(previous);
    ASSERT_EQ(Doc().m_CurrentPath, saved) << "the save as item";
    Pump(300);
    EXPECT_GT(TraceRows(), 20) << "the saved take is drawn without another paint";
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front().text;
}

TEST_F(FileAfterSound, EveryStopLeavesARangeThatCopiesTheFilesSound)
{
    // Each way sound stops, on a zoomed waveform: the range the picture leaves lies in the data,
    // and the copy holds the file's own bytes from there.
    struct Case {
        const char* name;
        double seconds;  // of the file played; 0 records a short take in its place
        char then;       // the menu item given once the data's end is read: pause, stop, or none
        bool drawn;      // the file fills the window, whose picture then holds the tone
    };
    const Case cases[] = {
        {"a play that ends by itself", 1.0, 0, true},
        {"a play of a file shorter than the window, ended by itself", 0.05, 0, false},
        {"a pause at the end", 1.0, 'u', true},
        {"a stop at the end", 1.0, 's', true},
        {"a short recording stopped", 0, 's', false},
    };
    const std::string sine = session.Dir().File("sine.wav");
    ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + sine + " synth 60 sine 700 vol 0.5"), 0);
    testsupport::ChildProcesses children;
    ASSERT_TRUE(children.Spawn({"paplay", "--device=live", "--latency-msec=100", sine}));
    ASSERT_TRUE(PumpUntil([] { return server->SinkHasInput("live"); }, 10000));
    testsupport::MessageCapture messages;
    messages.answers = {platform::IDNO};
    ASSERT_TRUE(session.Start());
    App().MainFrame()->SetSize(40, 40, 1000, 640);
    Menu('v', 'w');
    CDraw3DWave& g = View().m_graph;
    for (int i = 0; i < 5; i++) {
        const double before = g.WaveRange;
        HoldKey(WXK_UP, [&] { return g.WaveRange < before; }, wxMOD_CONTROL);
    }
    CWaveWnd& w = Doc().m_Wave;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.seconds > 0) {
            const std::string file = session.Dir().File("tone" + std::to_string(n++) + ".wav");
            ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + file + " synth " + std::to_string(c.seconds) + " sine 500 vol 0.5"), 0);
            ASSERT_TRUE(App().OpenDocumentFile(file));
            Pump(200);
            Menu('s', 'p');
            // A file this short may have played out by the time the menu has closed: the play
            // has then read the whole of it.
            ASSERT_TRUE(w.m_Playing == 1 || w.m_ReadPosition == w.m_DataLength) << "the play item";
            ASSERT_TRUE(PumpUntil([&] { return !w.m_Playing || w.m_EndCounter > 0; }, 10000));
            if (c.then && w.m_Playing)
                Menu('s', c.then);
            ASSERT_TRUE(PumpUntil([&] { return !w.m_Playing; }, 10000));
            // A paused play keeps its file until it is stopped.
            if (w.m_PlayPressed)
                Menu('s', 's');
        } else {
            Menu('s', 'r');
            ASSERT_EQ(w.m_Recording, 1) << "the record item";
            ASSERT_TRUE(PumpUntil([&] { return w.m_RecordedBytes > 0; }, 10000));
            Menu('s', c.then);
            ASSERT_EQ(w.m_Recording, 0) << "the stop item";
            messages.messages.clear();
        }
        if (c.drawn)
            EXPECT_GT(TraceRowsRepainted(), 20) << "the tone is drawn, not a flat line";
        else
            TraceRowsRepainted();
        const auto file = testsupport::ReadBytes(Doc().m_CurrentPath);
        const int64_t start = w.ShownStart();
        ASSERT_GT(w.m_DataLength, 0);
        ASSERT_LT(start, w.m_DataLength) << "the range starts in the data";
        const std::string copy = session.Dir().File("copy" + std::to_string(n++) + ".wav");
        CopyShownRangeTo(copy);
        const auto copied = testsupport::ReadBytes(copy);
        ASSERT_GT(copied.size(), 46u) << "the copy holds samples";
        const int64_t from = w.m_DataOffset + start;
        ASSERT_LE(from + static_cast<int64_t>(copied.size()) - 46, static_cast<int64_t>(file.size()));
        EXPECT_TRUE(std::equal(copied.begin() + 46, copied.end(), file.begin() + from)) << "the file's bytes at the range";
        // Pause is a mode of its own that outlasts the stop: given again, it ends.
        if (w.m_Paused)
            Menu('s', 'u');
        ASSERT_EQ(w.m_Paused, 0);
    }
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front().text;
}
