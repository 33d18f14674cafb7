/*
 * Checks that settings travel whole between the SheetSettings record and the graph, the engine,
 * the document's values and the decibel reference. The display fields are listed in tables of
 * member pointers, and one template walks them to give each field a distinct value, run a copy and
 * look for that value on the other side. Fill functions write the record and Apply functions read
 * it, and both directions are tested. Values that are not simply copied, such as the fitted
 * waveform width and the engine's busy flags, have checks of their own.
 */
#include <gtest/gtest.h>

#include "platform/profile/Profile.h"
#include "sound/CWaveWnd.h"
#include "sound/Levels.h"
#include "app/document/SheetSettings.h"
#include "support/SharedGraphSuite.h"
#include "support/TempDir.h"

namespace {

// Every display field of the record with the graph member it is exchanged with.
template <class T>
struct FieldPair {
    // Printed when a check fails, since a pointer to member has no readable form.
    const char* name;
    T SheetSettings::*record;
    T CDrawWave::*graph;
};
// A pointer to member carries its class in its type, hence a second template for CDrawWavelet. The
// members keep the names record and graph, so the same accessors work on both kinds of pair.
template <class T>
struct LayerFieldPair {
    const char* name;
    T SheetSettings::*record;
    T CDrawWavelet::*graph;
};

// A new display field needs a row in the table of its type, or the copy test does not see it. Rows
// may stand in any order, because setting and checking walk the same table.
const FieldPair<int> kIntFields[] = {
    {"AutoFlag", &SheetSettings::AutoFlag, &CDrawWave::AutoFlag},
    {"FFTMemFlag", &SheetSettings::FFTMemFlag, &CDrawWave::FFTMemFlag},
    {"YDSP2", &SheetSettings::YDSP2, &CDrawWave::YDSP2},
    {"FreqLeftMin", &SheetSettings::FreqLeftMin, &CDrawWave::FreqLeftMin},
    {"FreqLeftMax", &SheetSettings::FreqLeftMax, &CDrawWave::FreqLeftMax},
    {"FreqRightMin", &SheetSettings::FreqRightMin, &CDrawWave::FreqRightMin},
    {"FreqRightMax", &SheetSettings::FreqRightMax, &CDrawWave::FreqRightMax},
    {"Spector", &SheetSettings::Spector, &CDrawWave::Spector},
    {"AutoEnd", &SheetSettings::AutoEnd, &CDrawWave::AutoEnd},
    {"AutoEndTime", &SheetSettings::AutoEndTime, &CDrawWave::AutoEndTime},
    {"AutoEndLevel", &SheetSettings::AutoEndLevel, &CDrawWave::AutoEndLevel},
    {"WaveAutoScaleFlg", &SheetSettings::WaveAutoScaleFlg, &CDrawWave::WaveAutoScaleFlg},
    {"WaveLinear", &SheetSettings::WaveLinear, &CDrawWave::WaveLinear},
    {"2ChMethod", &SheetSettings::n2ChMethod, &CDrawWave::n2ChMethod},
    {"Wave16Max2", &SheetSettings::Wave16Max2, &CDrawWave::Wave16Max2},
    {"Wave16Min2", &SheetSettings::Wave16Min2, &CDrawWave::Wave16Min2},
    {"HoldFlag", &SheetSettings::HoldFlag, &CDrawWave::HoldFlag},
    {"HoldAllFlag", &SheetSettings::HoldAllFlag, &CDrawWave::HoldAllFlag},
    {"HoldTime", &SheetSettings::HoldTime, &CDrawWave::HoldTime},
    {"Zero", &SheetSettings::Zero, &CDrawWave::Zero},
    {"3DMapTime", &SheetSettings::n3DMapTime, &CDrawWave::n3DMapTime},
    {"3DSpecTime", &SheetSettings::n3DSpecTime, &CDrawWave::n3DSpecTime},
    {"3DFreqTime2", &SheetSettings::n3DFreqTime2, &CDrawWave::n3DFreqTime2},
    {"3DOctTime", &SheetSettings::n3DOctTime, &CDrawWave::n3DOctTime},
    {"3DColorFlag2", &SheetSettings::n3DColorFlag2, &CDrawWave::n3DColorFlag2},
    {"3DDirection", &SheetSettings::n3DDirection, &CDrawWave::n3DDirection},
    {"nNoOfPeak", &SheetSettings::nNoOfPeak, &CDrawWave::nNoOfPeak},
    {"bPeakFindFlg", &SheetSettings::bPeakFindFlg, &CDrawWave::bPeakFindFlg},
    {"nNoOfAve", &SheetSettings::nNoOfAve, &CDrawWave::nNoOfAve},
    {"bAverage", &SheetSettings::bAverage, &CDrawWave::bAverage},
    {"nColorStart", &SheetSettings::nColorStart, &CDrawWave::nColorStart},
    {"nColorEnd", &SheetSettings::nColorEnd, &CDrawWave::nColorEnd},
    {"nOverlap", &SheetSettings::nOverlap, &CDrawWave::nOverlap},
    {"OverlayFlg", &SheetSettings::OverlayFlg, &CDrawWave::OverlayFlg},
};
const FieldPair<COLORREF> kColorFields[] = {
    {"AppColor", &SheetSettings::AppColor, &CDrawWave::AppColor},
    {"FrameColor", &SheetSettings::FrameColor, &CDrawWave::FrameColor},
    {"BaseColor", &SheetSettings::BaseColor, &CDrawWave::BaseColor},
    {"SpecColor0", &SheetSettings::SpecColor0, &CDrawWave::SpecColor0},
    {"SpecColor1", &SheetSettings::SpecColor1, &CDrawWave::SpecColor1},
    {"PeakColor", &SheetSettings::PeakColor, &CDrawWave::PeakColor},
};
const FieldPair<double> kDoubleFields[] = {
    {"FFT16Min", &SheetSettings::FFT16Min, &CDrawWave::FFT16Min},
    {"FFT16Max", &SheetSettings::FFT16Max, &CDrawWave::FFT16Max},
    {"FFT8Min2", &SheetSettings::FFT8Min2, &CDrawWave::FFT8Min2},
    {"FFT8Max2", &SheetSettings::FFT8Max2, &CDrawWave::FFT8Max2},
};
const LayerFieldPair<int> kWaveletIntFields[] = {
    {"Wavelet", &SheetSettings::Wavelet, &CDrawWavelet::Wavelet},
    {"CommonScaleFlg", &SheetSettings::CommonScaleFlg, &CDrawWavelet::CommonScaleFlg},
    {"StartLevel", &SheetSettings::StartLevel, &CDrawWavelet::StartLevel},
    {"EndLevel", &SheetSettings::EndLevel, &CDrawWavelet::EndLevel},
    {"GraphMethod", &SheetSettings::GraphMethod, &CDrawWavelet::GraphMethod},
    {"bAutoWaveletScaleFlg", &SheetSettings::bAutoWaveletScaleFlg, &CDrawWavelet::bAutoWaveletScaleFlg},
    {"WinFunc", &SheetSettings::WinFunc, &CDrawWavelet::WinFunc},
};
const LayerFieldPair<double> kWaveletDoubleFields[] = {
    {"dTotalMax", &SheetSettings::dTotalMax, &CDrawWavelet::dTotalMax},
    {"dTotalMin", &SheetSettings::dTotalMin, &CDrawWavelet::dTotalMin},
    {"dWaveletMax", &SheetSettings::dWaveletMax, &CDrawWavelet::dWaveletMax},
    {"dWaveletMin", &SheetSettings::dWaveletMin, &CDrawWavelet::dWaveletMin},
};

// Gives every field of the graph (fill) or of the record (apply) its own value, base + index,
// then checks the other side: a field copied into its neighbour's place or left out shows.
template <class Source, class Target>
void ExpectEveryFieldCopied(Source& source, Target& target, int base, void (*copy)(Source&, Target&),
                            auto sourceOf, auto targetOf)
{
    // One counter runs through all five tables, so no two fields share a number. From base 100 the
    // 34 int fields take 100 to 133, the colours 134 to 139, the doubles 140 to 143, and the
    // wavelet fields 144 to 154.
    int v = base;
    auto setAll = [&](auto& fields, auto cast) {
        for (const auto& f : fields)
            sourceOf(source, f) = cast(v++);
    };
    auto toInt = [](int x) { return x; };
    // Spreads the number over the three colour bytes: 134 is 0x86 and gives 0x868686.
    auto toColor = [](int x) { return static_cast<COLORREF>(x * 0x010101); };
    // The fraction is lost if a double passes through an int on its way. A quarter is exact in
    // binary, so the values can be compared with EXPECT_EQ.
    auto toDouble = [](int x) { return x + 0.25; };
    setAll(kIntFields, toInt);
    setAll(kColorFields, toColor);
    setAll(kDoubleFields, toDouble);
    setAll(kWaveletIntFields, toInt);
    setAll(kWaveletDoubleFields, toDouble);
    copy(source, target);
    // The count starts over and the tables follow in the same order as above, so each field is
    // expected to hold what its partner was given. Changing the order on one side only would shift
    // the expected values.
    v = base;
    auto checkAll = [&](auto& fields, auto cast) {
        for (const auto& f : fields)
            EXPECT_EQ(targetOf(target, f), cast(v++)) << f.name;
    };
    checkAll(kIntFields, toInt);
    checkAll(kColorFields, toColor);
    checkAll(kDoubleFields, toDouble);
    checkAll(kWaveletIntFields, toInt);
    checkAll(kWaveletDoubleFields, toDouble);
}

class SheetSettingsTest : public testsupport::SharedGraphSuite {};

} // namespace

