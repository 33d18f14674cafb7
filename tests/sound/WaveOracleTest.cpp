// Files written by sox, ffmpeg and libsndfile read right here, and ours read right there.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "WaveBytes.h"
#include "platform/files/File.h"
#include "sound/CWaveWnd.h"
#include "sound/WaveHeaders.h"
#include "support/MessageCapture.h"
#include "support/TempDir.h"

using namespace wavebytes;

namespace {

// The sample rates named in the reader's refusal message.
const uint32_t kRates[] = {11025, 22050, 44100, 48000, 96000, 192000};
const uint16_t kBits[] = {8, 16, 24};
// An even number, so 8-bit mono data has an even length too (300 bytes) and needs no pad byte
// behind it.
constexpr int kFrames = 300;

// The status is what std::system returned, 0 for success; -1 means the command has not been run.
struct Outcome {
    int status = -1;
    std::string errors;
};

// Runs every command, several at once (starting the other programs is what takes the time), each
// with its own error output; the outcomes stand in the order of the commands.
std::vector<Outcome> ShellAll(const std::vector<std::string>& commands, const testsupport::TempDir& dir)
{
    // Sized before the threads start and not resized after that. Each worker writes to the entries
    // whose index it drew, so no lock is needed.
    std::vector<Outcome> outcomes(commands.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands out each index once. A worker stops when it draws one past
        // the end, so the counter finishes above the number of commands.
        for (size_t i; (i = next++) < commands.size();) {
            // The index in the name keeps commands that run side by side from writing to the same
            // file. A later call with the same folder uses the names again.
            const std::string err = dir.File("stderr" + std::to_string(i) + ".txt");
            outcomes[i].status = std::system((commands[i] + " 2>" + err).c_str());
            const Bytes e = ReadFile(err);
            outcomes[i].errors.assign(e.begin(), e.end());
        }
    };
    // hardware_concurrency may return 0 when the number is not known, so there are at least two
    // workers.
    std::vector<std::thread> workers(std::max(2u, std::thread::hardware_concurrency()));
    for (auto& w : workers)
        w = std::thread(work);
    // The workers hold references to the locals above, so all of them must end before the function
    // returns.
    for (auto& w : workers)
        w.join();
    return outcomes;
}

// WAVE keeps 8-bit samples unsigned and wider ones signed, and the raw input has no header to say
// so. The helpers below put the same choice into the words of the other programs.
const char* SoxEncoding(uint16_t bits) { return bits == 8 ? "-e unsigned" : "-e signed"; }
const char* FfmpegRaw(uint16_t bits) { return bits == 8 ? "u8" : bits == 16 ? "s16le" : "s24le"; }
const char* FfmpegCodec(uint16_t bits) { return bits == 8 ? "pcm_u8" : bits == 16 ? "pcm_s16le" : "pcm_s24le"; }
const char* SndfileEncoding(uint16_t bits) { return bits == 8 ? "-pcmu8" : bits == 16 ? "-pcm16" : "-pcm24"; }

} // namespace

