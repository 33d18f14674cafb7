// Time markers: the ".mkf" and ".tim" files beside the WAVE file, byte for byte, with corrupt and
// truncated ones; the marker file's name; the table's order; and the mouse editing scripted
// through the handlers the view forwards to.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LoggedDevice.h"
#include "support/MessageCapture.h"
#include "support/Pcm16.h"
#include "support/SharedGraphSuite.h"
#include "support/TempDir.h"

#include "display/CDraw3DWave.h"
#include "display/GraphViewHost.h"

namespace {

using testsupport::LoggedDevice;
using testsupport::MessageCapture;
using testsupport::Pcm16;
using testsupport::TempDir;

// The WAVE file the document has loaded, and its length in frames.
std::string g_wavePath;
int64_t g_frames = 0;

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <typename T>
void Put(std::vector<uint8_t>& b, size_t at, T v)
{
    for (size_t k = 0; k < sizeof(T); ++k)
        b[at + k] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k));
}

template <typename T>
T Get(const std::vector<uint8_t>& b, size_t at)
{
    uint64_t v = 0;
    for (size_t k = 0; k < sizeof(T); ++k)
        v |= uint64_t(b[at + k]) << (8 * k);
    return static_cast<T>(v);
}

// The view the handlers are called from: it records what they ask of it.
struct RecordingView : GraphViewHost {
    int redraws = 0, invalidations = 0, captures = 0, releases = 0, markerLists = 0, cursor = -1;
    void RedrawNow(platform::CDC*) override { ++redraws; }
    void InvalidateAll() override { ++invalidations; }
    void CaptureMouse() override { ++captures; }
    void ReleaseMouse() override { ++releases; }
    void SetMouseCursor(int resource) override { cursor = resource; }
    void MarkersChanged() override { ++markerLists; }
    DocumentSound* ShownSound() override { return nullptr; }
    int RunBlankJob(const std::string&, const std::function<int(JobProgress*)>& job) override { return job(nullptr); }
};

class GraphMarkers : public testsupport::SharedGraphSuite {
protected:
    void SetUp() override
    {
        g = graph;
        CDrawWave::DocumentWavePath = [](const DocumentSound*, std::string& path) {
            path = g_wavePath;
            return !path.empty();
        };
        CDrawWave::DocumentDataFrames = [](const DocumentSound*) { return g_frames; };
        g_wavePath = dir.File("take.wav");
        g_frames = 0;
        g->MarkerTable = MarkerTableRecord{};
        g->MarkerPath.clear();
        g->MarkerDragState = 0;
        g->SelChannel = 0;
        g->SelIndex[0] = g->SelIndex[1] = 0;
        g->CursorState = 2;
        g->RotateActive = 0;
        g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
        g->BlockPosition = 0;
    }
    void TearDown() override
    {
        CDrawWave::DocumentWavePath = nullptr;
        CDrawWave::DocumentDataFrames = nullptr;
    }
    // The waveform of one channel over 800 x 400: 4096 frames across the pane.
    void ShowWaveform(LoggedDevice& d)
    {
        g->DisplayMode = 0;
        g->ChannelMode = 1;
        g->WaveFitFlg = 1;
        g->SetGraphRect(0, 0, 800, 400);
        auto b = Pcm16(4096, [](int i) { return 50 * std::sin(i * 0.01); }, [](int) { return 0.0; });
        ASSERT_EQ(g->Analyze(b.data(), static_cast<int>(b.size())), 1);
        g->Analysed = 1;
        g->Paint(&d.dc);
    }
    POINT AtSample(int64_t sample) { return POINT{g->SampleToX(sample, 0, 1), 100}; }

    CDraw3DWave* g = nullptr;
    TempDir dir;
};

} // namespace

