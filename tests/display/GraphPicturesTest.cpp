// Whole pictures of synthetic signals, drawn the way a live block is (analysis, memory bitmap, copy
// to the window picture) with the real graph font, and written as PNG into the build folder
// (pictures/) for a person to look at. The checks here are coarse: the pictures exist, carry the
// curve colours where the signal is, and stay inside their panes.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Pcm16.h"

#include "display/CDraw3DWave.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CPrinterDC.h"
#include "platform/gdi/CWindowPicture.h"
#include "platform/profile/Profile.h"
#include "sound/Levels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 1600;
constexpr int kHeight = 800;

using testsupport::Pcm16;

double Sine(double hz, double amplitude, int i, double phase = 0)
{
    return amplitude * std::sin(2 * kPi * hz * i / 44100.0 + phase);
}

class GraphPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::Profile::Instance().SetFile("");
        graph = new CDraw3DWave;
        std::filesystem::create_directories(Folder());
    }
    static void TearDownTestSuite()
    {
        delete graph;
        graph = nullptr;
    }
    static std::string Folder() { return std::string(PEXAMON_BINARY_DIR) + "/pictures"; }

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
        g->ResetPeakHold();
        g->AverageRestart[0] = g->AverageRestart[1] = 1;
        g->ShownMax = g->RunMax = -1e20;
        g->ShownMin = g->RunMin = 1e20;
        picture.Resize(kWidth, kHeight, 0);
        memory.CreateCompatibleDC(picture.GetDC());
        g->WindowDC = picture.GetDC();
        g->MemoryDC = &memory;
        g->DrawRequest.dc = nullptr;
        g->DrawRequest.client = GraphRectangle{0, kWidth, 0, kHeight};
        g->SetGraphRect(0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        g->WindowDC = nullptr;
        g->MemoryDC = nullptr;
        DbReference = 1.0;
    }
    // Analyses the block (several times, so that hold curves have something to hold) and renders it.
    void Render(const std::vector<std::vector<uint8_t>>& blocks, const std::string& name)
    {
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
        int n = 0;
        for (int y = g->PaneTop[p] + 1; y < g->PaneBottom[p]; ++y)
            for (int x = g->PaneLeft[p] + 1; x < g->PaneRight[p]; ++x)
                n += picture.GetDC()->GetPixel(x, y) == colour;
        return n;
    }

    static CDraw3DWave* graph;
    CDraw3DWave* g = nullptr;
    CWindowPicture picture;
    CDC memory;
};

CDraw3DWave* GraphPictures::graph = nullptr;

} // namespace

TEST_F(GraphPictures, SineWaveformStereo)
{
    g->DisplayMode = 0;
    g->n2ChMethod = 0;
    g->SecFlg = 0;
    Render({Pcm16(4096, [](int i) { return Sine(440, 80, i); }, [](int i) { return Sine(880, 40, i, 1); })},
           "sine_waveform_stereo");
    EXPECT_EQ(g->TwoPanes, 1);
    EXPECT_GT(CountInPane(0, g->SpecColor0), 1000);
    EXPECT_GT(CountInPane(1, g->SpecColor0), 1000);
}

TEST_F(GraphPictures, TwoTonesSpectrumLogarithmicWithPeaks)
{
    g->DisplayMode = 1;
    g->FFTMemFlag = 1;
    g->Spector = 0;
    g->OverlayFlg = 0;
    g->bPeakFindFlg = 1;
    g->nNoOfPeak = 4;
    auto tones = [](int i) { return Sine(440, 50, i) + Sine(3000, 10, i); };
    std::mt19937 rng(1);
    std::normal_distribution<double> n(0, 0.05);
    auto quiet = [&](int i) { return Sine(1000, 30, i) + n(rng); };
    Render({Pcm16(8192, tones, quiet), Pcm16(8192, tones, quiet)}, "two_tones_spectrum_log");
    EXPECT_GT(CountInPane(0, g->SpecColor0), 500);
    EXPECT_GT(CountInPane(1, g->SpecColor1), 500);
    EXPECT_GT(CountInPane(0, g->PeakColor), 100);
    g->bPeakFindFlg = 0;
}

TEST_F(GraphPictures, NoiseTwelfthOctaveBarsStereo)
{
    g->DisplayMode = 1;
    g->FFTMemFlag = 1;
    g->Spector = 3;
    g->OverlayFlg = 0;
    std::mt19937 rng(2);
    std::normal_distribution<double> n(0, 10);
    double pink = 0;
    auto white = [&](int) { return n(rng); };
    auto brown = [&](int) { pink = 0.98 * pink + n(rng) * 0.5; return pink; };
    Render({Pcm16(16384, white, brown), Pcm16(16384, white, brown), Pcm16(16384, white, brown)},
           "noise_twelfth_octave_stereo");
    EXPECT_GT(g->BandRows.count[0], 100);
    EXPECT_GT(CountInPane(0, g->SpecColor0), 500);
}

TEST_F(GraphPictures, TwoTonesThirdOctaveOverlay)
{
    g->DisplayMode = 1;
    g->FFTMemFlag = 3;
    g->Spector = 2;
    g->OverlayFlg = 1;
    Render({Pcm16(8192, [](int i) { return Sine(440, 50, i) + Sine(3000, 10, i); },
                  [](int i) { return Sine(220, 30, i) + Sine(6000, 20, i); })},
           "two_tones_third_octave_overlay");
    EXPECT_EQ(g->TwoPanes, 0);
    EXPECT_GT(CountInPane(0, g->SpecColor0), 200);
    EXPECT_GT(CountInPane(0, g->SpecColor1), 200);
}

