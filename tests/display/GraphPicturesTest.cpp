// Whole pictures of synthetic signals, drawn the way a live block is (analysis, then painting into
// the window picture) with the real graph font, and written as PNG into the build folder
// (pictures/) for a person to look at. The checks here are coarse: the pictures exist, carry the
// curve colours where the signal is, and stay inside their panes.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Pcm16.h"
#include "support/PicturePixels.h"
#include "support/SharedGraphSuite.h"

#include "display/CDraw3DWave.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/DrawLog.h"
#include "platform/gdi/CPrinterDC.h"
#include "platform/gdi/CWindowPicture.h"
#include "platform/profile/Profile.h"
#include "appbase/CPexamonAppBase.h"
#include "sound/Levels.h"

namespace {

// Feeds synthetic 16-bit stereo blocks through analysis and painting, writes each result as a PNG
// and then counts pixels of the expected colours inside the panes. The fixture points the shared
// graph at its own window picture and puts the display settings back to known values before each
// test. Most pictures go through Render; the history displays need a run of overlapping windows
// and go through RenderHistory, and the printed page paints to a printer device instead. The label
// test also records the drawing operations and measures the text boxes.
constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 1600;
constexpr int kHeight = 800;

using testsupport::Pcm16;

// Sample i of a sine at 44100 frames a second; phase is in radians.
double Sine(double hz, double amplitude, int i, double phase = 0)
{
    return amplitude * std::sin(2 * kPi * hz * i / 44100.0 + phase);
}

class GraphPictures : public testsupport::SharedGraphSuite {
protected:
    // This hides the base class's function of the same name, and the test framework calls only
    // this one, so the shared graph has to be set up from here.
    static void SetUpTestSuite()
    {
        SharedGraphSuite::SetUpTestSuite();
        std::filesystem::create_directories(Folder());
    }
    static std::string Folder() { return std::string(PEXAMON_BINARY_DIR) + "/pictures"; }

