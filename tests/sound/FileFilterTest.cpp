// The engine's file jobs: the wavelet filter of a whole file and the copy of the shown range.
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "WaveBytes.h"
#include "platform/profile/Profile.h"
#include "sound/CWaveWnd.h"
#include "transforms/CWaveletFilterBank.h"
#include "support/MessageCapture.h"
#include "support/ScriptedProgress.h"
#include "support/TempDir.h"
#include "support/WaveFiles.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The sample rate decides which gain governs the top octave: Level2 at 44100 Hz, Level1 at 96000
// and Level0 at 192000. Sweeping the rates therefore moves the bands across the gains.
const uint32_t kRates[] = {11025, 22050, 44100, 48000, 96000, 192000};

class FileFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Profile::Instance().SetFile("");
        wave = std::make_unique<CWaveWnd>();
        // Gains of 1 are the neutral start, so a test changes just the bands it names.
        for (double& g : wave->m_Level)
            g = 1.0;
    }
    std::unique_ptr<CWaveWnd> wave;
    testsupport::TempDir dir;
};

// 16-bit mono samples of f(i) percent of full scale.
std::vector<uint8_t> Mono16(int frames, const std::function<double(int)>& f)
{
    std::vector<uint8_t> b;
    for (int i = 0; i < frames; i++) {
        // One percent is 327.68 steps. 100 percent would be 32768, one more than 16 bits can hold,
        // so it is clamped to 32767, while -100 percent fits exactly.
        const long s = std::clamp<long>(std::lround(f(i) * 327.68), -32768, 32767);
        // Low byte first, as WAVE data is stored: -2 becomes FE FF.
        b.push_back(static_cast<uint8_t>(s));
        b.push_back(static_cast<uint8_t>(s >> 8));
    }
    return b;
}

// The amplitude (percent) of the tone at hz in frames from .. from + n of 16-bit mono data, by a
// Hann-windowed Fourier sum.
double ToneAmplitude(const std::vector<uint8_t>& data, int from, int n, double hz, double rate)
{
    std::complex<double> sum = 0;
    double window = 0;
    for (int i = 0; i < n; i++) {
        // The Hann window fades both ends to zero. Without it, a stretch that does not hold whole
        // periods would leak energy of the other tone into this sum.
        const double w = 0.5 - 0.5 * std::cos(2 * kPi * i / n);
        const double x = testsupport::Sample16(data, 2 * static_cast<size_t>(from + i)) / 327.68;
        // Turning backwards at the wanted frequency makes that tone stand still and add up, while
        // other frequencies keep rotating and cancel.
        sum += w * x * std::polar(1.0, -2 * kPi * hz * i / rate);
        window += w;
    }
    // A real tone splits its amplitude between the positive and the negative frequency, hence the
    // 2. Dividing by the window's sum undoes its weighting, so a tone of 30 percent reads as 30.
    return 2 * std::abs(sum) / window;
}

// Skips the header and returns exactly the given number of bytes. The file must hold at least that
// many after a header of kWaveHeaderBytes, which is true of the filtered copies of files made by
// WriteWave.
std::vector<uint8_t> DataOf(const std::string& path, size_t bytes)
{
    auto all = testsupport::ReadBytes(path);
    return std::vector<uint8_t>(all.begin() + kWaveHeaderBytes, all.begin() + kWaveHeaderBytes + bytes);
}

} // namespace