TEST_F(SheetSettingsTest, EveryDisplayFieldGoesFromTheGraphAndBack)
{
    // Both accessors return a reference, because setAll assigns through whichever one belongs to
    // the source.
    auto recordOf = [](auto& r, const auto& f) -> auto& { return r.*(f.record); };
    auto graphOf = [](auto& g, const auto& f) -> auto& { return g.*(f.graph); };

    SheetSettings record;
    // Source and Target are spelled out because they cannot be deduced from a lambda; once they
    // are known, the lambda converts to the plain function pointer. It also swaps the arguments,
    // as FillGraphSettings takes the record first.
    ExpectEveryFieldCopied<CDraw3DWave, SheetSettings>(
        *graph, record, 100, [](CDraw3DWave& g, SheetSettings& s) { FillGraphSettings(s, g); }, graphOf, recordOf);

    SheetSettings changed;
    // The way back starts from a fresh record and base 500. The graph still holds 100 to 154 from
    // the first pass, so a field that ApplyGraphSettings leaves out keeps an old value and is
    // noticed.
    ExpectEveryFieldCopied<SheetSettings, CDraw3DWave>(
        changed, *graph, 500, [](SheetSettings& s, CDraw3DWave& g) { ApplyGraphSettings(s, g); }, recordOf, graphOf);
}