TEST_F(GraphMarkers, MkfFileIsTheTableImageByteForByte)
{
    MarkerTableRecord& t = g->MarkerTable;
    t.Count[0] = 2;
    t.Count[1] = 1;
    t.Position[0][0] = 1000;
    t.Position[0][1] = 0x123456789A;   // past 32 bits
    t.Position[1][0] = 7;
    t.InUse[0][0] = t.InUse[0][1] = t.InUse[1][0] = 1;
    ASSERT_EQ(g->SaveMarkers(), 1);
    const auto bytes = ReadAll(dir.File("take.mkf"));
    ASSERT_EQ(bytes.size(), 2408u);
    EXPECT_EQ(Get<int32_t>(bytes, 0), 2);
    EXPECT_EQ(Get<int32_t>(bytes, 4), 1);
    EXPECT_EQ(Get<int64_t>(bytes, 8), 1000);
    EXPECT_EQ(Get<int64_t>(bytes, 16), 0x123456789A);
    EXPECT_EQ(Get<int64_t>(bytes, 808), 7);
    EXPECT_EQ(Get<int32_t>(bytes, 1608), 1);
    EXPECT_EQ(Get<int32_t>(bytes, 1612), 1);
    EXPECT_EQ(Get<int32_t>(bytes, 1616), 0);
    EXPECT_EQ(Get<int32_t>(bytes, 2008), 1);
    // Read back into an empty table; an unchanged table writes nothing.
    const MarkerTableRecord saved = t;
    g->ClearMarkers();
    g->LoadMarkers(1);
    EXPECT_EQ(std::memcmp(&g->MarkerTable, &saved, sizeof saved), 0);
    EXPECT_EQ(g->IsMarkerFileCurrent(), 1);
    std::filesystem::remove(dir.File("take.mkf"));
    g->MarkerTable = MarkerTableRecord{};
    g->LoadMarkers(1);
    ASSERT_EQ(g->SaveMarkers(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("take.mkf"))) << "no markers, no file";
}

// The sound shown moved to another file (a filtered recording) whose marker file holds other
// markers than the table: the table is written there, whatever the file it was last read from holds.
TEST_F(GraphMarkers, TheTableIsWrittenBesideTheSoundShownNowNotWhereItWasRead)
{
    g->LoadMarkers(1);   // read from take.mkf, which does not exist: an empty table
    g_wavePath = dir.File("other.wav");
    MarkerTableRecord stale{};
    stale.Count[0] = 1;
    stale.Position[0][0] = 1951;
    stale.InUse[0][0] = 1;
    WriteAll(dir.File("other.mkf"), std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&stale),
                                                          reinterpret_cast<const uint8_t*>(&stale) + sizeof stale));
    ASSERT_EQ(g->SaveMarkers(), 1);
    const auto bytes = ReadAll(dir.File("other.mkf"));
    ASSERT_EQ(bytes.size(), 2408u);
    EXPECT_EQ(Get<int32_t>(bytes, 0), 0) << "the empty table replaced the other markers";
    EXPECT_FALSE(std::filesystem::exists(dir.File("take.mkf")));
}

