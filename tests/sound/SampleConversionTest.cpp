/*
 * Checks the conversion between packed PCM bytes and float arrays in which full scale runs from
 * -100 to 100. Bytes go through PcmToFloat into one array per channel, and FloatToPcm,
 * FloatToPcmValue or FloatToPcmClipped bring them back; the way in counts frames, the way back
 * counts bytes. The unclipped way back truncates and wraps, the clipped one rounds and saturates,
 * and the expected numbers keep the two apart. Frame alignment is tested on its own.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "sound/SampleConversion.h"

namespace {
WAVEFORMATEX Pcm(uint16_t bits, uint16_t channels) { return platform::MakePcmFormat(44100, bits, channels); }
} // namespace

// The way back truncates, so a product that lands just below an integer would come out one step
// lower. That can hit a single value, which is why the whole 8-bit and 16-bit ranges are tried.
TEST(SampleConversion, EveryEightAndSixteenBitValueSurvivesTheRoundTrip)
{
    for (uint16_t channels : {1, 2}) {
        std::vector<uint8_t> bytes;
        // The second channel runs the other way, 255 - v, so channels swapped on the way in would
        // put 99.21875 into a[0] instead of -100.
        for (int v = 0; v < 256; ++v)
            for (int c = 0; c < channels; ++c)
                bytes.push_back(static_cast<uint8_t>(c ? 255 - v : v));
        std::vector<float> a(256), b(256);
        ASSERT_EQ(PcmToFloat(Pcm(8, channels), bytes.data(), static_cast<int>(bytes.size()), a.data(), b.data(), 1), 256);
        EXPECT_EQ(a[0], -100.0f);
        EXPECT_EQ(a[128], 0.0f);
        // (255 - 128) / 1.28 is 99.21875: the top code stays one step short of 100, while code 0
        // reaches -100.
        EXPECT_FLOAT_EQ(a[255], 99.21875f);
        std::vector<uint8_t> back(bytes.size());
        ASSERT_EQ(FloatToPcm(Pcm(8, channels), 256, a.data(), b.data(), back.data()), static_cast<int>(bytes.size()));
        EXPECT_EQ(back, bytes) << channels << " channels";
    }
    for (uint16_t channels : {1, 2}) {
        std::vector<uint8_t> bytes;
        for (int v = -32768; v < 32768; ++v)
            for (int c = 0; c < channels; ++c) {
                // -1 - v maps the range onto itself (-32768 becomes 32767); a plain -v would give
                // 32768, which 16 bits cannot hold.
                int s = c ? -1 - v : v;
                bytes.push_back(static_cast<uint8_t>(s));
                bytes.push_back(static_cast<uint8_t>(s >> 8));
            }
        std::vector<float> a(65536), b(65536);
        ASSERT_EQ(PcmToFloat(Pcm(16, channels), bytes.data(), static_cast<int>(bytes.size()), a.data(), b.data(), 1), 65536);
        EXPECT_EQ(a[0], -100.0f);
        EXPECT_FLOAT_EQ(a[65535], 99.99695f);
        std::vector<uint8_t> back(bytes.size());
        // This function takes the arrays before the frame count, FloatToPcm takes the count first.
        ASSERT_EQ(FloatToPcmValue(Pcm(16, channels), a.data(), b.data(), 65536, back.data()), static_cast<int>(bytes.size()));
        EXPECT_EQ(back, bytes) << channels << " channels";
    }
}

TEST(SampleConversion, TwentyFourBitSamplesKeepTheirSignAndComeBackWithinAStep)
{
    const int values[] = {-8388608, -8388607, -4194304, -65536, -256, -1, 0, 1, 255, 256, 65535, 4194303, 8388600, 8388607};
    for (int v : values) {
        auto packed = Pack24BitSample(v);
        EXPECT_EQ(Read24BitSample(packed.data()), v);
        float x[1], y[1];
        ASSERT_EQ(PcmToFloat(Pcm(24, 1), packed.data(), 3, x, y, 1), 1);
        uint8_t back[3];
        ASSERT_EQ(FloatToPcm(Pcm(24, 1), 1, x, y, back), 3);
        int r = Read24BitSample(back);
        // One step is 1 / 83886.08 here, and the scaled value need not be exact in a float, so
        // truncation can lose a step.
        EXPECT_LE(std::abs(r - v), 1) << v;
        EXPECT_LE(std::abs(r), std::abs(v)) << "only ever a step nearer zero: " << v;
    }
    // The low three bytes are packed, lowest first, and the top byte 0x12 is dropped.
    EXPECT_EQ(Pack24BitSample(0x12345678), (std::array<uint8_t, 3>{0x78, 0x56, 0x34}));
    const uint8_t top[3] = {0xFF, 0xFF, 0x7F}, bottom[3] = {0x00, 0x00, 0x80};
    EXPECT_EQ(Read24BitSample(top), 8388607);
    EXPECT_EQ(Read24BitSample(bottom), -8388608);
}

TEST(SampleConversion, CountsWholeFramesAndRefusesOtherFormats)
{
    std::vector<uint8_t> bytes(64, 0x40);
    float a[32], b[32];
    // The frame count is the byte count divided by the frame size, rounded down: 13 bytes of
    // 24-bit stereo are 13 / 6 = 2 frames. Three channels, 32 bits and 12 bits give 0.
    struct Case {
        uint16_t bits, channels;
        int byteCount, frames;
    } cases[] = {
        {16, 1, 5, 2}, {24, 2, 13, 2}, {8, 2, 3, 1}, {8, 1, 0, 0}, {16, 3, 12, 0}, {32, 1, 8, 0}, {12, 1, 8, 0},
    };
    for (const Case& c : cases) {
        // A marker: still 42 after the call means the first element was not written.
        a[0] = 42.0f;
        EXPECT_EQ(PcmToFloat(Pcm(c.bits, c.channels), bytes.data(), c.byteCount, a, b, 1), c.frames) << c.bits << "/" << c.channels;
        if (c.frames == 0) {
            EXPECT_EQ(a[0], 42.0f) << "an unsupported format leaves the arrays alone";
        }
    }
    uint8_t out[8] = {};
    EXPECT_EQ(FloatToPcm(Pcm(32, 1), 2, a, b, out), 0);
    EXPECT_EQ(FloatToPcm(Pcm(16, 3), 2, a, b, out), 0);
}

TEST(SampleConversion, RemovesTheMeanOnlyWhenAsked)
{
    // A constant signal with a bit of noise on channel 2.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 1000; ++i) {
        // Channel 2 alternates between 990 and 1010, so over an even number of frames its mean is
        // 1000. Removing it leaves -10 and 10, about 0.03 either way as floats.
        int s1 = 1000, s2 = 1000 + (i % 2 ? 10 : -10);
        for (int s : {s1, s2}) {
            bytes.push_back(static_cast<uint8_t>(s));
            bytes.push_back(static_cast<uint8_t>(s >> 8));
        }
    }
    std::vector<float> a(1000), b(1000);
    // A last argument of 0 removes the mean, 1 keeps it.
    ASSERT_EQ(PcmToFloat(Pcm(16, 2), bytes.data(), static_cast<int>(bytes.size()), a.data(), b.data(), 0), 1000);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_NEAR(a[i], 0.0f, 1e-4f);
        EXPECT_NEAR(b[i], (i % 2 ? 10 : -10) / 327.68f, 1e-4f);
    }
    ASSERT_EQ(PcmToFloat(Pcm(16, 2), bytes.data(), static_cast<int>(bytes.size()), a.data(), b.data(), 1), 1000);
    EXPECT_FLOAT_EQ(a[0], 1000 / 327.68f);
}

TEST(SampleConversion, FloatsAreTruncatedTowardZeroAndWrapWithoutClipping)
{
    // 100.0f at 8 bits is 128 + 128 = 256 and wraps to 0; 150.0f at 16 bits is 49152 and wraps to
    // -16384. -0.5f at 16 bits is -163.84, cut to -163. 1e30 and NaN are expected as 0.
    struct Case {
        float value;
        uint16_t bits;
        int expected;   // the sample as the file holds it (8-bit unsigned)
    } cases[] = {
        {100.0f, 8, 0}, {100.0f, 16, -32768}, {100.0f, 24, -8388608},
        {-0.5f, 8, 128}, {-0.5f, 16, -163}, {-0.5f, 24, -41943},
        {-100.0f, 8, 0}, {-100.0f, 16, -32768}, {99.999f, 16, 32767},
        {150.0f, 16, static_cast<int16_t>(49152)}, {1e30f, 16, 0}, {NAN, 24, 0},
    };
    for (const Case& c : cases) {
        uint8_t out[3] = {};
        float y = 0;
        ASSERT_EQ(FloatToPcm(Pcm(c.bits, 1), 1, &c.value, &y, out), c.bits / 8);
        // The cast to int16_t restores the sign of the two joined bytes; Read24BitSample extends
        // the sign itself.
        int got = c.bits == 8 ? out[0] : c.bits == 16 ? static_cast<int16_t>(out[0] | (out[1] << 8)) : Read24BitSample(out);
        EXPECT_EQ(got, c.expected) << c.value << " at " << c.bits << " bits";
    }
}

TEST(SampleConversion, AlignsToWholeFramesTowardZero)
{
    WAVEFORMATEX f = Pcm(16, 2);
    EXPECT_EQ(AlignToBlock(f, 1001), 1000);
    // Rounding down instead of toward zero would give -1004 here.
    EXPECT_EQ(AlignToBlock(f, -1001), -1000);
    EXPECT_EQ(AlignToBlock(f, 0x100000003ll), 0x100000000ll);
    // Nothing can be divided by a block size of 0, so the position comes back unchanged.
    f.nBlockAlign = 0;
    EXPECT_EQ(AlignToBlock(f, 1001), 1001);
    // 6 is no power of two, so masking off low bits would not do: 1001 / 6 = 166 frames, 996
    // bytes.
    f.nBlockAlign = 6;
    EXPECT_EQ(AlignToBlock(f, 1001), 996);
}

TEST(SampleConversion, ClippedFormRoundsAndNeverWraps)
{
    // 0.0021 * 327.68 = 0.69 rounds to 1, 0.0014 gives 0.46 and rounds to 0. -101 at 8 bits would
    // be -129.28 and is held at -128.
    struct Case {
        uint16_t bits;
        float value;
        int want;
    } cases[] = {
        {16, 100.0f, 32767}, {16, -100.0f, -32768}, {16, 250.0f, 32767}, {16, -250.0f, -32768},
        {16, 0.0021f, 1}, {16, -0.0021f, -1}, {16, 0.0014f, 0}, {16, NAN, 0},
        {8, 100.0f, 127}, {8, -101.0f, -128}, {24, 100.0f, 8388607}, {24, -100.0f, -8388608},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bit " << c.value);
        const WAVEFORMATEX f = platform::MakePcmFormat(44100, c.bits, 1);
        uint8_t out[3] = {};
        // For mono the second channel may be null.
        ASSERT_EQ(FloatToPcmClipped(f, 1, &c.value, nullptr, out), c.bits / 8);
        const int got = c.bits == 8 ? out[0] - 128 : c.bits == 16 ? static_cast<int16_t>(out[0] | (out[1] << 8)) : Read24BitSample(out);
        EXPECT_EQ(got, c.want);
    }
}