// The raw samples are known here, so the other programs' files are judged by the bytes they should
// contain. These programs must be installed, or the status check fails.
TEST(WaveOracle, FilesOfOtherWritersOpenWithTheirFormatOffsetAndLength)
{
    testsupport::TempDir dir;
    struct Case {
        WAVEFORMATEX format;
        Bytes samples;
        std::vector<std::pair<std::string, std::string>> files;   // writer, file
    };
    std::vector<Case> cases;
    std::vector<std::string> commands;   // one line of commands per case: the later writers read sox's file
    for (uint32_t rate : kRates)
        for (uint16_t bits : kBits)
            for (uint16_t channels : {1, 2}) {
                const std::string tag = std::to_string(rate) + "_" + std::to_string(bits) + "_" + std::to_string(channels);
                Case c{platform::MakePcmFormat(rate, bits, channels), {}, {}};
                // The seed differs from case to case, so a file mixed up with that of another case
                // does not match.
                c.samples = Pattern(static_cast<size_t>(kFrames) * c.format.nBlockAlign, rate + bits + channels);
                const std::string raw = dir.File(tag + ".raw");
                WriteFile(raw, c.samples);
                const std::string layout = " -r " + std::to_string(rate) + " -c " + std::to_string(channels);
                const std::string sox = dir.File(tag + "_sox.wav");
                // The input options stand before -i because the raw file cannot describe itself;
                // the codec after it applies to the output.
                const std::string ffIn = std::string(" -f ") + FfmpegRaw(bits) + " -ar " + std::to_string(rate) +
                                         " -ac " + std::to_string(channels) + " -i " + raw + " -c:a " + FfmpegCodec(bits);
                c.files = {{"sox", sox},
                           {"ffmpeg", dir.File(tag + "_ff.wav")},
                           {"ffmpeg -rf64 always", dir.File(tag + "_ffrf.wav")},
                           {"libsndfile", dir.File(tag + "_sf.wav")},
                           {"libsndfile rf64", dir.File(tag + "_sf.rf64")}};
                // The order matters: sndfile-convert reads the file sox has just written. Joined
                // by &&, the line ends with status 0 when all five steps worked, and a failed step
                // keeps the later ones from running.
                commands.push_back("sox -t raw" + layout + " -b " + std::to_string(bits) + " " + SoxEncoding(bits) + " " + raw + " " + sox +
                                   " && ffmpeg -v error -y" + ffIn + " " + c.files[1].second +
                                   " && ffmpeg -v error -y" + ffIn + " -rf64 always " + c.files[2].second +
                                   " && sndfile-convert " + SndfileEncoding(bits) + " " + sox + " " + c.files[3].second +
                                   " && sndfile-convert " + SndfileEncoding(bits) + " " + sox + " " + c.files[4].second);
                // The command was put together first, since c.files is not to be read after the
                // move.
                cases.push_back(std::move(c));
            }
    // All the writers have finished when this returns, so the loop below can read on a single
    // thread. Outcome i belongs to case i.
    const std::vector<Outcome> written = ShellAll(commands, dir);
    CWaveWnd wave;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.format.nSamplesPerSec << " Hz " << c.format.wBitsPerSample << " bit "
                                        << c.format.nChannels << " ch");
        ASSERT_EQ(written[i].status, 0) << written[i].errors;
        for (const auto& [writer, file] : c.files) {
            SCOPED_TRACE(writer);
            testsupport::MessageCapture box;
            WAVEFORMATEX got;
            ASSERT_EQ(wave.ReadWaveFormat(file, got), 1) << (box.Texts().empty() ? "" : box.Texts()[0]);
            EXPECT_TRUE(SameFormat(got, c.format));
            // Holds for the RF64 files as well, whether their length stands in the data chunk or
            // in ds64.
            EXPECT_EQ(wave.m_DataLength, static_cast<int64_t>(c.samples.size()));
            // The offset is right when the window starting at 0 is the samples.
            wave.m_WindowBytes = static_cast<int>(c.samples.size());
            // A window as long as the data, starting at 0, must come back whole: an offset that is
            // off by some bytes gives other bytes.
            ASSERT_EQ(wave.ReadWindow(file, 0, 0), static_cast<int>(c.samples.size()));
            EXPECT_EQ(Bytes(wave.m_WindowBuffer.get(), wave.m_WindowBuffer.get() + c.samples.size()), c.samples);
        }
    }
}

// The opposite direction: a header written here, followed by known samples, has to give three
// other programs the same samples and the same format.
TEST(WaveOracle, OurHeadersReadRightInOtherReaders)
{
    testsupport::TempDir dir;
    using Write = bool (*)(platform::File&, const WAVEFORMATEX&, uint32_t);
    // The lambdas give the three writers one signature, so that a plain function pointer can hold
    // any of them.
    struct Header {
        const char* name;
        Write write;
    } headers[] = {
        {"RIFF with its placeholder chunk", [](platform::File& f, const WAVEFORMATEX& w, uint32_t n) { return WriteRiffHeader(f, w, n); }},
        {"RF64", [](platform::File& f, const WAVEFORMATEX& w, uint32_t n) { return WriteRf64Header(f, w, n); }},
        {"short", [](platform::File& f, const WAVEFORMATEX& w, uint32_t n) { return WriteShortWaveHeader(f, w, n); }},
    };
    // The same order as raws and as the first three commands of a case, since one index is used
    // for all of them.
    const char* readers[] = {"sox", "ffmpeg", "libsndfile"};
    struct Case {
        std::string name;
        WAVEFORMATEX format;
        Bytes samples;
        std::string raws[3], soxi, ffprobe;
    };
    std::vector<Case> cases;
    std::vector<std::string> commands;   // per case: the three readers, then the two that tell the format
    int i = 0;
    for (const Header& h : headers)
        for (uint16_t bits : kBits)
            for (uint16_t channels : {1, 2}) {
                // Six pairs of bits and channels meet six rates, so each header gets the same
                // pairing: 11025 Hz for 8-bit mono up to 192000 Hz for 24-bit stereo. That keeps
                // it at 18 cases instead of 108.
                const uint32_t rate = kRates[i++ % 6];
                Case c;
                c.name = std::string(h.name) + " " + std::to_string(rate) + " Hz " + std::to_string(bits) + " bit " +
                         std::to_string(channels) + " ch";
                c.format = platform::MakePcmFormat(rate, bits, channels);
                c.samples = Pattern(static_cast<size_t>(kFrames) * c.format.nBlockAlign, i);
                // i has already been counted up, so the tags run from 1 to 18 and no two cases
                // share a file name.
                const std::string tag = std::to_string(i), ours = dir.File(tag + "_ours.wav");
                {
                    // The inner block ends this object's life before any of the readers is
                    // started.
                    platform::File out;
                    ASSERT_TRUE(out.Open(ours, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate));
                    ASSERT_TRUE(h.write(out, c.format, static_cast<uint32_t>(c.samples.size())));
                    ASSERT_EQ(out.Write(c.samples.data(), c.samples.size()), platform::WriteStatus::Ok);
                }
                c.raws[0] = dir.File(tag + "_sox.raw");
                c.raws[1] = dir.File(tag + "_ff.raw");
                c.raws[2] = dir.File(tag + "_sf.raw");
                c.soxi = dir.File(tag + "_soxi.txt");
                c.ffprobe = dir.File(tag + "_ffprobe.txt");
                // Five commands are added for each case, in the order the checks below count on;
                // adding or moving one means changing the index there.
                commands.push_back("sox " + ours + " -t raw " + c.raws[0]);
                // Copied as data, the stored sample bytes come out without being converted, so
                // they can be compared directly.
                commands.push_back("ffmpeg -v error -y -i " + ours + " -map 0:a -c copy -f data " + c.raws[1]);
                commands.push_back("sndfile-convert " + ours + " " + c.raws[2]);
                // The parentheses send all three answers into one file, one to a line: rate, bits,
                // channels.
                commands.push_back("(soxi -r " + ours + "; soxi -b " + ours + "; soxi -c " + ours + ") >" + c.soxi);
                commands.push_back("ffprobe -v error -show_entries stream=sample_rate,channels,bits_per_sample -of csv=p=0 " + ours +
                                   " >" + c.ffprobe);
                cases.push_back(std::move(c));
            }
    const std::vector<Outcome> read = ShellAll(commands, dir);
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(readers[r]);
            // Case k has its commands at k * 5 to k * 5 + 4. In case 2, ffmpeg (r = 1) is command
            // 11.
            const Outcome& o = read[k * 5 + r];
            ASSERT_EQ(o.status, 0) << o.errors;
            // A program can warn about a header and still end with 0, so an empty error output is
            // asked for as well.
            EXPECT_EQ(o.errors, "") << "complaints about the header";
            EXPECT_EQ(ReadFile(c.raws[r]), c.samples);
        }
        // And they see the format it declares.
        Bytes t = ReadFile(c.soxi), p = ReadFile(c.ffprobe);
        const std::string rate = std::to_string(c.format.nSamplesPerSec), bits = std::to_string(c.format.wBitsPerSample),
                          channels = std::to_string(c.format.nChannels);
        // One line for each soxi call, in the order the calls were made.
        EXPECT_EQ(std::string(t.begin(), t.end()), rate + "\n" + bits + "\n" + channels + "\n");
        // Here the channels come before the bits, unlike in the soxi answer.
        EXPECT_EQ(std::string(p.begin(), p.end()), rate + "," + channels + "," + bits + "\n");
    }
}