TEST_F(GraphMarkers, TimFileIsReadAndTheFirstChangeWritesMkf)
{
    std::vector<uint8_t> tim(1608, 0);
    Put<int32_t>(tim, 0, 3);
    Put<int32_t>(tim, 4, 1);
    Put<int32_t>(tim, 8, 100);
    Put<int32_t>(tim, 12, -5);      // kept within the data
    Put<int32_t>(tim, 16, 70000);   // past the end of a 50000-frame file
    Put<int32_t>(tim, 8 + 400, 42);
    for (int i : {0, 1, 2})
        Put<int32_t>(tim, 808 + 4 * i, 1);
    Put<int32_t>(tim, 808 + 400, 1);
    WriteAll(dir.File("take.tim"), tim);
    g_frames = 50000;
    g->MarkerTable.Position[0][3] = 777;   // beyond the count: left as it was
    g->LoadMarkers(1);
    const MarkerTableRecord& t = g->MarkerTable;
    EXPECT_EQ(g->MarkerPath, dir.File("take.tim"));
    EXPECT_EQ(t.Count[0], 3);
    EXPECT_EQ(t.Count[1], 1);
    EXPECT_EQ(t.Position[0][0], 100);
    EXPECT_EQ(t.Position[0][1], 0);
    EXPECT_EQ(t.Position[0][2], 50000);
    EXPECT_EQ(t.Position[0][3], 777);
    EXPECT_EQ(t.Position[1][0], 42);
    EXPECT_EQ(t.InUse[0][2], 1);
    // Unchanged: nothing written. Changed: an ".mkf" file, which is read first from then on.
    ASSERT_EQ(g->SaveMarkers(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("take.mkf")));
    g->MarkerTable.Position[1][0] = 43;
    ASSERT_EQ(g->SaveMarkers(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.File("take.mkf")));
    std::string path;
    ASSERT_EQ(g->GetMarkerFilePath(path), 1);
    EXPECT_EQ(path, dir.File("take.mkf"));
    g->MarkerTable = MarkerTableRecord{};
    g->LoadMarkers(1);
    EXPECT_EQ(g->MarkerTable.Position[1][0], 43);
    EXPECT_EQ(g->IsMarkerFileCurrent(), 1);
}

TEST_F(GraphMarkers, CorruptAndTruncatedFilesLoadWhatIsValid)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int count0, count1;
        int64_t position1;   // Position[0][1] afterwards (55 before)
        int inUse1;          // InUse[0][1] afterwards (0 before)
    };
    auto mkf = [](int32_t c0, int32_t c1, size_t length) {
        std::vector<uint8_t> b(2408, 0);
        Put<int32_t>(b, 0, c0);
        Put<int32_t>(b, 4, c1);
        Put<int64_t>(b, 16, 999);
        Put<int32_t>(b, 1612, 1);
        b.resize(length);
        return b;
    };
    const Case cases[] = {
        {"counts beyond the table", mkf(-7, 500, 2408), 0, 100, 999, 1},
        {"empty", {}, 5, 5, 55, 0},
        {"half a count", mkf(3, 4, 6), 3, 5, 55, 0},
        {"counts only", mkf(3, 4, 8), 3, 4, 55, 0},
        {"cut inside the positions", mkf(3, 4, 8 + 8 * 2 + 3), 3, 4, 999, 0},
        {"cut inside the flags", mkf(3, 4, 1608 + 10), 3, 4, 999, 1},
        {"longer than the table", [&] { auto b = mkf(2, 2, 2408); b.resize(5000, 0xFF); return b; }(), 2, 2, 999, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WriteAll(dir.File("take.mkf"), k.bytes);
        g->MarkerTable = MarkerTableRecord{};
        g->MarkerTable.Count[0] = g->MarkerTable.Count[1] = 5;
        g->MarkerTable.Position[0][1] = 55;
        g->MarkerDragState = 2;
        g->LoadMarkers(1);
        EXPECT_EQ(g->MarkerTable.Count[0], k.count0);
        EXPECT_EQ(g->MarkerTable.Count[1], k.count1);
        EXPECT_EQ(g->MarkerTable.Position[0][1], k.position1);
        EXPECT_EQ(g->MarkerTable.InUse[0][1], k.inUse1);
        EXPECT_EQ(g->MarkerDragState, 0);
    }
    // No marker file: an empty table, and the path a save would take.
    std::filesystem::remove(dir.File("take.mkf"));
    g->MarkerTable.Count[0] = 4;
    g->LoadMarkers(1);
    EXPECT_EQ(g->MarkerTable.Count[0], 0);
    EXPECT_EQ(g->MarkerPath, dir.File("take.mkf"));
}