TEST_F(FileFilter, UnitGainsGiveEveryFileBackByteForByte)
{
    // Gains the rate does not use (the bands above its top octave) change nothing either.
    wave->m_Level[0] = 0.0;
    wave->m_Level[1] = 0.0;
    // Two full blocks and an odd remainder take the data through whole blocks as well as a short
    // tail.
    const int frames = 2 * CWaveWnd::kFilterBlockFrames + 777;
    for (uint32_t rate : kRates)
        for (uint16_t bits : {8, 16, 24})
            for (uint16_t channels : {1, 2}) {
                SCOPED_TRACE(testing::Message() << rate << " Hz " << bits << " bit " << channels << " ch");
                const WAVEFORMATEX f = platform::MakePcmFormat(rate, bits, channels);
                // From 96000 Hz on the first two gains come into use and must be 1. They are not
                // set back to 0, which works because kRates ascends and no lower rate follows.
                if (rate >= 96000)
                    wave->m_Level[0] = wave->m_Level[1] = 1.0;
                const auto data = wavebytes::Pattern(static_cast<size_t>(frames) * f.nBlockAlign, rate + bits);
                testsupport::WriteWave(dir.File("in.wav"), f, data);
                for (int w : {0, 5, 14}) {
                    wave->m_FilterWavelet = w;
                    ASSERT_EQ(wave->FilterFile(dir.File("in.wav"), dir.File("out.wav"), nullptr), 1);
                    // The comparison covers the header too, not just the samples.
                    EXPECT_EQ(testsupport::ReadBytes(dir.File("out.wav")), testsupport::ReadBytes(dir.File("in.wav")));
                }
            }
}

TEST_F(FileFilter, AZeroGainRemovesTheToneOfItsBandAndKeepsTheOthers)
{
    // Bands halve from one gain to the next. At 44100 Hz Level2 ends at 22050, so Level7, five
    // octaves lower, ends at 22050 / 32 = 689 Hz. The kept tone must stay well outside the band
    // whose gain is 0.
    struct Case {
        uint32_t rate;
        int gain;        // the gain set to 0
        double removed;  // Hz, in that band
        double kept;     // Hz, in another band
    } cases[] = {
        {44100, 2, 16000, 1000},   // Level2: 11025 .. 22050 Hz at 44100
        {44100, 7, 500, 4000},     // Level7: 344 .. 689 Hz
        {48000, 4, 4000, 500},     // Level4: 3 .. 6 kHz
        {96000, 1, 35000, 2000},   // Level1: 24 .. 48 kHz
        {192000, 0, 70000, 3000},  // Level0: 48 .. 96 kHz
    };
    // Three whole blocks and a tail that is no power of two: both paths of the filter.
    const int frames = 3 * CWaveWnd::kFilterBlockFrames + 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, Level" << c.gain);
        // The window is reused for the whole table, so the gain zeroed by the row before has to be
        // put back.
        for (double& g : wave->m_Level)
            g = 1.0;
        wave->m_Level[c.gain] = 0.0;
        wave->m_FilterWavelet = 10;   // Daubechies20: the sharpest bands
        // Two tones of 30 percent peak at 60 together, so clamping cannot distort them.
        const auto data = Mono16(frames, [&](int i) {
            return 30 * std::sin(2 * kPi * c.removed * i / c.rate) + 30 * std::sin(2 * kPi * c.kept * i / c.rate);
        });
        testsupport::WriteWave(dir.File("in.wav"), platform::MakePcmFormat(c.rate, 16, 1), data);
        ASSERT_EQ(wave->FilterFile(dir.File("in.wav"), dir.File("out.wav"), nullptr), 1);
        const auto out = DataOf(dir.File("out.wav"), data.size());
        // Measures the second block, which has neighbours on both sides, and then the tail of 5000
        // frames.
        for (int from : {CWaveWnd::kFilterBlockFrames, 3 * CWaveWnd::kFilterBlockFrames}) {
            const int n = from == CWaveWnd::kFilterBlockFrames ? CWaveWnd::kFilterBlockFrames : 5000;
            // Checks the input first: a low reading in the output proves something only if the
            // tone was there at full strength.
            EXPECT_NEAR(ToneAmplitude(data, from, n, c.removed, c.rate), 30, 1.5);
            EXPECT_LT(ToneAmplitude(out, from, n, c.removed, c.rate), 1.0) << "block at " << from;
            EXPECT_NEAR(ToneAmplitude(out, from, n, c.kept, c.rate), 30, 1.5) << "block at " << from;
        }
    }
}