TEST_F(GraphPictures, SineSpectrumLinearWithCursor)
{
    g->DisplayMode = 1;
    g->FFTMemFlag = 0;
    g->Spector = 0;
    g->OverlayFlg = 0;
    g->ChannelMode = 1;
    g->FreqLeftMax = 5000;
    g->CursorState = 1;
    g->CursorChannel = 0;
    g->CursorLastAxis = 0;
    g->CursorIndex = static_cast<int64_t>(1000.0 * 8192 / 44100 + 0.5);
    g->CursorFreq = static_cast<float>(g->CursorIndex * 44100.0 / 8192);
    g->UpdateBinRange();
    Render({Pcm16(8192, [](int i) { return Sine(1000, 70, i); }, [](int) { return 0.0; })},
           "sine_spectrum_linear_cursor");
    EXPECT_GT(CountInPane(0, g->PeakColor), 100);
    g->CursorState = 0;
}

TEST_F(GraphPictures, StereoLissajousCircle)
{
    g->DisplayMode = 0;
    g->n2ChMethod = 4;
    g->WaveAutoScaleFlg = 1;
    Render({Pcm16(4096, [](int i) { return Sine(441, 60, i); }, [](int i) { return Sine(441, 60, i, kPi / 2); })},
           "stereo_lissajous");
    EXPECT_EQ(g->PaneRight[0] - g->PaneLeft[0], g->PaneBottom[0] - g->PaneTop[0]);
    EXPECT_GT(CountInPane(0, g->SpecColor0), 1000);
}

TEST_F(GraphPictures, PrintedSpectrumUsesThePrintColours)
{
    // A printer page of 1600 x 800 dots at 150 dpi, on an image so that its pixels can be read.
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        CPrinterDC printer(cr, kWidth, kHeight, 150);
        g->DisplayMode = 1;
        g->FFTMemFlag = 1;
        g->Spector = 0;
        g->OverlayFlg = 0;
        auto block = Pcm16(8192, [](int i) { return Sine(440, 50, i) + Sine(3000, 10, i); },
                           [](int i) { return Sine(1000, 30, i); });
        ASSERT_EQ(g->Analyze(block.data(), static_cast<int>(block.size())), 1);
        g->DrawRequest.dc = &printer;
        ASSERT_EQ(g->PaintBlock(), 1);
        g->DrawRequest.dc = nullptr;
        EXPECT_EQ(g->CharHeight > 16, true);   // the font was scaled from 96 to 150 dpi
    }
    cairo_destroy(cr);
    cairo_surface_flush(page);
    const std::string path = Folder() + "/printed_spectrum.png";
    ASSERT_EQ(cairo_surface_write_to_png(page, path.c_str()), CAIRO_STATUS_SUCCESS);
    auto px = [&](int x, int y) {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(page) +
                                           static_cast<size_t>(y) * cairo_image_surface_get_stride(page))[x] & 0xFFFFFF;
    };
    int blue = 0, green = 0;
    for (int y = g->PaneTop[0] + 1; y < g->PaneBottom[0]; ++y)
        for (int x = g->PaneLeft[0] + 1; x < g->PaneRight[0]; ++x) {
            blue += px(x, y) == 0x0000FFu;    // x8r8g8b8 blue: the printed live curve
            green += px(x, y) == 0x00FF00u;
        }
    EXPECT_GT(blue, 200);
    EXPECT_EQ(green, 0);
    EXPECT_EQ(px(g->PaneLeft[0] + 3, g->PaneTop[0] + 3), 0xFFFFFFu);   // white pane
    EXPECT_EQ(px(5, 5), 0xFFFFFFu);                                     // no window background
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
    for (int k = 0; k < CDraw3DWave::kLevels; ++k) {
        g->LevelMax[k] = g->LevelRunMax[k] = -1e20;
        g->LevelMin[k] = g->LevelRunMin[k] = 1e20;
    }
    // An exponential sweep from 50 Hz to 16 kHz: its energy moves level by level, fine to coarse
    // read from the bottom row up, as time goes on.
    const int frames = 16384;
    const double f0 = 50, f1 = 16000, T = frames / 44100.0, k = std::log(f1 / f0);
    auto chirp = [&](int i) {
        double t = i / 44100.0;
        return 70 * std::sin(2 * kPi * f0 * T / k * (std::exp(k * t / T) - 1));
    };
    Render({Pcm16(frames, chirp, chirp)}, "wavelet_chirp");
    EXPECT_GT(CountInPane(0, g->SpecColor1), 1000);   // the signal row
    EXPECT_GT(CountInPane(1, g->SpecColor1), 1000);
    for (int k = 0; k < CDraw3DWave::kLevels; ++k) {
        g->LevelMax[k] = g->LevelRunMax[k] = -1e20;
        g->LevelMin[k] = g->LevelRunMin[k] = 1e20;
    }
    g->ShownMax = g->RunMax = -1e20;
    g->ShownMin = g->RunMin = 1e20;
    g->ChannelMode = 1;
    Render({Pcm16(8192, [](int i) { return Sine(440, 40, i) + Sine(5000, 30, i); }, [](int) { return 0.0; })},
           "wavelet_two_tones");
    EXPECT_GT(CountInPane(0, g->SpecColor1), 1000);
}