TEST_F(GraphMarkers, MarkerFileNamesComeFromTheWaveFilesOwnExtension)
{
    struct Case {
        std::string wave, marker;
    };
    const std::string d = dir.Path();
    std::filesystem::create_directory(d + "/sessions.2024");
    const Case cases[] = {
        {d + "/take.wav", d + "/take.mkf"},
        {d + "/take.WAV", d + "/take.mkf"},
        {d + "/take.one.wav", d + "/take.one.mkf"},
        {d + "/sessions.2024/take", d + "/sessions.2024/take.mkf"},   // the folder's dot is no extension
        {d + "/sessions.2024/take.wav", d + "/sessions.2024/take.mkf"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.wave);
        g_wavePath = k.wave;
        std::string path;
        ASSERT_EQ(g->GetMarkerFilePath(path), 1);
        EXPECT_EQ(path, k.marker);
        // Saving and loading use that same name.
        g->MarkerTable = MarkerTableRecord{};
        g->MarkerTable.Count[0] = 1;
        g->MarkerTable.InUse[0][0] = 1;
        g->MarkerTable.Position[0][0] = 12;
        ASSERT_EQ(g->SaveMarkers(), 1);
        EXPECT_TRUE(std::filesystem::exists(k.marker));
        g->MarkerTable = MarkerTableRecord{};
        g->LoadMarkers(1);
        EXPECT_EQ(g->MarkerTable.Position[0][0], 12);
        std::filesystem::remove(k.marker);
    }
    // No document file, no marker file: nothing changes.
    g_wavePath.clear();
    std::string path = "unchanged";
    EXPECT_EQ(g->GetMarkerFilePath(path), 0);
    EXPECT_EQ(path, "unchanged");
    g->MarkerTable.Count[0] = 3;
    g->LoadMarkers(1);
    EXPECT_EQ(g->MarkerTable.Count[0], 3);
    EXPECT_EQ(g->SaveMarkers(), 1);
}

TEST_F(GraphMarkers, AFileThatCannotBeCreatedIsTold)
{
    MessageCapture messages;
    g_wavePath = dir.File("no such folder/take.wav");
    g->MarkerTable.Count[0] = 1;
    g->MarkerTable.InUse[0][0] = 1;
    EXPECT_EQ(g->SaveMarkers(), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("take.mkf"), std::string::npos);
}

TEST_F(GraphMarkers, SortPutsTheMarkersInUseFirstInOrder)
{
    MarkerTableRecord& t = g->MarkerTable;
    t.Position[0][0] = 300;
    t.InUse[0][0] = 1;
    t.Position[0][1] = 0;
    t.InUse[0][1] = 0;
    t.Position[0][2] = 100;
    t.InUse[0][2] = 1;
    t.Position[1][5] = 9;
    t.InUse[1][5] = 1;
    for (int i = 0; i < 100; ++i)
        t.InUse[1][i] = 1;
    g->SortMarkers();
    EXPECT_EQ(t.Count[0], 2);
    EXPECT_EQ(t.Position[0][0], 100);
    EXPECT_EQ(t.Position[0][1], 300);
    EXPECT_EQ(t.Count[1], 100);
    EXPECT_EQ(t.Position[1][99], 9);
}

