// Files written by sox, ffmpeg and libsndfile read right here, and ours read right there.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "WaveBytes.h"
#include "platform/files/File.h"
#include "sound/CWaveWnd.h"
#include "sound/WaveHeaders.h"
#include "support/MessageCapture.h"
#include "support/TempDir.h"

using namespace wavebytes;

namespace {

const uint32_t kRates[] = {11025, 22050, 44100, 48000, 96000, 192000};
const uint16_t kBits[] = {8, 16, 24};
constexpr int kFrames = 300;

// Runs a shell command with its error output kept in `errors`; returns its exit status.
int Shell(const std::string& cmd, const testsupport::TempDir& dir, std::string* errors = nullptr)
{
    std::string err = dir.File("stderr.txt");
    int rc = std::system((cmd + " 2>" + err).c_str());
    Bytes e = ReadFile(err);
    if (errors)
        errors->assign(e.begin(), e.end());
    return rc;
}

const char* SoxEncoding(uint16_t bits) { return bits == 8 ? "-e unsigned" : "-e signed"; }
const char* FfmpegRaw(uint16_t bits) { return bits == 8 ? "u8" : bits == 16 ? "s16le" : "s24le"; }
const char* FfmpegCodec(uint16_t bits) { return bits == 8 ? "pcm_u8" : bits == 16 ? "pcm_s16le" : "pcm_s24le"; }
const char* SndfileEncoding(uint16_t bits) { return bits == 8 ? "-pcmu8" : bits == 16 ? "-pcm16" : "-pcm24"; }

} // namespace

TEST(WaveOracle, FilesOfOtherWritersOpenWithTheirFormatOffsetAndLength)
{
    testsupport::TempDir dir;
    CWaveWnd wave;
    const std::string raw = dir.File("in.raw");
    for (uint32_t rate : kRates)
        for (uint16_t bits : kBits)
            for (uint16_t channels : {1, 2}) {
                const WAVEFORMATEX want = platform::MakePcmFormat(rate, bits, channels);
                const Bytes samples = Pattern(static_cast<size_t>(kFrames) * want.nBlockAlign, rate + bits + channels);
                WriteFile(raw, samples);
                const std::string layout = " -r " + std::to_string(rate) + " -c " + std::to_string(channels);
                const std::string sox = dir.File("sox.wav");
                ASSERT_EQ(Shell("sox -t raw" + layout + " -b " + std::to_string(bits) + " " + SoxEncoding(bits) + " " + raw + " " + sox, dir), 0);
                const std::string ffIn = std::string(" -f ") + FfmpegRaw(bits) + " -ar " + std::to_string(rate) +
                                         " -ac " + std::to_string(channels) + " -i " + raw + " -c:a " + FfmpegCodec(bits);
                struct Writer {
                    std::string name, command, file;
                } writers[] = {
                    {"sox", "true", sox},
                    {"ffmpeg", "ffmpeg -v error -y" + ffIn + " " + dir.File("ff.wav"), dir.File("ff.wav")},
                    {"ffmpeg -rf64 always", "ffmpeg -v error -y" + ffIn + " -rf64 always " + dir.File("ffrf.wav"), dir.File("ffrf.wav")},
                    {"libsndfile", std::string("sndfile-convert ") + SndfileEncoding(bits) + " " + sox + " " + dir.File("sf.wav"), dir.File("sf.wav")},
                    {"libsndfile rf64", std::string("sndfile-convert ") + SndfileEncoding(bits) + " " + sox + " " + dir.File("sf.rf64"), dir.File("sf.rf64")},
                };
                for (const Writer& w : writers) {
                    SCOPED_TRACE(testing::Message() << w.name << " " << rate << " Hz " << bits << " bit " << channels << " ch");
                    ASSERT_EQ(Shell(w.command, dir), 0);
                    testsupport::MessageCapture box;
                    WAVEFORMATEX got;
                    ASSERT_EQ(wave.ReadWaveFormat(w.file, got), 1) << (box.Texts().empty() ? "" : box.Texts()[0]);
                    EXPECT_TRUE(SameFormat(got, want));
                    EXPECT_EQ(wave.m_DataLength, static_cast<int64_t>(samples.size()));
                    // The offset is right when the window starting at 0 is the samples.
                    wave.m_WindowBytes = static_cast<int>(samples.size());
                    ASSERT_EQ(wave.ReadWindow(w.file, 0, 0), static_cast<int>(samples.size()));
                    EXPECT_EQ(Bytes(wave.m_WindowBuffer.get(), wave.m_WindowBuffer.get() + samples.size()), samples);
                }
            }
}

