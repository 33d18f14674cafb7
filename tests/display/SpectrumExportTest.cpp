// The spectrum text export: the bytes of the CSV file for each layout of the display (golden
// files), the band rows, and the failures the user is told about.
#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "support/LoggedDevice.h"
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
        // The layout is the channel count's: a hidden channel's fields are empty, and the overlays
        // write every spectrum, all of them analysed.
        {"stereo-hold-ch1.csv", 2, 1, 1, 0, 0},
        {"stereo-hold-ch2.csv", 2, 1, 0, 1, 0},
        {"stereo-hold.csv", 2, 1, 1, 1, 1},
        {"stereo-hold.csv", 2, 1, 1, 1, 2},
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
    // Overlaid, both channels' bars are in the first slot (channel 1 as level, channel 2 as
    // hold) and only the live or only the hold bars were drawn: the others are empty fields.
    graph->OverlayMode = 1;
    EXPECT_EQ(Export(1000, 2000, 0, 1), "100,-30.0,-20.0,,\r\n125,-31.0,-21.0,,\r\n160,-32.0,-22.0,,\r\n");
    graph->OverlayMode = 2;
    EXPECT_EQ(Export(1000, 2000, 0, 1), "100,,,-30.0,-20.0\r\n125,,,-31.0,-21.0\r\n160,,,-32.0,-22.0\r\n");
    // Channel 2 hidden: its fields are empty, whatever its slot holds from an earlier paint.
    graph->OverlayMode = 0;
    graph->Channel2Shown = 0;
    EXPECT_EQ(Export(1000, 2000, 0, 1), "100,-30.0,,-20.0,\r\n125,-31.0,,-21.0,\r\n160,-32.0,,-22.0,\r\n");
}

TEST_F(SpectrumExport, BandRowsCarryTheCentreOfTheBandThatHoldsTheirBins)
{
    // One channel, 8192 frames (4096 bins, bins 1 .. 4094 shown), a floor rising 0.01 dB a bin and
    // a tone of -10 dB in one bin. The rows were worked out apart from the program, in Hz from the
    // band tables' nominal centres and their edges: a band carries the highest bin it holds, a band
    // that holds no bin the level of the band below it, and the last band ends at its upper edge.
    struct Case {
        uint32_t rate;
        int spector, toneBin;
        size_t rows;
        std::vector<std::string> first;   // the rows from the lowest band up
        std::string last;
    };
    const Case cases[] = {
        {44100, 1, 7, 13, {"4.00,-99.99", "8.00,-99.98", "16.00,-99.96", "31.50,-10.00", "63.00,-99.84",
                           "125.00,-99.68"}, "16000.00,-59.06"},
        {44100, 2, 7, 37, {"5.00,-99.99", "6.30,-99.99", "8.00,-99.99", "10.00,-99.98", "12.50,-99.98",
                           "16.00,-99.97", "20.00,-99.96", "25.00,-99.95", "31.50,-99.94", "40.00,-10.00",
                           "50.00,-99.90", "63.00,-99.87", "80.00,-99.84", "100.00,-99.80"}, "20000.00,-59.06"},
        {44100, 3, 7, 146, {"5.30,-99.99", "5.61,-99.99", "5.95,-99.99", "6.30,-99.99", "6.67,-99.99",
                            "7.07,-99.99", "7.49,-99.99", "8.00,-99.99", "8.48,-99.99", "8.98,-99.99",
                            "9.51,-99.99", "10.00,-99.99", "10.59,-99.98", "11.22,-99.98", "11.89,-99.98",
                            "12.50,-99.98", "13.24,-99.98", "14.03,-99.98", "14.87,-99.98", "16.00,-99.97",
                            "16.95,-99.97", "17.96,-99.97", "19.03,-99.97", "20.00,-99.97", "21.19,-99.96",
                            "22.45,-99.96", "23.78,-99.96", "25.00,-99.96", "26.49,-99.95", "28.06,-99.95",
                            "29.73,-99.95", "31.50,-99.94", "33.37,-99.94", "35.36,-99.94", "37.46,-10.00",
                            "40.00,-10.00", "42.38,-99.92", "44.90,-99.92", "47.57,-99.91", "50.00,-99.91",
                            "52.97,-99.90", "56.12,-99.90", "59.46,-99.89", "63.00,-99.88", "66.75,-99.88",
                            "70.72,-99.87", "74.92,-99.86"}, "22449.24,-59.06"},
        // Above 44.1 kHz the shown bins reach past the last band of the table.
        {96000, 1, 2560, 12, {"16.00,-99.99", "31.50,-99.97", "63.00,-99.93"}, "31000.00,-10.00"},   // 30 kHz
        {96000, 2, 2219, 34, {"12.50,-99.99", "16.00,-99.99", "20.00,-99.99"}, "25000.00,-10.00"},   // 26 kHz
        {96000, 2, 2560, 34, {"12.50,-99.99", "16.00,-99.99", "20.00,-99.99"}, "25000.00,-76.06"},   // 30 kHz: no band
        {96000, 3, 2048, 133, {"11.89,-99.99", "12.50,-99.99", "13.24,-99.99"}, "23784.14,-10.00"},  // 24 kHz
    };
    graph->SetGraphRect(0, 0, 800, 400);
    graph->DisplayMode = 1;
    graph->ChannelMode = 0;
    graph->FFTMemFlag = 1;
    graph->YDSP2 = 1;
    graph->HoldFlag = 0;
    graph->OverlayFlg = 0;
    graph->bPeakFindFlg = 0;
    graph->CursorState = 0;
    graph->Analysed = 1;
    graph->DataCount = graph->BinCount = 4096;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rate << " Hz, bars " << k.spector << ", tone in bin " << k.toneBin);
        graph->DataFormat = platform::MakePcmFormat(k.rate, 16, 1);
        graph->Spector = k.spector;
        for (int i = 0; i < 4096; i++)
            graph->ChannelBuf1[i] = i == k.toneBin ? -10.0f : static_cast<float>(-100 + 0.01 * i);
        graph->IndexStart[0] = graph->IndexStart[1] = 1;
        graph->IndexEnd[0] = graph->IndexEnd[1] = 4094;
        graph->ShownMax = 0;
        graph->ShownMin = -100;
        testsupport::LoggedDevice d(800, 400);
        graph->Paint(&d.dc);

        std::istringstream csv(Export(0, 1, 2, 2));
        std::vector<std::string> rows;
        for (std::string line; std::getline(csv, line);)
            rows.push_back(line.substr(0, line.size() - 1));   // without the CR
        ASSERT_EQ(rows.size(), k.rows);
        for (size_t j = 0; j < k.first.size(); j++)
            EXPECT_EQ(rows[j], k.first[j]) << "row " << j;
        EXPECT_EQ(rows.back(), k.last);
    }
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
