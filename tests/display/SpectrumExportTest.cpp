// The spectrum text export: the bytes of the CSV file for each layout of the display (golden
// files), the band rows, and the failures the user is told about.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/MessageCapture.h"
#include "support/SharedGraphSuite.h"
#include "support/TempDir.h"
#include "support/WaveFiles.h"

namespace {

class SpectrumExport : public testsupport::SharedGraphSuite {
protected:
    void SetUp() override
    {
        graph->BinCount = 8192;
        for (int i = 0; i < 8; i++) {
            graph->ChannelBuf1[i] = -10.0f - 1.5f * i;
            graph->ChannelBuf2[i] = -20.25f - i;
            graph->HoldBuf1[i] = -5.0f - i;
            graph->HoldBuf2[i] = -7.125f + i;
        }
        graph->Spector = 0;
        graph->OverlayMode = 0;
        graph->Channel1Shown = graph->Channel2Shown = 1;
        graph->BandRows = {};
    }
    static std::string Golden(const std::string& name)
    {
        auto b = testsupport::ReadBytes(std::string(PEXAMON_SOURCE_DIR) + "/tests/display/golden/" + name);
        return std::string(b.begin(), b.end());
    }
    std::string Export(int a, int b, int freqPlace = 2, int intPlace = 1)
    {
        std::string path = dir.File("spectrum.txt");
        EXPECT_EQ(graph->SaveSpectrumText(path, a, b, freqPlace, intPlace), 1);
        EXPECT_EQ(path, dir.File("spectrum.csv"));
        auto bytes = testsupport::ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
    testsupport::TempDir dir;
};

} // namespace

TEST_F(SpectrumExport, BinRowsPerLayoutMatchTheGoldenFiles)
{
    struct Case {
        const char* golden;
        int channels, hold, channel1, channel2, overlay;
    } cases[] = {
        {"mono.csv", 1, 0, 1, 1, 0},
        {"mono-hold.csv", 1, 1, 1, 1, 0},
        {"stereo.csv", 2, 0, 1, 1, 0},
        {"stereo-hold.csv", 2, 1, 1, 1, 0},
        {"stereo-hold-ch1.csv", 2, 1, 1, 0, 0},    // channel 2 hidden: channel 1 alone
        {"stereo-hold-ch2.csv", 2, 1, 0, 1, 0},    // channel 1 hidden: channel 2 alone
        {"stereo-overlay-live.csv", 2, 1, 1, 1, 1},   // the overlay of the live curves
        {"stereo-overlay-hold.csv", 2, 1, 1, 1, 2},   // the overlay of the hold curves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        graph->DataFormat = platform::MakePcmFormat(44100, 16, c.channels);
        graph->HoldFlag = c.hold;
        graph->Channel1Shown = c.channel1;
        graph->Channel2Shown = c.channel2;
        graph->OverlayMode = c.overlay;
        // 10 .. 0 Hz: bins 0 .. 4 at 2.69 Hz a bin, whichever limit comes first.
        EXPECT_EQ(Export(10, 0), Golden(c.golden));
        EXPECT_EQ(Export(0, 10), Golden(c.golden));
    }
    graph->DataFormat = platform::MakePcmFormat(44100, 16, 1);
    graph->HoldFlag = 0;
    EXPECT_EQ(Export(3, 3, 0, 0), "3,-12\r\n");   // no decimal point without decimals
}

TEST_F(SpectrumExport, BandRowsPairEachChannelWithItsOwnBands)
{
    graph->DataFormat = platform::MakePcmFormat(48000, 16, 2);
    graph->Spector = 2;
    graph->HoldFlag = 1;
    // Channel 2 was drawn over a range that starts one band higher and ends one band higher.
    const float freqs[] = {100.0f, 125.0f, 160.0f, 200.0f};
    for (int j = 0; j < 3; j++) {
        graph->BandRows.bandFreq[0][j] = freqs[j];
        graph->BandRows.level[0][j] = -30.0f - j;
        graph->BandRows.hold[0][j] = -20.0f - j;
        graph->BandRows.bandFreq[1][j] = freqs[j + 1];
        graph->BandRows.level[1][j] = -40.0f - j;
        graph->BandRows.hold[1][j] = -35.0f - j;
    }
    graph->BandRows.count[0] = graph->BandRows.count[1] = 3;
    EXPECT_EQ(Export(1000, 2000, 0, 1), "100,-30.0,,-20.0,\r\n"
                                        "125,-31.0,-40.0,-21.0,-35.0\r\n"
                                        "160,-32.0,-41.0,-22.0,-36.0\r\n"
                                        "200,,-42.0,,-37.0\r\n");
    // Overlaid, both channels' bars are in the first slot: channel 1 as level, channel 2 as hold.
    graph->OverlayMode = 1;
    EXPECT_EQ(Export(1000, 2000, 0, 1), "100,-30.0,-20.0\r\n125,-31.0,-21.0\r\n160,-32.0,-22.0\r\n");
}

TEST_F(SpectrumExport, FailuresAreToldAndNoFileIsLeft)
{
    testsupport::MessageCapture box;
    graph->DataFormat = platform::MakePcmFormat(44100, 16, 2);
    std::string path = dir.File("no/folder/x.csv");
    EXPECT_EQ(graph->SaveSpectrumText(path, 0, 10, 2, 1), 0);
    std::filesystem::create_symlink("/dev/full", dir.File("full.csv"));
    path = dir.File("full.csv");
    EXPECT_EQ(graph->SaveSpectrumText(path, 0, 10, 2, 1), 0);
    graph->DataFormat.nChannels = 4;
    path = dir.File("four.csv");
    EXPECT_EQ(graph->SaveSpectrumText(path, 0, 10, 2, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(box.messages.size(), 3u);
    EXPECT_EQ(box.messages[0].text, "ファイルを作成できませんでした。このファイルは他のアプリケーションで使われています。");
    EXPECT_NE(box.messages[1].text.find("ディスクがいっぱい"), std::string::npos);
    EXPECT_NE(box.messages[2].text.find("3 チャンネル以上"), std::string::npos);
}