    // Also called by hand between the pictures of one test, so it must be repeatable. It covers
    // only the fields listed; others, such as SecFlg, keep what the last test or picture gave
    // them.
    void SetUp() override
    {
        g = graph;
        DbReference = 100.0;   // full scale at 0 dB
        g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
        g->ChannelMode = 0;
        g->YDSP2 = 1;
        g->AutoFlag = 0;
        g->FFT16Max = 0;
        g->FFT16Min = -100;
        g->WaveAutoScaleFlg = 0;
        g->HoldFlag = 1;
        g->HoldAllFlag = 1;
        g->WinFunc = 0;
        g->Zero = 0;
        g->FreqLeftMin = g->FreqRightMin = 1;
        g->FreqLeftMax = g->FreqRightMax = 22050;
        g->bPeakFindFlg = 0;
        g->CursorState = 0;
        g->ResetPeakHold();
        g->AverageRestart[0] = g->AverageRestart[1] = 1;
        // The maximum starts far below the minimum, a range that holds no value, so nothing from
        // an earlier picture widens this one.
        g->ShownMax = g->RunMax = -1e20;
        g->ShownMin = g->RunMin = 1e20;
        picture.Resize(kWidth, kHeight, 0);
        g->WindowDC = picture.GetDC();
        // With no device in the request, painting goes to WindowDC; the print test sets this field
        // to draw on its page.
        g->DrawRequest.dc = nullptr;
        g->DrawRequest.client = GraphRectangle{0, kWidth, 0, kHeight};
        g->SetGraphRect(0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        // The graph outlives this fixture but the picture does not, so the pointer into it must
        // not be left behind.
        g->WindowDC = nullptr;
        // DbReference is a global, and tests outside this fixture would otherwise see the 100 set
        // above.
        DbReference = 1.0;
    }
    // Analyses the block (several times, so that hold curves have something to hold) and renders it.
    void Render(const std::vector<std::vector<uint8_t>>& blocks, const std::string& name)
    {
        // Each block is painted before the next is analysed, as in live use; the PNG shows the
        // state after the last one. A failed ASSERT leaves this function without writing the file,
        // but the calling test continues.
        for (const auto& b : blocks) {
            ASSERT_EQ(g->Analyze(b.data(), static_cast<int>(b.size())), 1);
            g->Analysed = 1;
            ASSERT_EQ(g->PaintBlock(), 1);
        }
        const std::string path = Folder() + "/" + name + ".png";
        ASSERT_EQ(cairo_surface_write_to_png(picture.Surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    }
    // Pixels of a colour inside pane p.
    int CountInPane(int p, COLORREF colour)
    {
        // Borders are left out, and only exact matches count: a pixel blended with its background
        // is not ink here.
        int n = 0;
        for (int y = g->PaneTop[p] + 1; y < g->PaneBottom[p]; ++y)
            for (int x = g->PaneLeft[p] + 1; x < g->PaneRight[p]; ++x)
                n += picture.GetDC()->GetPixel(x, y) == colour;
        return n;
    }

    CDraw3DWave* g = nullptr;
    CWindowPicture picture;
};

} // namespace

namespace {

using Blocks = std::vector<std::vector<uint8_t>>;

// Least ink of one of the graph's colours inside one pane.
struct Ink {
    int pane;
    // A pointer to member, not a colour, so the value is read from the graph when the check runs,
    // after the picture is drawn.
    COLORREF CDraw3DWave::*colour;
    int atLeast;
};

// One picture of the waveform or spectrum display: the display's choices, what else the picture
// shows, the blocks analysed into it, and the ink that must stand where the signal is.
struct Picture {
    const char* name;
    int mode, axis, bands, overlay, twoChannels;
    // Runs after the five choices above are set and may override them or anything from SetUp; null
    // when there is nothing to add.
    std::function<void(CDraw3DWave&)> more;
    std::function<Blocks()> blocks;
    std::vector<Ink> ink;
    // Runs after the ink has been counted, for what only the finished layout can tell; may be
    // null.
    std::function<void(const CDraw3DWave&)> layout;
};

} // namespace

TEST_F(GraphPictures, WaveformsAndSpectraCarryTheirColoursWhereTheSignalIs)
{
    auto tones = [](int i) { return Sine(440, 50, i) + Sine(3000, 10, i); };
    const Picture pictures[] = {
        {"sine_waveform_stereo", 0, 1, 0, 0, 0, [](CDraw3DWave& g) { g.SecFlg = 0; },
         [] { return Blocks{Pcm16(4096, [](int i) { return Sine(440, 80, i); }, [](int i) { return Sine(880, 40, i, 1); })}; },
         {{0, &CDraw3DWave::SpecColor0, 1000}, {1, &CDraw3DWave::SpecColor0, 1000}},
         [](const CDraw3DWave& g) { EXPECT_EQ(g.TwoPanes, 1); }},
        {"two_tones_spectrum_log", 1, 1, 0, 0, 0,
         [](CDraw3DWave& g) {
             g.bPeakFindFlg = 1;
             g.nNoOfPeak = 4;
         },
         [&] {
             // The fixed seed gives the same noise on each run with the same library. The
             // generator carries on from the first block into the second, so the two blocks differ
             // and the hold curves have something to hold.
             std::mt19937 rng(1);
             std::normal_distribution<double> n(0, 0.05);
             auto quiet = [&](int i) { return Sine(1000, 30, i) + n(rng); };
             return Blocks{Pcm16(8192, tones, quiet), Pcm16(8192, tones, quiet)};
         },
         {{0, &CDraw3DWave::SpecColor0, 500}, {1, &CDraw3DWave::SpecColor1, 500}, {0, &CDraw3DWave::PeakColor, 100}}, nullptr},
        {"noise_twelfth_octave_stereo", 1, 1, 3, 0, 0, nullptr,
         [] {
             std::mt19937 rng(2);
             std::normal_distribution<double> n(0, 10);
             double pink = 0;
             auto white = [&](int) { return n(rng); };
             // Each value keeps 0.98 of the last and adds half a fresh one, which tilts the energy
             // towards low frequencies; the spread settles near 5 / sqrt(1 - 0.98 * 0.98), about
             // 25. The sum lives outside the lambda, so it runs on through all three blocks.
             auto brown = [&](int) { pink = 0.98 * pink + n(rng) * 0.5; return pink; };
             return Blocks{Pcm16(16384, white, brown), Pcm16(16384, white, brown), Pcm16(16384, white, brown)};
         },
         {{0, &CDraw3DWave::SpecColor0, 500}}, [](const CDraw3DWave& g) { EXPECT_GT(g.BandRows.count[0], 100); }},
        {"two_tones_third_octave_overlay", 1, 3, 2, 1, 0, nullptr,
         [&] { return Blocks{Pcm16(8192, tones, [](int i) { return Sine(220, 30, i) + Sine(6000, 20, i); })}; },
         {{0, &CDraw3DWave::SpecColor0, 200}, {0, &CDraw3DWave::SpecColor1, 200}},
         [](const CDraw3DWave& g) { EXPECT_EQ(g.TwoPanes, 0); }},
        {"sine_spectrum_linear_cursor", 1, 0, 0, 0, 0,
         [](CDraw3DWave& g) {
             g.ChannelMode = 1;
             g.FreqLeftMax = 5000;
             g.CursorState = 1;
             g.CursorChannel = 0;
             g.CursorLastAxis = 0;
             // 1000 * 8192 / 44100 is 185.76, so the nearest bin is 186. The frequency is then
             // worked back from that bin, about 1001.3 Hz, so that index and frequency name the
             // same place.
             g.CursorIndex = static_cast<int64_t>(1000.0 * 8192 / 44100 + 0.5);
             g.CursorFreq = static_cast<float>(g.CursorIndex * 44100.0 / 8192);
             g.UpdateBinRange();
         },
         [] { return Blocks{Pcm16(8192, [](int i) { return Sine(1000, 70, i); }, [](int) { return 0.0; })}; },
         {{0, &CDraw3DWave::PeakColor, 100}}, nullptr},
        {"stereo_lissajous", 0, 0, 0, 0, 4, [](CDraw3DWave& g) { g.WaveAutoScaleFlg = 1; },
         [] { return Blocks{Pcm16(4096, [](int i) { return Sine(441, 60, i); }, [](int i) { return Sine(441, 60, i, kPi / 2); })}; },
         {{0, &CDraw3DWave::SpecColor0, 1000}},
         [](const CDraw3DWave& g) { EXPECT_EQ(g.PaneRight[0] - g.PaneLeft[0], g.PaneBottom[0] - g.PaneTop[0]); }},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        // Undoes what the previous entry's extra settings changed, such as the single channel, the
        // 5000 Hz limit or the cursor. It has to come before the choices below.
        SetUp();
        g->DisplayMode = p.mode;
        g->FFTMemFlag = p.axis;
        g->Spector = p.bands;
        g->OverlayFlg = p.overlay;
        g->n2ChMethod = p.twoChannels;
        if (p.more)
            p.more(*g);
        Render(p.blocks(), p.name);
        for (const Ink& ink : p.ink)
            EXPECT_GT(CountInPane(ink.pane, g->*ink.colour), ink.atLeast) << "pane " << ink.pane;
        if (p.layout)
            p.layout(*g);
    }
}

namespace {

// Cells of a label in the monospaced label font: full-width characters take two.
int Cells(const std::string& utf8)
{
    // Expects valid UTF-8 and steps from lead byte to lead byte. An ASCII letter is one byte and
    // one cell; full-width ア is three bytes and two cells; half-width ｱ is three bytes but one
    // cell.
    int n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Half-width forms from U+FF61 on are encoded as EF BD A1 and up, then EF BE xx. The
        // length test keeps the look-ahead inside the string.
        const bool halfKana = c == 0xEF && i + 2 < utf8.size() &&
                              ((static_cast<unsigned char>(utf8[i + 1]) == 0xBD && static_cast<unsigned char>(utf8[i + 2]) >= 0xA1) ||
                               static_cast<unsigned char>(utf8[i + 1]) == 0xBE);
        // The conditional binds last: one cell if either test holds, otherwise two.
        n += c < 0x80 || halfKana ? 1 : 2;
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    return n;
}

} // namespace

TEST_F(GraphPictures, EveryLabelIsAsWideAsTheCellsTheLayoutReservesForIt)
{
    struct Case {
        const char* name;
        int mode, axis, bands;
    } cases[] = {{"note_names_spectrum", 1, 2, 0}, {"note_letters_octave_bars", 1, 3, 1}, {"labels_waveform", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->DisplayMode = c.mode;
        g->FFTMemFlag = c.axis;
        g->Spector = c.bands;
        g->OverlayFlg = 0;
        g->n2ChMethod = 0;
        DrawLog log;
        // The log is local to this turn of the loop while the picture lives on, so it is taken off
        // again right after rendering.
        picture.GetDC()->SetDrawLog(&log);
        Render({Pcm16(8192, [](int i) { return Sine(440, 50, i); }, [](int i) { return Sine(2000, 30, i); })}, c.name);
        picture.GetDC()->SetDrawLog(nullptr);
        LOGFONTW scaled;
        CFont font;
        // Builds the label font a second time, scaled for the same device, so the cell width the
        // graph uses is compared with the font's real metrics and not with itself.
        ASSERT_TRUE(font.CreateFontIndirect(&CPexamonAppBase::ScaleLogFont(scaled, picture.GetDC(), g->ScaleFont.LogFont)));
        EXPECT_EQ(g->CharWidth, font.Metrics().tmAveCharWidth);
        int texts = 0;
        for (const DrawOp& op : log) {
            if (op.kind != DrawOp::Text || op.text.empty())
                continue;
            ++texts;
            // The box must match exactly. A font that fell back to another face, or a character of
            // unexpected width, shows up here before labels begin to overlap.
            EXPECT_EQ(op.box.right - op.box.left, Cells(op.text) * g->CharWidth) << "\"" << op.text << "\"";
            EXPECT_EQ(op.box.bottom - op.box.top, g->CharHeight) << "\"" << op.text << "\"";
        }
        // Without a minimum, a picture that drew no text at all would pass the loop above.
        EXPECT_GT(texts, 10);
    }
    // The graph is shared, and SetUp does not reset the axis.
    g->FFTMemFlag = 1;
}

TEST_F(GraphPictures, PrintedSpectrumUsesThePrintColours)
{
    // A printer page of 1600 x 800 dots at 150 dpi, on an image so that its pixels can be read.
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(page);
    // A new image surface starts out black, so the paper has to be painted white first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        // The inner block ends the printer's life before the cairo context it draws on is
        // destroyed.
        CPrinterDC printer(cr, kWidth, kHeight, 150);
        g->DisplayMode = 1;
        g->FFTMemFlag = 1;
        g->Spector = 0;
        g->OverlayFlg = 0;
        auto block = Pcm16(8192, [](int i) { return Sine(440, 50, i) + Sine(3000, 10, i); },
                           [](int i) { return Sine(1000, 30, i); });
        ASSERT_EQ(g->Analyze(block.data(), static_cast<int>(block.size())), 1);
        g->Analysed = 1;
        g->DrawRequest.dc = &printer;
        ASSERT_EQ(g->PaintBlock(), 1);
        // The printer is about to go out of scope, and the shared graph must not keep its address.
        g->DrawRequest.dc = nullptr;
        EXPECT_EQ(g->CharHeight > 16, true);   // the font was scaled from 96 to 150 dpi
    }
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush makes sure that the pixels read straight from the
    // surface are up to date.
    cairo_surface_flush(page);
    const std::string path = Folder() + "/printed_spectrum.png";
    ASSERT_EQ(cairo_surface_write_to_png(page, path.c_str()), CAIRO_STATUS_SUCCESS);
    const testsupport::PicturePixels pixels(page);
    int blue = 0, green = 0;
    for (int y = g->PaneTop[0] + 1; y < g->PaneBottom[0]; ++y)
        for (int x = g->PaneLeft[0] + 1; x < g->PaneRight[0]; ++x) {
            // The image holds red in the high byte and blue in the low one, the reverse of a
            // COLORREF, where 0x0000FF would be red.
            blue += pixels.At(x, y) == 0x0000FFu;    // x8r8g8b8 blue: the printed live curve
            green += pixels.At(x, y) == 0x00FF00u;
        }
    EXPECT_GT(blue, 200);
    EXPECT_EQ(green, 0);
    // Three dots in from the corner is past the pane's border.
    EXPECT_EQ(pixels.At(g->PaneLeft[0] + 3, g->PaneTop[0] + 3), 0xFFFFFFu);   // white pane
    EXPECT_EQ(pixels.At(5, 5), 0xFFFFFFu);                                     // no window background
    cairo_surface_destroy(page);
}

TEST_F(GraphPictures, WaveletOfAChirpAndOfTwoTones)
{
    g->DisplayMode = 2;
    g->StartLevel = 1;
    g->EndLevel = 15;
    g->GraphMethod = 1;
    g->Wavelet = 7;   // Daubechies8
    g->bAutoWaveletScaleFlg = 1;
    g->CommonScaleFlg = 0;
    g->SecFlg = 1;
    // Each level keeps a range of its own, so all of them are emptied, in the same inverted way as
    // the ranges in SetUp.
    for (int k = 0; k < CDraw3DWave::kLevels; ++k) {
        g->LevelMax[k] = g->LevelRunMax[k] = -1e20;
        g->LevelMin[k] = g->LevelRunMin[k] = 1e20;
    }
    // An exponential sweep from 50 Hz to 16 kHz: its energy moves level by level, fine to coarse
    // read from the bottom row up, as time goes on.
    const int frames = 16384;
    // The phase is the integral of f0 * exp(k * t / T), so the pitch is 50 Hz at the start, 16 kHz
    // at T and about 894 Hz halfway. T is about 0.37 s.
    const double f0 = 50, f1 = 16000, T = frames / 44100.0, k = std::log(f1 / f0);
    auto chirp = [&](int i) {
        double t = i / 44100.0;
        return 70 * std::sin(2 * kPi * f0 * T / k * (std::exp(k * t / T) - 1));
    };
    Render({Pcm16(frames, chirp, chirp)}, "wavelet_chirp");
    EXPECT_GT(CountInPane(0, g->SpecColor1), 1000);   // the signal row
    EXPECT_GT(CountInPane(1, g->SpecColor1), 1000);
    // The chirp has just filled these ranges. Without a second reset the two tones would be scaled
    // with what the chirp left behind.
    for (int k = 0; k < CDraw3DWave::kLevels; ++k) {
        g->LevelMax[k] = g->LevelRunMax[k] = -1e20;
        g->LevelMin[k] = g->LevelRunMin[k] = 1e20;
    }
    g->ShownMax = g->RunMax = -1e20;
    g->ShownMin = g->RunMin = 1e20;
    // One channel only, so just pane 0 is checked below.
    g->ChannelMode = 1;
    Render({Pcm16(8192, [](int i) { return Sine(440, 40, i) + Sine(5000, 30, i); }, [](int) { return 0.0; })},
           "wavelet_two_tones");
    EXPECT_GT(CountInPane(0, g->SpecColor1), 1000);
}

namespace {

// Successive analysis windows of a logarithmic sweep, 100 Hz to 16 kHz in channel 1 and the other
// way in channel 2, over 101 windows of 4096 frames that overlap by half.
constexpr int kSweepWindow = 4096;
constexpr int kSweepStep = 2048;

std::vector<uint8_t> SweepWindow(int index, int windows)
{
    // For 101 windows this is 210944 frames, about 4.8 s. The last window ends at frame 208896, a
    // little short of that, so the rising sweep has reached about 15.2 kHz there.
    const double total = double(windows) * kSweepStep + kSweepWindow;
    const double k = std::log(16000.0 / 100.0);
    // A positive sign rises from f0 by a factor of 160, a negative one falls by the same factor;
    // dividing by -k keeps the falling phase positive.
    auto phase = [&](double f0, double sign, int i) {
        const double t = i / 44100.0, T = total / 44100.0;
        return sign > 0 ? 2 * kPi * f0 * T / k * (std::exp(k * t / T) - 1)
                        : 2 * kPi * f0 * T / -k * (std::exp(-k * t / T) - 1);
    };
    // The phase depends on the frame's place in the whole sweep, so the frames shared by two
    // neighbouring windows are identical and no jump appears between them.
    const int first = index * kSweepStep;
    return Pcm16(kSweepWindow, [&](int i) { return 40 * std::sin(phase(100, 1, first + i)); },
                 [&](int i) { return 40 * std::sin(phase(16000, -1, first + i)); });
}

} // namespace

// A history picture the way the view draws it: lines + 1 windows, the first of which only lays
// the picture out. The 3-D picture with frequency across reads from the file latest first.
void RenderHistory(CDraw3DWave* g, CWindowPicture& picture, int lines, bool fromFile, const std::string& path)
{
    // Sets the depth of all the history displays at once, so the same call serves whichever mode
    // and band setting the caller has chosen.
    g->n3DFreqTime2 = g->n3DSpecTime = g->n3DOctTime = g->n3DMapTime = lines;
    g->bRelayout3D = g->bRelayoutChart = 1;
    g->BlockCount = 0;
    g->ChartBlockCount = 0;
    g->DrawRequest.fromFile = fromFile;
    g->FromFile = fromFile;
    const bool latestFirst = fromFile && g->DisplayMode == 3 && g->n3DDirection == 1;
    for (int k = 0; k <= lines; ++k) {
        // With 100 lines and the latest first, k = 0 takes window 100 and k = 100 takes window 0.
        const int w = latestFirst ? lines - k : k;
        auto block = SweepWindow(w, lines + 1);
        // The counts go up before the analysis, so the first block is seen as number 1.
        ++g->BlockCount;
        ++g->ChartBlockCount;
        // A position in bytes: a frame of two 16-bit samples takes 4, so window 100 stands at 100
        // * 2048 * 4 = 819200. It follows the window, not the loop count, and so runs backwards
        // when the latest comes first.
        g->BlockPosition = int64_t(w) * kSweepStep * 4;
        ASSERT_EQ(g->Analyze(block.data(), static_cast<int>(block.size())), 1);
        g->Analysed = 1;
        ASSERT_EQ(g->PaintBlock(), 1);
    }
    ASSERT_EQ(cairo_surface_write_to_png(picture.Surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
}

TEST_F(GraphPictures, LogarithmicSweepInTheHistoryDisplays)
{
    g->FFTMemFlag = 1;
    g->Spector = 0;
    g->HoldFlag = 0;
    g->SecFlg = 1;
    g->dXFPar = 0.262;
    g->dYFPar = 0.134;
    struct Case {
        int mode, direction;
        bool fromFile;
        const char* name;
    };
    for (Case k : {Case{3, 1, true, "sweep_3d_frequency_across_file"}, Case{3, 1, false, "sweep_3d_frequency_across_live"},
                   Case{3, 0, true, "sweep_3d_time_across"}, Case{4, 0, true, "sweep_chart"},
                   Case{3, 1, true, "sweep_3d_frequency_across_third_octave"},
                   Case{3, 0, true, "sweep_3d_time_across_third_octave"}, Case{4, 0, true, "sweep_chart_third_octave"}}) {
        SCOPED_TRACE(k.name);
        // The case's name decides the band setting: any name with "octave" in it is drawn in third
        // octaves. Renaming a case can therefore change what it draws.
        g->Spector = std::string(k.name).find("octave") != std::string::npos ? 2 : 0;
        g->DisplayMode = k.mode;
        g->n3DDirection = k.direction;
        picture.Resize(kWidth, kHeight, 0);
        RenderHistory(g, picture, 100, k.fromFile, Folder() + "/" + k.name + ".png");
        if (k.mode == 3)
            EXPECT_GT(CountInPane(0, g->SpecColor0), 2000);
        else if (g->Spector == 0) {
            // Mostly the colour of the floor of the range, with the sweep's track across it.
            const int area = (g->PaneRight[0] - g->PaneLeft[0] - 1) * (g->PaneBottom[0] - g->PaneTop[0] - 1);
            // -100 is the bottom of the range SetUp chose, 0 to -100. The third-octave chart skips
            // these counts and is only checked to render.
            const int floor = CountInPane(0, CDraw3DWave::ValueToColor(-100, 0, -100));
            EXPECT_GT(floor, area / 2);
            EXPECT_GT(area - floor, 5000);
        }
    }
    // Put back for later tests on the shared graph; SetUp restores HoldFlag but not Spector.
    g->Spector = 0;
    g->HoldFlag = 1;
}