// Chunk names inside comments and titles must not draw the reader away from the real chunks. The
// files come from ffmpeg, so the metadata has the layout of a real writer.
TEST(WaveOracle, MetadataThatSpellsChunkNamesIsNotTakenForChunks)
{
    testsupport::TempDir dir;
    CWaveWnd wave;
    const WAVEFORMATEX want = platform::MakePcmFormat(48000, 16, 2);
    const Bytes samples = Pattern(static_cast<size_t>(kFrames) * want.nBlockAlign, 11);
    const std::string raw = dir.File("in.raw");
    WriteFile(raw, samples);
    // The part shared by all the cases; the options of a case and the output file are added at its
    // end.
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
        // A list of one command, so its outcome is at index 0. The same file name serves each
        // case, and -y lets ffmpeg overwrite it.
        const Outcome written = ShellAll({in + c.options + file}, dir)[0];
        ASSERT_EQ(written.status, 0) << written.errors;
        const Bytes bytes = ReadFile(file);
        // The samples are taken to be the last 1200 bytes of the file (300 frames of 4 bytes), so
        // the metadata has to come before them.
        const auto samplesStart = bytes.end() - static_cast<std::ptrdiff_t>(samples.size());
        ASSERT_NE(std::search(bytes.begin(), samplesStart, std::begin("data fmt"), std::end("data fmt") - 1), samplesStart)
            << "the metadata lies before the samples";
        testsupport::MessageCapture box;
        WAVEFORMATEX got;
        ASSERT_EQ(wave.ReadWaveFormat(file, got), 1) << (box.Texts().empty() ? "" : box.Texts()[0]);
        EXPECT_TRUE(SameFormat(got, want));
        // The real start of the samples, counted from the end of the file and so independent of
        // how long the metadata is.
        EXPECT_EQ(wave.m_DataOffset, static_cast<int64_t>(bytes.size() - samples.size()));
        EXPECT_EQ(wave.m_DataLength, static_cast<int64_t>(samples.size()));
        wave.m_WindowBytes = static_cast<int>(samples.size());
        // Reading the samples back checks that offset and length belong together, not just that
        // each number is right.
        ASSERT_EQ(wave.ReadWindow(file, 0, 0), static_cast<int>(samples.size()));
        EXPECT_EQ(Bytes(wave.m_WindowBuffer.get(), wave.m_WindowBuffer.get() + samples.size()), samples);
    }
}