TEST_F(SheetSettingsTest, TheWaveformWidthFollowsTheWindowWhenItFits)
{
    // The window width differs from every width stored below, so the result shows which one was
    // used.
    graph->MaxRange = 372;
    graph->WaveFitFlg = 0;
    graph->WaveRange = 55.5;
    SheetSettings s;
    FillGraphSettings(s, *graph);
    EXPECT_EQ(s.WaveRange, 55.5);
    EXPECT_EQ(s.WaveFitFlg, 0);

    s.WaveRange = 80.0;
    ApplyGraphSettings(s, *graph);
    EXPECT_EQ(graph->WaveRange, 80.0);

    // The record still says 80.0; with the fit flag set the graph must take its own MaxRange, 372,
    // instead.
    s.WaveFitFlg = 1;
    ApplyGraphSettings(s, *graph);
    EXPECT_EQ(graph->WaveFitFlg, 1);
    EXPECT_EQ(graph->WaveRange, 372.0) << "fitted: the whole window, whatever the page stored";
    EXPECT_EQ(graph->MaxRange, 372) << "not carried by the record";
}

TEST(SheetSettings, EngineDocumentAndReferenceFields)
{
    testsupport::TempDir dir;
    // The profile is one instance for the whole program, and DBConst4 is written to it below, so
    // it is pointed at a temporary file first.
    platform::Profile::Instance().SetFile(dir.File("p.ini"));
    CWaveWnd engine;
    struct Case {
        int playing, looping, recording, monitoring;
        // Expected PlayingFlg: the record has no separate flag for looping, so 1 stands for either
        // playing or looping, while recording and monitoring leave it 0.
        int playingFlg;
    } cases[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}, {0, 1, 0, 0, 1}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}};
    for (const auto& c : cases) {
        engine.m_Playing = c.playing;
        engine.m_Looping = c.looping;
        engine.m_Recording = c.recording;
        engine.m_Monitoring = c.monitoring;
        engine.m_BufferFlag = 7;
        SheetSettings s;
        FillEngineSettings(s, engine);
        EXPECT_EQ(s.PlayingFlg, c.playingFlg);
        EXPECT_EQ(s.RecordingFlg, c.recording);
        EXPECT_EQ(s.MonitoringFlg, c.monitoring);
        EXPECT_EQ(s.BufferFlag, 7);
    }
    // The last case left monitoring on. All four flags are cleared so that the sum checked after
    // ApplyEngineSettings can only be nonzero if that call changed one.
    engine.m_Playing = engine.m_Looping = engine.m_Recording = engine.m_Monitoring = 0;

    SheetSettings s;
    s.BufferFlag = 9;
    // The record claims that everything is running, which must not reach the engine; only
    // BufferFlag does.
    s.RecordingFlg = s.MonitoringFlg = s.PlayingFlg = 1;
    ApplyEngineSettings(s, engine);
    EXPECT_EQ(engine.m_BufferFlag, 9);
    EXPECT_EQ(engine.m_Recording.load() + engine.m_Monitoring.load() + engine.m_Playing.load(), 0)
        << "the busy flags are the engine's own";

    FillDocumentSettings(s, 48000, 24, 2, 3, "/tmp/rec.wav");
    EXPECT_EQ(s.Sampling, 48000);
    EXPECT_EQ(s.Bit, 24);
    EXPECT_EQ(s.Channel, 2);
    EXPECT_EQ(s.RecParamDef, 3);
    EXPECT_EQ(s.TempFileName, "/tmp/rec.wav");
    // Each value differs from the one just filled in, and the variables below start at zero or
    // empty, so an output that is not written shows.
    s.Sampling = 11025;
    s.Bit = 8;
    s.Channel = 1;
    s.RecParamDef = 1;
    s.TempFileName = "/home/u/other.wav";
    int sampling = 0, bit = 0, channel = 0, preset = 0;
    std::string file;
    ApplyDocumentSettings(s, sampling, bit, channel, preset, file);
    EXPECT_EQ(sampling, 11025);
    EXPECT_EQ(bit, 8);
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(preset, 1);
    EXPECT_EQ(file, "/home/u/other.wav");

    // The reference is stored as text with six decimals, and 0.25 reads back exactly.
    platform::Profile::Instance().WriteString("Param", "DBConst4", "0.250000");
    FillDbConstSettings(s);
    EXPECT_EQ(s.DBConst4, 0.25);
    s.DBConst4 = 3.5;
    // Applying has two effects, both checked: the shared DbReference changes at once, and the
    // profile gets the text for later.
    ApplyDbConstSettings(s);
    EXPECT_EQ(DbReference.load(), 3.5);
    EXPECT_EQ(platform::Profile::Instance().GetString("Param", "DBConst4", ""), "3.500000");
    // DbReference and the profile outlive this test, so 3.5 must not stay for others, and the
    // profile must let go of p.ini before dir is destroyed.
    DbReference = 1.0;
    platform::Profile::Instance().SetFile("");
}