TEST(WaveOracle, OurHeadersReadRightInOtherReaders)
{
    testsupport::TempDir dir;
    using Write = bool (*)(platform::File&, const WAVEFORMATEX&, uint32_t);
    struct Header {
        const char* name;
        Write write;
    } headers[] = {
        {"RIFF with its placeholder chunk", [](platform::File& f, const WAVEFORMATEX& w, uint32_t n) { return WriteRiffHeader(f, w, n); }},
        {"RF64", [](platform::File& f, const WAVEFORMATEX& w, uint32_t n) { return WriteRf64Header(f, w, n); }},
        {"short", [](platform::File& f, const WAVEFORMATEX& w, uint32_t n) { return WriteShortWaveHeader(f, w, n); }},
    };
    int i = 0;
    for (const Header& h : headers)
        for (uint16_t bits : kBits)
            for (uint16_t channels : {1, 2}) {
                const uint32_t rate = kRates[i++ % 6];
                SCOPED_TRACE(testing::Message() << h.name << " " << rate << " Hz " << bits << " bit " << channels << " ch");
                const WAVEFORMATEX f = platform::MakePcmFormat(rate, bits, channels);
                const Bytes samples = Pattern(static_cast<size_t>(kFrames) * f.nBlockAlign, i);
                const std::string ours = dir.File("ours.wav");
                {
                    platform::File out;
                    ASSERT_TRUE(out.Open(ours, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate));
                    ASSERT_TRUE(h.write(out, f, static_cast<uint32_t>(samples.size())));
                    ASSERT_EQ(out.Write(samples.data(), samples.size()), platform::WriteStatus::Ok);
                }
                struct Reader {
                    const char* name;
                    std::string command, raw;
                } readers[] = {
                    {"sox", "sox " + ours + " -t raw " + dir.File("sox.raw"), dir.File("sox.raw")},
                    {"ffmpeg", "ffmpeg -v error -y -i " + ours + " -map 0:a -c copy -f data " + dir.File("ff.raw"), dir.File("ff.raw")},
                    {"libsndfile", "sndfile-convert " + ours + " " + dir.File("sf.raw"), dir.File("sf.raw")},
                };
                for (const Reader& r : readers) {
                    SCOPED_TRACE(r.name);
                    std::string errors;
                    ASSERT_EQ(Shell(r.command, dir, &errors), 0) << errors;
                    EXPECT_EQ(errors, "") << "complaints about the header";
                    EXPECT_EQ(ReadFile(r.raw), samples);
                }
                // And they see the format it declares.
                Shell("(soxi -r " + ours + "; soxi -b " + ours + "; soxi -c " + ours + ") >" + dir.File("soxi.txt"), dir);
                Shell("ffprobe -v error -show_entries stream=sample_rate,channels,bits_per_sample -of csv=p=0 " + ours + " >" +
                          dir.File("ffprobe.txt"), dir);
                Bytes t = ReadFile(dir.File("soxi.txt")), p = ReadFile(dir.File("ffprobe.txt"));
                const std::string r = std::to_string(rate), b = std::to_string(bits), c = std::to_string(channels);
                EXPECT_EQ(std::string(t.begin(), t.end()), r + "\n" + b + "\n" + c + "\n");
                EXPECT_EQ(std::string(p.begin(), p.end()), r + "," + c + "," + b + "\n");
            }
}

TEST(WaveOracle, MetadataThatSpellsChunkNamesIsNotTakenForChunks)
{
    testsupport::TempDir dir;
    CWaveWnd wave;
    const WAVEFORMATEX want = platform::MakePcmFormat(48000, 16, 2);
    const Bytes samples = Pattern(static_cast<size_t>(kFrames) * want.nBlockAlign, 11);
    const std::string raw = dir.File("in.raw");
    WriteFile(raw, samples);
    const std::string in = "ffmpeg -v error -y -f s16le -ar 48000 -ac 2 -i " + raw + " -c:a pcm_s16le ";
    // The texts hold the chunk names; a title of odd length gives a padded sub-chunk.
    const std::string text = " -metadata comment='the data chunk follows the fmt chunk' -metadata title='data fmt ds64' ";
    struct Case {
        const char* name;
        std::string options;
    } cases[] = {
        {"RIFF with a LIST chunk", text},
        {"RIFF with a LIST and a bext chunk", text + "-write_bext 1 -metadata description='fmt data' "},
        {"RF64 with a LIST and a bext chunk", text + "-write_bext 1 -metadata description='fmt data' -rf64 always "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File("meta.wav");
        ASSERT_EQ(Shell(in + c.options + file, dir), 0);
        const Bytes bytes = ReadFile(file);
        const auto samplesStart = bytes.end() - static_cast<std::ptrdiff_t>(samples.size());
        ASSERT_NE(std::search(bytes.begin(), samplesStart, std::begin("data fmt"), std::end("data fmt") - 1), samplesStart)
            << "the metadata lies before the samples";
        testsupport::MessageCapture box;
        WAVEFORMATEX got;
        ASSERT_EQ(wave.ReadWaveFormat(file, got), 1) << (box.Texts().empty() ? "" : box.Texts()[0]);
        EXPECT_TRUE(SameFormat(got, want));
        EXPECT_EQ(wave.m_DataOffset, static_cast<int64_t>(bytes.size() - samples.size()));
        EXPECT_EQ(wave.m_DataLength, static_cast<int64_t>(samples.size()));
        wave.m_WindowBytes = static_cast<int>(samples.size());
        ASSERT_EQ(wave.ReadWindow(file, 0, 0), static_cast<int>(samples.size()));
        EXPECT_EQ(Bytes(wave.m_WindowBuffer.get(), wave.m_WindowBuffer.get() + samples.size()), samples);
    }
}