TEST_F(GraphMarkers, MouseAddsDragsAcrossAnotherAndDeletes)
{
    LoggedDevice d(800, 400);
    ShowWaveform(d);
    RecordingView view;
    // A click adds a marker where it is, and saves the file at once.
    g->LButtonUp(&d.dc, 0, POINT{300, 100}, &view);
    ASSERT_EQ(g->MarkerTable.Count[0], 1);
    const int64_t first = g->MarkerTable.Position[0][0];
    EXPECT_EQ(first, g->XToSample(300, 0));
    EXPECT_EQ(view.redraws, 1);
    EXPECT_EQ(view.markerLists, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.File("take.mkf")));
    g->LButtonUp(&d.dc, 0, POINT{500, 100}, &view);
    ASSERT_EQ(g->MarkerTable.Count[0], 2);
    const int64_t second = g->MarkerTable.Position[0][1];
    EXPECT_EQ(g->SelIndex[0], 1);
    // A click outside every pane adds nothing.
    g->LButtonUp(&d.dc, 0, POINT{5, 5}, &view);
    EXPECT_EQ(g->MarkerTable.Count[0], 2);

    // Over the first marker: it is selected and the cursor shows it can be moved.
    g->MouseMove(&d.dc, 0, AtSample(first), &view);
    EXPECT_EQ(g->MarkerDragState, 1);
    EXPECT_EQ(g->SelIndex[0], 0);
    EXPECT_EQ(view.cursor, 154);
    // Dragged past the second one and dropped: the order follows.
    g->LButtonDown(&d.dc, 0, AtSample(first), &view);
    EXPECT_EQ(g->MarkerDragState, 2);
    EXPECT_EQ(g->MarkerTable.Count[0], 1);
    g->MouseMove(&d.dc, 0, POINT{600, 100}, &view);
    EXPECT_EQ(g->MarkerDragState, 2);
    g->LButtonUp(&d.dc, 0, POINT{600, 100}, &view);
    EXPECT_EQ(g->MarkerDragState, 0);
    ASSERT_EQ(g->MarkerTable.Count[0], 2);
    EXPECT_EQ(g->MarkerTable.Position[0][0], second);
    EXPECT_EQ(g->MarkerTable.Position[0][1], g->XToSample(600, 0));
    EXPECT_EQ(g->SelIndex[0], 1);

    // Away from every marker the hover ends; a right click on one deletes it and saves.
    g->MouseMove(&d.dc, 0, POINT{400, 100}, &view);
    EXPECT_EQ(g->MarkerDragState, 0);
    g->MouseMove(&d.dc, 0, AtSample(second), &view);
    ASSERT_EQ(g->MarkerDragState, 1);
    g->RButtonUp(&d.dc, 0, AtSample(second), &view);
    EXPECT_EQ(g->MarkerDragState, 0);
    ASSERT_EQ(g->MarkerTable.Count[0], 1);
    g->MarkerTable = MarkerTableRecord{};
    g->LoadMarkers(1);
    EXPECT_EQ(g->MarkerTable.Count[0], 1);
    EXPECT_EQ(g->MarkerTable.Position[0][0], g->XToSample(600, 0));

    // Without a file shown (sound running) the mouse edits nothing.
    g->CursorState = 1;
    g->LButtonUp(&d.dc, 0, POINT{300, 100}, &view);
    EXPECT_EQ(g->MarkerTable.Count[0], 1);
}