TEST_F(FileFilter, TheLowestGainReachesTheLowestFrequenciesAtEveryRate)
{
    // A DC offset lies below every band but the last: Level14 alone must remove it, and a gain of
    // 2 on the band above must not scale it twice.
    for (uint32_t rate : kRates) {
        SCOPED_TRACE(rate);
        for (double& g : wave->m_Level)
            g = 1.0;
        wave->m_Level[14] = 0.0;
        wave->m_Level[13] = 2.0;
        const int frames = 2 * CWaveWnd::kFilterBlockFrames;
        // The constant 20 percent is the DC part to be removed. The 1000 Hz tone serves as the
        // control: at 48000 Hz it falls into Level6, 750 to 1500 Hz, far from the two changed
        // gains.
        const auto data = Mono16(frames, [&](int i) { return 20 + 10 * std::sin(2 * kPi * 1000.0 * i / rate); });
        testsupport::WriteWave(dir.File("in.wav"), platform::MakePcmFormat(rate, 16, 1), data);
        ASSERT_EQ(wave->FilterFile(dir.File("in.wav"), dir.File("out.wav"), nullptr), 1);
        const auto out = DataOf(dir.File("out.wav"), data.size());
        double mean = 0;
        // Over two whole blocks the tone averages out to nearly nothing, so the mean shows the
        // remaining offset.
        for (int i = 0; i < frames; i++)
            mean += testsupport::Sample16(out, 2 * static_cast<size_t>(i)) / 327.68;
        EXPECT_NEAR(mean / frames, 0.0, 0.2);
        EXPECT_NEAR(ToneAmplitude(out, 0, CWaveWnd::kFilterBlockFrames, 1000.0, rate), 10, 0.5);
    }
}

TEST_F(FileFilter, ABandTakenOutOfAToneLeavesNoStepAtTheBlockEdges)
{
    // A tone of sixteen blocks and a tail, made by sox, longer than one transform's run; its band
    // (340 .. 690 Hz) weakened to nothing.
    const std::string tone = dir.File("tone.wav"), copy = dir.File("copy.wav"), out = dir.File("out.wav");
    // Needs sox on the search path. The option -D switches off dithering, so no random noise is
    // added to the tone. Six seconds at 44100 Hz make 264600 stereo frames.
    const std::string sox = "sox -D -q -n -r 44100 -c 2 -b 16 " + tone + " synth 6 sine 440 vol 0.5";
    ASSERT_EQ(std::system(sox.c_str()), 0);
    wave->m_Level[7] = 0.0;
    for (int wavelet : {14, 10, 0}) {
        SCOPED_TRACE(WaveletNames[wavelet]);
        wave->m_FilterWavelet = wavelet;
        ASSERT_EQ(wave->FilterFile(tone, out, nullptr), 1);
        const auto before = testsupport::ReadBytes(tone), after = testsupport::ReadBytes(out);
        ASSERT_EQ(after.size(), before.size());
        // This header was written by sox, so the start of the data comes from the window and not
        // from kWaveHeaderBytes.
        const size_t data = static_cast<size_t>(wave->m_DataOffset);
        const int frames = static_cast<int>((after.size() - data) / 4);
        // Guards the premise of the test: with a larger block size the tone would no longer span
        // more than sixteen blocks.
        ASSERT_GT(frames, 16 * CWaveWnd::kFilterBlockFrames);
        for (int channel = 0; channel < 2; channel++) {
            // A stereo frame takes 4 bytes, so frame 10 of the second channel lies 42 bytes into
            // the data.
            auto sample = [&](const std::vector<uint8_t>& b, int i) {
                return testsupport::Sample16(b, data + 4 * static_cast<size_t>(i) + 2 * channel);
            };
            int edge = 0, inside = 0;
            double power = 0, kept = 0;
            for (int i = 1; i < frames; i++) {
                const int step = std::abs(sample(after, i) - sample(after, i - 1));
                // Frame i is the first of a block when the remainder is 0, so its step is the jump
                // across a block edge. Other steps count as inside.
                int& worst = i % CWaveWnd::kFilterBlockFrames == 0 ? edge : inside;
                worst = std::max(worst, step);
                power += std::pow(sample(before, i), 2.0);
                kept += std::pow(sample(after, i), 2.0);
            }
            // Power below 0.3 means an amplitude below about 0.55. The limit is loose because the
            // point here is the edges, not the depth of the filter.
            EXPECT_LT(kept, 0.3 * power) << "the tone is weakened";
            // Comparing with the largest step inside the blocks needs no fixed limit, since the
            // remaining tone differs from wavelet to wavelet.
            EXPECT_LE(edge, inside) << "channel " << channel + 1;
        }
        // In place the blocks before are already filtered on disk: the next ones still see the
        // source's own samples.
        std::filesystem::copy_file(tone, copy, std::filesystem::copy_options::overwrite_existing);
        // Source and target are the same file here, and the result must match the one written to a
        // separate file.
        ASSERT_EQ(wave->FilterFile(copy, copy, nullptr), 1);
        EXPECT_TRUE(testsupport::ReadBytes(copy) == after);
    }
}