TEST_F(GraphMarkers, NinetySevenFromTheMouseAndADragNeverLosesAMarker)
{
    LoggedDevice d(800, 400);
    ShowWaveform(d);
    RecordingView view;
    MessageCapture messages;
    MarkerTableRecord& t = g->MarkerTable;
    for (int i = 0; i < 97; ++i) {
        t.Position[0][i] = 10 * i;
        t.InUse[0][i] = 1;
    }
    g->SortMarkers();
    g->LButtonUp(&d.dc, 0, POINT{700, 100}, &view);
    EXPECT_EQ(t.Count[0], 97);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"これ以上マーカーは登録できません。"});
    // Blank detection may fill more; a marker dragged among them comes back.
    t.Position[0][97] = 3000;
    t.InUse[0][97] = 1;
    g->SortMarkers();
    ASSERT_EQ(t.Count[0], 98);
    g->MouseMove(&d.dc, 0, AtSample(3000), &view);
    ASSERT_EQ(g->MarkerDragState, 1);
    g->LButtonDown(&d.dc, 0, AtSample(3000), &view);
    g->LButtonUp(&d.dc, 0, POINT{750, 100}, &view);
    EXPECT_EQ(t.Count[0], 98);
    EXPECT_EQ(t.Position[0][97], g->XToSample(750, 0));
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(GraphMarkers, RotationFollowsTheRightButtonAndEndsWhenTheCaptureIsLost)
{
    LoggedDevice d(800, 400);
    RecordingView view;
    g->DisplayMode = 3;
    g->ChannelMode = 0;
    g->SetGraphRect(0, 0, 800, 400);
    for (int direction : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "direction " << direction);
        g->n3DDirection = direction;
        g->dXFPar = 0.3;
        g->dYFPar = 0.5;
        g->bRelayout3D = 1;
        g->Layout3D(&d.dc);
        const std::vector<uint32_t> before = [&] {
            std::vector<uint32_t> px;
            for (int y = 0; y < 400; y += 3)
                for (int x = 0; x < 800; x += 3)
                    px.push_back(d.dc.GetPixel(x, y));
            return px;
        }();
        g->RButtonDown(&d.dc, 0, POINT{400, 200}, &view);
        EXPECT_EQ(g->RotateActive, 1);
        EXPECT_EQ(view.cursor, 149);
        g->MouseMove(&d.dc, 0, POINT{500, 200}, &view);
        EXPECT_NEAR(g->dXFPar, 0.1, 1e-12);   // 100 pixels to the right: 0.2 less
        g->MouseMove(&d.dc, 0, POINT{900, 260}, &view);
        EXPECT_NEAR(g->dXFPar, direction == 1 ? -0.7 : 0.0, 1e-12);
        EXPECT_NEAR(g->dYFPar, 0.62, 1e-12);
        g->MouseMove(&d.dc, 0, POINT{2000, 900}, &view);
        EXPECT_EQ(g->dXFPar, direction == 1 ? -1.0 : 0.0);
        EXPECT_EQ(g->dYFPar, 1.0);
        g->MouseMove(&d.dc, 0, POINT{400, 200}, &view);
        // Each outline was drawn inverted over the last: back at the start, the picture is too
        // once the start outline is taken away.
        g->Rotate3D(&d.dc, POINT{400, 200}, 0);
        std::vector<uint32_t> after;
        for (int y = 0; y < 400; y += 3)
            for (int x = 0; x < 800; x += 3)
                after.push_back(d.dc.GetPixel(x, y));
        EXPECT_EQ(after, before);
        g->Rotate3D(&d.dc, POINT{400, 200}, 0);
        if (direction == 1) {
            g->RButtonUp(&d.dc, 0, POINT{400, 200}, &view);
            EXPECT_EQ(view.releases, 1);
        } else {
            // Another window took the mouse: the rotation ends as if the button had come up.
            g->CaptureLost(&view);
        }
        EXPECT_EQ(g->RotateActive, 0);
        EXPECT_EQ(g->bRelayout3D, 1);
        EXPECT_EQ(view.cursor, 0);
    }
    EXPECT_EQ(view.captures, 2);
    EXPECT_EQ(view.invalidations, 2);
}

TEST_F(GraphMarkers, AMarkerIsBroughtToTheMiddleOfItsPane)
{
    static int64_t moved = -1;
    CDrawWave::DocumentMoveTo = [](DocumentSound*, int64_t bytes) { moved = bytes; };
    g->DisplayMode = 0;
    g->PaneLeft[0] = 100;
    g->PaneRight[0] = 501;
    g->XOffset[0] = 100;
    g->XScale[0] = 0.5;   // 2 frames a pixel: the middle is 400 frames in
    EXPECT_EQ(g->CenterOnSample(1000, 0), (1000 - 400) * 4);
    EXPECT_EQ(moved, 600 * 4);
    EXPECT_EQ(g->CenterOnSample(100, 0), 0) << "never before the start";
    // Time runs down the pane of the 3-D picture with frequency across.
    g->DisplayMode = 3;
    g->n3DDirection = 1;
    g->PaneTop[0] = 50;
    g->PaneBottom[0] = 250;
    g->XOffset[0] = 50;
    EXPECT_EQ(g->CenterOnSample(1000, 0), (1000 - 200) * 4);
    g->XScale[0] = 0;
    EXPECT_EQ(g->CenterOnSample(1000, 0), 1000 * 4);
    CDrawWave::DocumentMoveTo = nullptr;
}