TEST_F(FileFilter, ProgressCountsBlocksAndACancelLeavesNoHalfFile)
{
    wave->m_Level[5] = 0.5;
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, 16, 2);
    // Four whole blocks and 100 frames, at 4 bytes a frame.
    const auto data = wavebytes::Pattern(static_cast<size_t>(4 * CWaveWnd::kFilterBlockFrames + 100) * 4, 3);
    testsupport::WriteWave(dir.File("in.wav"), f, data);
    {
        testsupport::ScriptedProgress done;
        ASSERT_EQ(wave->FilterFile(dir.File("in.wav"), dir.File("out.wav"), &done), 1);
        // A whole block counts for 25 percent. The short tail gets no step of its own, otherwise
        // five parts would report 20, 40 and so on.
        EXPECT_EQ(done.percents, (std::vector<int>{0, 25, 50, 75, 100}));
        EXPECT_EQ(done.pumps, 4);
        EXPECT_EQ(std::filesystem::file_size(dir.File("out.wav")), kWaveHeaderBytes + data.size());
    }
    // The finished run left this file behind. It has to go first, so that the check below speaks
    // for the cancelled run alone.
    std::filesystem::remove(dir.File("out.wav"));
    testsupport::ScriptedProgress cancel(2);
    EXPECT_EQ(wave->FilterFile(dir.File("in.wav"), dir.File("out.wav"), &cancel), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.wav")));
    EXPECT_EQ(cancel.percents, (std::vector<int>{0}));
}

TEST_F(FileFilter, InPlaceKeepsHeaderAndLength)
{
    wave->m_Level[3] = 0.0;
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, 16, 1);
    // 0.9 radians a frame is about 6317 Hz at 44100 Hz, inside the band of Level3 (5512 to 11025
    // Hz), so zeroing that gain must change the data.
    const auto data = Mono16(CWaveWnd::kFilterBlockFrames + 300, [](int i) { return 40 * std::sin(i * 0.9); });
    testsupport::WriteWave(dir.File("rec.wav"), f, data);
    const auto before = testsupport::ReadBytes(dir.File("rec.wav"));
    // Another spelling of the same file is filtered in place too, never truncated.
    ASSERT_EQ(wave->FilterFile(dir.File("rec.wav"), dir.Path() + "/./rec.wav", nullptr), 1);
    const auto after = testsupport::ReadBytes(dir.File("rec.wav"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + kWaveHeaderBytes, after.begin()));
    // Without this, a filter that did nothing would pass the checks on length and header.
    EXPECT_NE(after, before);
}

TEST_F(FileFilter, FailuresAreToldAndNotSuccesses)
{
    wave->m_Level[5] = 0.5;
    const WAVEFORMATEX f = platform::MakePcmFormat(22050, 16, 1);
    testsupport::WriteWave(dir.File("in.wav"), f, wavebytes::Pattern(40000, 9));
    testsupport::MessageCapture box;
    // On Linux /dev/full can be opened but fails writes with "no space left", so this reaches the
    // error path for writing. The next call fails earlier, when the output is created, and the
    // third has no source to read.
    EXPECT_EQ(wave->FilterFile(dir.File("in.wav"), "/dev/full", nullptr), 0);
    EXPECT_EQ(wave->FilterFile(dir.File("in.wav"), dir.File("no/such/folder.wav"), nullptr), 0);
    EXPECT_EQ(wave->FilterFile(dir.File("missing.wav"), dir.File("out.wav"), nullptr), 0);
    // One message per failed call, in the order of the calls.
    ASSERT_EQ(box.messages.size(), 3u);
    EXPECT_NE(box.messages[0].text.find("ディスクがいっぱい"), std::string::npos);
    EXPECT_NE(box.messages[1].text.find("作成できません"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.wav")));
}

TEST_F(FileFilter, ShownRangeCopyHoldsTheRangeCutAtTheEndOfTheData)
{
    const WAVEFORMATEX f = platform::MakePcmFormat(48000, 24, 2);
    const auto data = wavebytes::Pattern(6000 * 6, 4);
    testsupport::WriteWave(dir.File("cur.wav"), f, data);
    // CopyShownRange works from the window's state, so the test sets by hand the path, format and
    // data extent that describe the current file.
    wave->m_CurrentPath = dir.File("cur.wav");
    wave->m_WaveFormat = f;
    wave->m_DataOffset = kWaveHeaderBytes;
    wave->m_DataLength = static_cast<int64_t>(data.size());
    // Position, range, offset and wanted length are bytes, in multiples of the 6-byte frame. The
    // copy starts at position + offset and ends at the range or the end of the data, whichever
    // comes first: with 36000 bytes, 34800 + 600 leaves 600 of the 6000 asked for. A start at the
    // very end still succeeds and gives a file without samples.
    struct Case {
        int64_t position;
        int range;
        int offset;   // the picture starts this far after the position (a zoomed waveform)
        size_t want;
    };
    const auto size = static_cast<int64_t>(data.size());
    const Case cases[] = {{600, 1200, 0, 1200}, {size - 600, 6000, 0, 600}, {size, 600, 0, 0},
                          {600, 1200, 3000, 1200}, {size - 1200, 6000, 600, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " + " << c.offset);
        wave->m_Position = c.position;
        wave->m_ShownRange = c.range;
        wave->m_ShownOffset = c.offset;
        ASSERT_EQ(wave->CopyShownRange(dir.File("copy.wav")), 1);
        const auto copy = testsupport::ReadBytes(dir.File("copy.wav"));
        ASSERT_EQ(copy.size(), kShortWaveHeaderBytes + c.want);
        EXPECT_TRUE(std::equal(copy.begin() + kShortWaveHeaderBytes, copy.end(), data.begin() + c.position + c.offset));
        // Lets a separate program read the header, so a wrong length field shows up even when the
        // bytes are right. For 1200 bytes soxi must print 200.
        const std::string soxi = "soxi -s " + dir.File("copy.wav") + " > " + dir.File("n.txt");
        ASSERT_EQ(std::system(soxi.c_str()), 0);
        const auto text = testsupport::ReadBytes(dir.File("n.txt"));
        EXPECT_EQ(std::stoul(std::string(text.begin(), text.end())), c.want / 6) << "frames sox reads";
    }
    // Onto the current file, also by another spelling of its path: refused, nothing written.
    const auto before = testsupport::ReadBytes(dir.File("cur.wav"));
    EXPECT_EQ(wave->CopyShownRange(dir.File("cur.wav")), 0);
    EXPECT_EQ(wave->CopyShownRange(dir.Path() + "/./cur.wav"), 0);
    EXPECT_EQ(testsupport::ReadBytes(dir.File("cur.wav")), before);
}
