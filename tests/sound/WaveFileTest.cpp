/*
 * Drives the WAVE header writers and the file side of CWaveWnd with real files in a temporary
 * folder. ReadWaveFormat leaves the format, data offset and data length in the object, and
 * ReadWindow is called after it; OpenPlayFile needs no such call and leaves the file open at its
 * first sample. Recording sets the format and path, then runs CreateRecordFile, writes to
 * m_MainFile, and ends with FinishRecordFile, which takes the length from the file itself. Message
 * boxes are captured, so a refusal is checked by its text.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WaveBytes.h"
#include "platform/files/File.h"
#include "platform/files/FreeSpace.h"
#include "sound/CWaveWnd.h"
#include "sound/WaveHeaders.h"
#include "support/MessageCapture.h"
#include "support/TempDir.h"

using namespace wavebytes;
using platform::File;

namespace {

// These are compared whole with the text shown, so a change of wording in the reader has to be
// made here too.
const std::string kNoFile = "ファイルがオープンできませんでした。";
const std::string kNoRiff = "RIFF タグが見つかりませんでした。";
const std::string kNoFmt = "fmt タグが見つかりませんでした。";
const std::string kNoData = "data 部がありません。";

// Runs a header writer on a new file and returns what reached the disk. The file is closed before
// it is read back by name, so nothing can still be waiting in the File object.
Bytes WriteWith(const std::function<bool(File&)>& write)
{
    testsupport::TempDir dir;
    File f;
    EXPECT_TRUE(f.Open(dir.File("h.wav"), File::ModeWrite | File::ModeCreate));
    EXPECT_TRUE(write(f));
    f.Close();
    return ReadFile(dir.File("h.wav"));
}

} // namespace

TEST(WaveHeaders, AreWrittenByteForByte)
{
    // The RIFF header is 82 bytes long: 12 at the front, 26 for fmt, 36 for a zeroed chunk and 8
    // for the data header. With 1000 bytes of samples its RIFF size is 82 + 1000 - 8 = 1074, or
    // 0x432. RF64 has the same length, with a ds64 chunk of 36 bytes ahead of fmt. The short
    // header leaves the extra chunk out and takes 46.
    struct Case {
        const char* name;
        std::function<bool(File&)> write;
        std::string hex;
    } cases[] = {
        {"RIFF 44100 Hz 16-bit stereo, 1000 bytes",
         [](File& f) { return WriteRiffHeader(f, platform::MakePcmFormat(44100, 16, 2), 1000); },
         "524946463204000057415645666d7420120000000100020044ac000010b10200"
         "04001000000044554d591c000000000000000000000000000000000000000000"
         "0000000000000000000064617461e8030000"},
        {"RF64 48000 Hz 24-bit stereo, 0x123456789 bytes",
         [](File& f) { return WriteRf64Header(f, platform::MakePcmFormat(48000, 24, 2), 0x123456789ull); },
         "52463634ffffffff57415645647336341c000000d36745230100000089674523"
         "0100000041918b300000000000000000666d7420120000000100020080bb0000"
         "0065040006001800000064617461ffffffff"},
        {"short header 11025 Hz 8-bit mono, 5 bytes",
         [](File& f) { return WriteShortWaveHeader(f, platform::MakePcmFormat(11025, 8, 1), 5); },
         "524946462b00000057415645666d74201200000001000100112b0000112b0000"
         "0100080000006461746105000000"},
    };
    // In the RF64 case the real sizes stand in ds64: 0x123456789 + 74 = 0x1234567D3 for the file,
    // and 0x123456789 / 6 = 814453057 frames, rounded down.
    for (const auto& c : cases)
        EXPECT_EQ(WriteWith(c.write), FromHex(c.hex)) << c.name;

    // A block align of 0 counts the samples in fours, and says so in the format written.
    WAVEFORMATEX odd = platform::MakePcmFormat(44100, 16, 2);
    odd.nBlockAlign = 0;
    Bytes h = WriteWith([&](File& f) { return WriteRf64Header(f, odd, 4000); });
    ASSERT_EQ(h.size(), 82u);
    // The ds64 body starts at byte 20 and the frame count 16 bytes into it: 4000 / 4 = 1000.
    EXPECT_EQ(h[36], 1000 & 0xFF);
    EXPECT_EQ(h[37], 1000 >> 8);
    // The fmt body starts at 56, with the block align 12 bytes in.
    EXPECT_EQ(h[56 + 12], 4);
    // The 4 is put into a copy; the caller's format still holds 0.
    EXPECT_EQ(odd.nBlockAlign, 0);

    File full;
    // This device opens for writing but has no room for a byte, so the failure must come back
    // through the writer's result.
    ASSERT_TRUE(full.Open("/dev/full", File::ModeWrite));
    EXPECT_FALSE(WriteRiffHeader(full, odd, 0));
}

namespace {

// For a file that opens, offset is where its first sample lies and length how many bytes are
// accepted as samples. For a refused file neither is compared.
struct MadeFile {
    const char* name;
    Bytes bytes;
    std::string message;   // empty: opens
    int64_t offset = 0;
    int64_t length = 0;
};

Bytes Zeros(size_t n) { return Bytes(n, 0); }

Bytes Fmt18(uint32_t rate, uint16_t bits, uint16_t channels)
{
    // The two added bytes are the size of the extra part, here 0.
    Bytes b = Fmt16(rate, bits, channels);
    Put16(b, 0);
    return b;
}

// An extensible format of 40 bytes naming PCM as its sub-format.
Bytes Fmt40(uint32_t rate, uint16_t bits, uint16_t channels)
{
    // The extra size of 22 covers the valid bits (2), the speaker mask (4) and the sub-format
    // (16), which with the 18 bytes before them makes 40.
    Bytes b = Fmt16(rate, bits, channels);
    b[0] = 0xFE;
    b[1] = 0xFF;
    Put16(b, 22);
    Put16(b, bits);
    // Speaker mask: 3 is front left and right, 4 is front centre.
    Put32(b, channels == 2 ? 3 : 4);
    Put(b, FromHex("0100000000001000800000aa00389b71"));
    return b;
}

// "fmt " or "data" starting at an exact offset, behind a chunk that fills the bytes before it.
Bytes Filler(size_t from, size_t to) { return Chunk("JUNK", Zeros(to - from - 8)); }

// The filler's body is offset - 20 bytes, 478 for an offset of 498. The offset must be even and at
// least 20: Chunk pads an odd body, which would push fmt one byte further.
Bytes FmtAt(size_t offset)
{
    return Riff({Filler(12, offset), Chunk("fmt ", Fmt16(44100, 16, 2)), Chunk("data", Pattern(64))});
}

Bytes DataAt(size_t offset)
{
    // This chunk is 24 bytes, so the filler starts at 36. Data at 9998 then has its samples at
    // 10006.
    const Bytes fmt = Chunk("fmt ", Fmt16(44100, 16, 2));
    return Riff({fmt, Filler(12 + fmt.size(), offset), Chunk("data", Pattern(64))});
}

// The length comes from the array type, so NULs in the middle count and just the closing one is
// cut. Going through a C string would stop at the first NUL.
template <size_t N>
Bytes Text(const char (&s)[N]) { return Bytes(s, s + N - 1); }   // with the NULs inside it

// Expected offsets are sums of whole chunks: 12 for the file header, 24 for a 16-byte fmt and 8
// for the data header give 44. The cases fall into files whose chunks line up, files that need the
// byte scan, formats to refuse, and odd or missing sizes.
std::vector<MadeFile> MadeFiles()
{
    std::vector<MadeFile> m;
    const Bytes fmt = Chunk("fmt ", Fmt16(44100, 16, 2));
    m.push_back({"plain 16-byte fmt", Riff({fmt, Chunk("data", Pattern(400))}), "", 44, 400});
    m.push_back({"fmt at 498", FmtAt(498), "", 498 + 24 + 8, 64});
    // Refused, while "fmt at 499" further down opens: a fmt chunk has to start before byte 500.
    m.push_back({"fmt at 500", FmtAt(500), kNoFmt});
    m.push_back({"data at 9998", DataAt(9998), "", 10006, 64});
    // Refused, while "data at 9999" opens: the data chunk has to start before byte 10000.
    m.push_back({"data at 10000", DataAt(10000), kNoData});
    // Chunks are found where chunks start, never inside another chunk's body.
    m.push_back({"a LIST before fmt that says \"fmt \"", Riff({Chunk("LIST", Text("INFOICMT\x0a\0\0\0fmt \x10\0\0\0xy")), fmt, Chunk("data", Pattern(40))}),
                 "", 12 + 30 + 24 + 8, 40});
    // The LIST takes 28 bytes with its header. Its inner "data" names a size of 1000, so a plain
    // search would give both a wrong offset and a wrong length.
    m.push_back({"a LIST before data that says \"data\"", Riff({fmt, Chunk("LIST", Text("INFOICMT\x08\0\0\0data\xe8\x03\0\0")), Chunk("data", Pattern(40))}),
                 "", 36 + 28 + 8, 40});
    // 8 + 7 + 1 pad byte = 16; without counting the pad the next chunk would be looked for one
    // byte early.
    m.push_back({"a LIST of odd size with its pad byte", Riff({fmt, Chunk("LIST", Pattern(7)), Chunk("data", Pattern(400))}), "", 36 + 16 + 8, 400});
    // Where the walk finds nothing, a byte scan does: files whose chunks do not line up.
    m.push_back({"\"fmt \" only inside a chunk", [&] {
                     // The LIST starts at 12, so this inner "fmt " lies at byte 20, where a walk
                     // from chunk to chunk does not stop.
                     Bytes list = Text("fmt \x10\0\0\0");
                     Put(list, Fmt16(48000, 16, 1));
                     return Riff({Chunk("LIST", list), Chunk("data", Pattern(40))});
                 }(), "", 12 + 32 + 8, 40});
    // The match is at byte 44 and its samples start at 52. Those 8 bytes are the JUNK chunk's own
    // header, which shows that the inner size is taken as it stands.
    m.push_back({"\"data\" only inside a chunk", Riff({fmt, Chunk("LIST", Text("data\x08\0\0\0")), Chunk("JUNK", Pattern(8))}),
                 "", 36 + 16, 8});
    // The body really has 8 bytes, so data starts at 52 and not 100000 bytes further on.
    m.push_back({"a chunk whose size runs past the file", Riff({fmt, Chunk("LIST", Pattern(8), 100000), Chunk("data", Pattern(40))}),
                 "", 36 + 16 + 8, 40});
    // Added in 32 bits, this size would act as -1 and send a walk backwards; the result has to be
    // the same as for the size before.
    m.push_back({"a LIST size of 0xFFFFFFFF", Riff({fmt, Chunk("LIST", Pattern(8), 0xFFFFFFFF), Chunk("data", Pattern(40))}),
                 "", 36 + 16 + 8, 40});
    // The format body is still read at byte 20 and data still found at 44, whatever size fmt
    // declares.
    m.push_back({"fmt size 0xFFFFFFFF", Riff({Chunk("fmt ", Fmt16(44100, 16, 2), 0xFFFFFFFF), Chunk("data", Pattern(64))}), "", 44, 64});
    m.push_back({"fmt size past the end", Riff({Chunk("fmt ", Fmt16(44100, 16, 2), 1000), Chunk("data", Pattern(64))}), "", 44, 64});
    // A walk that allows for the pad byte looks at 52, but data starts at 51.
    m.push_back({"an odd JUNK chunk without its pad byte", Riff({fmt, Chunk("JUNK", Pattern(7), -1, false), Chunk("data", Pattern(40))}),
                 "", 36 + 15 + 8, 40});
    // An odd start takes an odd body without padding: 20 + 479 = 499.
    m.push_back({"fmt at 499", Riff({Chunk("JUNK", Zeros(499 - 20), -1, false), fmt, Chunk("data", Pattern(64))}), "", 499 + 24 + 8, 64});
    m.push_back({"data at 9999", Riff({fmt, Chunk("JUNK", Zeros(9999 - 44), -1, false), Chunk("data", Pattern(64))}), "", 9999 + 8, 64});
    // 18 bytes of body where 40 are declared, so data starts at 12 + 26 = 38. The extensible tag
    // is accepted although the sub-format is not there.
    m.push_back({"an extensible fmt of 40 bytes with its body cut", [&] {
                     Bytes ext = Fmt16(96000, 24, 2);
                     ext[0] = 0xFE;
                     ext[1] = 0xFF;
                     Put16(ext, 22);
                     return Riff({Chunk("fmt ", ext, 40), Chunk("data", Pattern(600))});
                 }(), "", 46, 600});
    // 4095 / 4 = 1023 whole frames, which are 4092 bytes.
    m.push_back({"data that ends inside a frame", Riff({fmt, Chunk("data", Pattern(4095))}), "", 44, 4092});
    m.push_back({"32-bit", Riff({Chunk("fmt ", Fmt16(44100, 32, 2)), Chunk("data", Pattern(64))}),
                 "このファイルのデータビットは 32 bit です。\nPexamon は 8 bit か 16 bit  か 24 bit のデータのみサポートしています。"});
    m.push_back({"8000 Hz", Riff({Chunk("fmt ", Fmt16(8000, 16, 1)), Chunk("data", Pattern(64))}),
                 "このファイルのサンプリング周波数は 8000 Hzです。\nPexamon は 192KHz, 96KHz 48KHz 44.1KHz, 22.05KHz 11.025KHz のサンプリング周波数のデータのみサポートしています。"});
    // Both values are out of range, but one message is expected, so the order of the checks
    // matters.
    m.push_back({"32-bit at 8000 Hz: bits first", Riff({Chunk("fmt ", Fmt16(8000, 32, 1)), Chunk("data", Pattern(64))}),
                 "このファイルのデータビットは 32 bit です。\nPexamon は 8 bit か 16 bit  か 24 bit のデータのみサポートしています。"});
    m.push_back({"three channels", Riff({Chunk("fmt ", Fmt16(48000, 16, 3)), Chunk("data", Pattern(60))}),
                 "このファイルのチャンネル数は 3 です。\nPexamon は 1 チャンネルか 2 チャンネルのデータのみサポートしています。"});
    Bytes badAlign = Fmt16(48000, 16, 2);
    // Byte 12 is the low byte of the block align: 2 where 2 * 16 / 8 = 4 is needed.
    badAlign[12] = 2;
    m.push_back({"block align not channels x bits / 8", Riff({Chunk("fmt ", badAlign), Chunk("data", Pattern(60))}),
                 "このファイルのブロックサイズは 2 バイトです。\nPexamon は チャンネル数 x ビット数 / 8 のブロックサイズのデータのみサポートしています。"});
    m.push_back({"40-byte extensible fmt", Riff({Chunk("fmt ", Fmt40(96000, 24, 2)), Chunk("data", Pattern(600))}), "", 68, 600});
    // The body is odd, so a pad byte follows it in the file; it must not be counted as a 34th
    // sample.
    m.push_back({"18-byte fmt", Riff({Chunk("fmt ", Fmt18(22050, 8, 1)), Chunk("data", Pattern(33))}), "", 46, 33});
    // The length is held to the 100 bytes that are there.
    m.push_back({"data declared longer than the file", Riff({fmt, Chunk("data", Pattern(100), 1000000)}), "", 44, 100});
    // A size of 0 is believed: the 400 bytes behind the header are not offered as samples.
    m.push_back({"recording stopped before its final header", Riff({fmt, Chunk("data", Pattern(400), 0)}), "", 44, 0});
    m.push_back({"RIFF size that disagrees", [&] { Bytes b = Riff({fmt, Chunk("data", Pattern(8))}); b[4] = b[5] = b[6] = b[7] = 0; return b; }(), "", 44, 8});
    Bytes ds64;
    // File size, data size, frame count and an empty table, 28 bytes in all. The file size of 0
    // does not keep the cases below from opening.
    Put64(ds64, 0); Put64(ds64, 4000); Put64(ds64, 1000); Put32(ds64, 0);
    // 0xFFFFFFFF in the data chunk sends the reader to ds64 for the 4000. The offset is 12 + 36 +
    // 24 + 8 = 80.
    m.push_back({"RF64 with ds64", Riff({Chunk("ds64", ds64), fmt, Chunk("data", Pattern(4000), 0xFFFFFFFF)}, "RF64"), "", 80, 4000});
    // Behind a data chunk of no stated size there is no next chunk to find: the data is the rest.
    m.push_back({"RF64 with ds64 after data", [&] {
                     // 100 bytes of samples and the 36 bytes of the ds64 chunk behind them make
                     // 136, which is 34 whole frames.
                     Bytes b = Riff({fmt, Chunk("data", Pattern(100), 0xFFFFFFFF)}, "RF64");
                     Put(b, Chunk("ds64", ds64));
                     return b;
                 }(), "", 44, 136});
    // Without the ds64's size the data would run on into the LIST behind it.
    m.push_back({"RF64 with an odd JUNK chunk without its pad byte before ds64",
                 Riff({Chunk("JUNK", Pattern(7), -1, false), Chunk("ds64", ds64), fmt, Chunk("data", Pattern(4000), 0xFFFFFFFF),
                       Chunk("LIST", Pattern(40))}, "RF64"),
                 "", 12 + 15 + 36 + 24 + 8, 4000});
    // The size ds64 declares for itself is wrong here, yet the 4000 inside it must still be used.
    for (uint32_t size : {0u, 0xFFFFFFFFu})
        m.push_back({size ? "RF64 with a ds64 size of 0xFFFFFFFF" : "RF64 with a ds64 size of 0",
                     Riff({Chunk("ds64", ds64, size), fmt, Chunk("data", Pattern(4000), 0xFFFFFFFF)}, "RF64"), "", 80, 4000});
    // A real 32-bit size is used as it is, with no ds64 needed.
    m.push_back({"RF64 with a 32-bit data size", Riff({fmt, Chunk("data", Pattern(100))}, "RF64"), "", 44, 100});
    // With no size anywhere the samples run to the end of the file.
    m.push_back({"RF64 without any size", Riff({fmt, Chunk("data", Pattern(100), 0xFFFFFFFF)}, "RF64"), "", 44, 100});
    m.push_back({"no RIFF tag", [&] { Bytes b = Riff({fmt, Chunk("data", Pattern(8))}); b[0] = 'X'; return b; }(), kNoRiff});
    // The file opens, so the message is about the missing tag and not about opening.
    m.push_back({"empty file", {}, kNoRiff});
    m.push_back({"no data chunk", Riff({fmt, Chunk("LIST", Pattern(20))}), kNoData});
    // 110 bytes keep the fmt header at 100 and 2 bytes of its body, too few for a format.
    Bytes cut = FmtAt(100);
    cut.resize(110);
    m.push_back({"cut inside the format", cut, kNoFmt});
    return m;
}

} // namespace

TEST(WaveRead, TheMadeFilesOpenOrAreRefusedWithTheirMessage)
{
    testsupport::TempDir dir;
    // One object reads all the files, so anything left over from one would show in the next.
    CWaveWnd wave;
    for (const MadeFile& c : MadeFiles()) {
        SCOPED_TRACE(c.name);
        std::string path = dir.File("made.wav");
        WriteFile(path, c.bytes);
        testsupport::MessageCapture box;
        // Cleared for each file, so that a refusal can be seen to leave the sample rate at 0.
        wave.m_WaveFormat = WAVEFORMATEX{};
        WAVEFORMATEX out;
        int ok = wave.ReadWaveFormat(path, out);
        if (c.message.empty()) {
            EXPECT_EQ(ok, 1);
            EXPECT_TRUE(box.Texts().empty());
            EXPECT_EQ(wave.m_DataOffset, c.offset);
            EXPECT_EQ(wave.m_DataLength, c.length);
            WAVEFORMATEX now;
            wave.GetWaveFormat(now);
            EXPECT_TRUE(SameFormat(now, out));
            // An extensible format comes out as plain PCM without extra bytes, like the others.
            EXPECT_EQ(out.wFormatTag, WAVE_FORMAT_PCM);
            EXPECT_EQ(out.cbSize, 0);
            EXPECT_EQ(out.nBlockAlign, out.nChannels * out.wBitsPerSample / 8);
            EXPECT_FALSE(wave.m_MainFile.IsOpen());
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(box.Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(wave.m_WaveFormat.nSamplesPerSec, 0u) << "the engine's format changes only on success";
        }
    }
    // What is no regular file is refused at once, a pipe without a writer too.
    const std::string fifo = dir.File("pipe.wav");
    // Opening a pipe to read waits for a writer, and there is none, so a reader that opened it
    // before checking its kind would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir.File("missing.wav"), dir.Path(), fifo}) {
        SCOPED_TRACE(path);
        testsupport::MessageCapture box;
        WAVEFORMATEX out;
        EXPECT_EQ(wave.ReadWaveFormat(path, out), 0);
        EXPECT_EQ(box.Texts(), std::vector<std::string>{kNoFile});
    }
}

TEST(WaveRead, OpenPlayFileLeavesTheMainFileAtTheFirstSample)
{
    testsupport::TempDir dir;
    Bytes samples = Pattern(400);
    // The LIST of 16 bytes moves the first sample to byte 60, so a fixed offset of 44 would read
    // the wrong bytes.
    WriteFile(dir.File("a.wav"), Riff({Chunk("fmt ", Fmt16(44100, 16, 2)), Chunk("LIST", Pattern(7)), Chunk("data", samples)}));
    CWaveWnd wave;
    // A value other than 0 shows that opening resets the counter.
    wave.m_FileByteCounter = 99;
    ASSERT_EQ(wave.OpenPlayFile(dir.File("a.wav")), 1);
    EXPECT_EQ(wave.m_FileByteCounter, 0);
    uint8_t first[4];
    ASSERT_EQ(wave.m_MainFile.Read(first, 4), 4u);
    EXPECT_EQ(Bytes(first, first + 4), Bytes(samples.begin(), samples.begin() + 4));

    // Not a WAVE file: closed again without a message of its own.
    WriteFile(dir.File("b.wav"), Bytes(100, 'x'));
    testsupport::MessageCapture box;
    EXPECT_EQ(wave.OpenPlayFile(dir.File("b.wav")), 0);
    EXPECT_FALSE(wave.m_MainFile.IsOpen());
    // This check has to come before the next call, which does show a message.
    EXPECT_TRUE(box.Texts().empty());
    EXPECT_EQ(wave.OpenPlayFile(dir.File("none.wav")), 0);
    EXPECT_EQ(box.Texts(), std::vector<std::string>{"File Open Error PreparePlayFile"});
}

TEST(WaveRead, WindowsEndAtOrStartAtThePositionAndAreZeroFilled)
{
    testsupport::TempDir dir;
    const Bytes samples = Pattern(1000);
    // 58 bytes with its header, so the file ends 1058 bytes after the first sample.
    const Bytes trailer = Chunk("LIST", Pattern(50, 7));
    WriteFile(dir.File("a.wav"), Riff({Chunk("fmt ", Fmt16(44100, 16, 2)), Chunk("data", samples), trailer}));
    CWaveWnd wave;
    WAVEFORMATEX f;
    ASSERT_EQ(wave.ReadWaveFormat(dir.File("a.wav"), f), 1);
    const int w = 400;
    wave.m_WindowBytes = w;
    Bytes after = samples;
    Put(after, trailer);

    // In mode 1 the window ends at the position, in mode 0 it starts there. Position 100 in mode 1
    // covers -300 to 100: 300 zeros, then 100 bytes, counted as a whole window. Position 1100
    // covers 700 to 1100, but the file ends at 1058, so 358 are read. Mode 0 stops at the data
    // length: from 800 there are 200 bytes.
    struct Case {
        int64_t position;
        int mode;
        int result;
        int64_t zerosBefore;   // leading zero bytes, then bytes of the data (and what follows it) from `from`
        int64_t from;
    } cases[] = {
        {0, 1, w, w, 0},          // nothing before the data: all zero, yet a whole window
        {100, 1, w, 300, 0},
        {1000, 1, w, 0, 600},
        {1040, 1, w, 0, 640},     // the end is not held to the data: the trailer is read as it is
        {1100, 1, 358 - 0, 0, 700},   // runs out at the file's end: short and zero-filled
        {0, 0, w, 0, 0},
        {800, 0, 200, 0, 800},
        {1000, 0, 0, w, 0},       // at the data length: nothing
        {5000, 0, 0, w, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " mode " << c.mode);
        // The filling goes 16 bytes past the window, so stale bytes inside it and writes behind it
        // both show. The buffer must hold at least w + 16 bytes.
        std::memset(wave.m_WindowBuffer.get(), 0xAA, w + 16);
        EXPECT_EQ(wave.ReadWindow(dir.File("a.wav"), c.position, c.mode), c.result);
        const uint8_t* b = wave.m_WindowBuffer.get();
        int64_t i = 0;
        for (; i < c.zerosBefore; ++i)
            ASSERT_EQ(b[i], 0) << i;
        for (int64_t k = c.from; i < w && k < static_cast<int64_t>(after.size()); ++i, ++k) {
            // The comparison bytes include the trailer, which mode 0 must not reach.
            if (c.mode != 1 && k >= 1000)
                break;
            ASSERT_EQ(b[i], after[k]) << i;
        }
        for (; i < w; ++i)
            ASSERT_EQ(b[i], 0) << i;
        EXPECT_EQ(b[w], 0xAA) << "nothing beyond the window is touched";
    }
    std::memset(wave.m_WindowBuffer.get(), 0xAA, w);
    // A file that has gone gives 0, and the window is cleared instead of keeping old samples.
    EXPECT_EQ(wave.ReadWindow(dir.File("gone.wav"), 0, 0), 0);
    EXPECT_EQ(wave.m_WindowBuffer[0], 0);
    EXPECT_EQ(wave.m_WindowBuffer[w - 1], 0);
}

TEST(RecordFile, IsCreatedWithAProvisionalHeaderAndFinishedWithItsSizes)
{
    testsupport::TempDir dir;
    CWaveWnd wave;
    // The format and the path are set before CreateRecordFile, which writes one into the header
    // and creates the file under the other.
    wave.m_WaveFormat = platform::MakePcmFormat(48000, 24, 2);
    wave.m_CurrentPath = dir.File("temp.wav");
    ASSERT_EQ(wave.CreateRecordFile(), 1);
    auto free = platform::FreeBytes(dir.Path());
    ASSERT_TRUE(free.has_value());
    // The limit is the free space less a million bytes. Other programs change the free space
    // between the two readings, hence the 64 MiB of tolerance.
    EXPECT_NEAR(static_cast<double>(wave.m_RecordByteLimit), static_cast<double>(*free) - 1e6, 64.0 * 1024 * 1024);
    const Bytes samples = Pattern(6 * 5000);
    ASSERT_EQ(wave.m_MainFile.Write(samples.data(), samples.size()), platform::WriteStatus::Ok);

    // Stopped here, the file opens as one without samples.
    Bytes provisional = ReadFile(wave.m_CurrentPath);
    // The bytes were read while m_MainFile was still open, so the header has to be in the file
    // well before the recording is finished.
    Bytes expected = WriteWith([&](File& f) { return WriteRiffHeader(f, wave.m_WaveFormat, 0); });
    EXPECT_EQ(Bytes(provisional.begin(), provisional.begin() + 82), expected);

    // The position ends up this far before the end of the data: 30000 - 6000 = 24000.
    wave.m_ShownRange = 6000;
    ASSERT_EQ(wave.FinishRecordFile(), 1);
    EXPECT_EQ(wave.m_DataOffset, 82);
    EXPECT_EQ(wave.m_DataLength, 30000);
    EXPECT_EQ(wave.m_Position, 24000);
    Bytes finished = ReadFile(wave.m_CurrentPath);
    // The header is replaced in place by one of the same length, so the samples behind it stay
    // where they are.
    expected = WriteWith([&](File& f) { return WriteRiffHeader(f, wave.m_WaveFormat, 30000); });
    EXPECT_EQ(Bytes(finished.begin(), finished.begin() + 82), expected);
    EXPECT_EQ(Bytes(finished.begin() + 82, finished.end()), samples);

    CWaveWnd reader;
    WAVEFORMATEX f;
    ASSERT_EQ(reader.ReadWaveFormat(wave.m_CurrentPath, f), 1);
    EXPECT_TRUE(SameFormat(f, wave.m_WaveFormat));
    EXPECT_EQ(reader.m_DataOffset, 82);
    EXPECT_EQ(reader.m_DataLength, 30000);

    EXPECT_FALSE(wave.m_MainFile.IsOpen()) << "finished, the file is closed";

    // Longer than the 30000 bytes recorded, so the position is held at 0 instead of going
    // negative.
    wave.m_ShownRange = 100000;
    // Opened without the create and truncate modes, because FinishRecordFile measures the file and
    // the recorded bytes have to stay.
    ASSERT_TRUE(wave.m_MainFile.Open(wave.m_CurrentPath, File::ModeWrite));
    ASSERT_EQ(wave.FinishRecordFile(), 1);
    EXPECT_EQ(wave.m_Position, 0);
}

TEST(RecordFile, FailuresAreToldOrLeaveTheFileAsItWas)
{
    testsupport::TempDir dir;
    CWaveWnd wave;
    wave.m_WaveFormat = platform::MakePcmFormat(44100, 16, 2);
    wave.m_CurrentPath = dir.File("no/such/folder/temp.wav");
    testsupport::MessageCapture box;
    EXPECT_EQ(wave.CreateRecordFile(), 0);
    EXPECT_EQ(box.Texts(), std::vector<std::string>{"テンポラリファイル " + wave.m_CurrentPath +
                                                    " は開けませんでした。\r\nPexamonメニュー[表示]-[設定] [録音]タブでテンポラリーファイルを設定してください。"});
    box.messages.clear();
    // A marker: with no file open, FinishRecordFile returns 0, changes nothing and shows nothing.
    wave.m_DataLength = 77;
    EXPECT_EQ(wave.FinishRecordFile(), 0);
    EXPECT_EQ(wave.m_DataLength, 77);
    EXPECT_TRUE(box.Texts().empty());

    // A file cut inside its header by a full disk still gets a whole header, for no samples.
    wave.m_CurrentPath = dir.File("cut.wav");
    // 40 bytes less the 82 of a header would be -42; the length must come out as 0.
    WriteFile(wave.m_CurrentPath, Bytes(40, 0));
    ASSERT_TRUE(wave.m_MainFile.Open(wave.m_CurrentPath, File::ModeWrite));
    ASSERT_EQ(wave.FinishRecordFile(), 1);
    EXPECT_EQ(wave.m_DataLength, 0);
    EXPECT_EQ(ReadFile(wave.m_CurrentPath), WriteWith([&](File& f) { return WriteRiffHeader(f, wave.m_WaveFormat, 0); }));
}

TEST(RecordFile, TakesTheRf64HeaderFromFourGigabytesOn)
{
    // In RF64 files 0xFFFFFFFF stands for a size kept in ds64, so the last plain size is one less.
    EXPECT_FALSE(NeedsRf64Header(0xFFFFFFFEll));
    EXPECT_TRUE(NeedsRf64Header(0xFFFFFFFFll));

    testsupport::TempDir dir;
    CWaveWnd wave;
    wave.m_WaveFormat = platform::MakePcmFormat(192000, 24, 2);
    wave.m_CurrentPath = dir.File("big.wav");
    // The length of the whole file decides: at 0xFFFFFFFF the data is 82 bytes shorter and would
    // still fit into 32 bits. In the last case the data is exactly 0x100000000 bytes, whose low 32
    // bits are all 0, so a cut-off size would read as empty.
    struct Case {
        int64_t length;
        const char* tag;
    } cases[] = {{0xFFFFFFFEll, "RIFF"}, {0xFFFFFFFFll, "RF64"}, {0x100000052ll, "RF64"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_EQ(wave.CreateRecordFile(), 1);
        // Sparse: the length is there without four gigabytes written.
        if (truncate(wave.m_CurrentPath.c_str(), c.length) != 0)
            GTEST_SKIP() << "no sparse files here";
        // The file is still open from CreateRecordFile and was stretched from outside, so the
        // length has to be asked of the file and not of a count of bytes written.
        ASSERT_EQ(wave.FinishRecordFile(), 1);
        EXPECT_EQ(wave.m_DataLength, c.length - 82);
        EXPECT_EQ(wave.m_DataOffset, 82);
        Bytes head(82);
        File f;
        ASSERT_TRUE(f.Open(wave.m_CurrentPath, File::ModeRead));
        ASSERT_EQ(f.Read(head.data(), 82), 82u);
        EXPECT_EQ(std::string(head.begin(), head.begin() + 4), c.tag);

        CWaveWnd reader;
        WAVEFORMATEX out;
        ASSERT_EQ(reader.ReadWaveFormat(wave.m_CurrentPath, out), 1);
        EXPECT_EQ(reader.m_DataOffset, 82);
        // The writer keeps the raw length, the reader rounds it down. In the last case 4294967296
        // bytes become 4294967292.
        EXPECT_EQ(reader.m_DataLength, (c.length - 82) / 6 * 6) << "whole frames of 24-bit stereo";
        EXPECT_EQ(out.nSamplesPerSec, 192000u);
    }
}

TEST(WaveHeaders, WhatWeWriteReadsBackWithItsFormatOffsetAndLength)
{
    testsupport::TempDir dir;
    // The offset is the length of the header. RIFF and RF64 share 82, which lets a recording
    // switch from one to the other without moving its samples.
    struct Case {
        const char* name;
        std::function<bool(File&, const WAVEFORMATEX&, uint32_t)> write;
        int64_t offset;
    } cases[] = {
        {"RIFF", [](File& f, const WAVEFORMATEX& w, uint32_t n) { return WriteRiffHeader(f, w, n); }, 82},
        {"RF64", [](File& f, const WAVEFORMATEX& w, uint32_t n) { return WriteRf64Header(f, w, n); }, 82},
        {"short", [](File& f, const WAVEFORMATEX& w, uint32_t n) { return WriteShortWaveHeader(f, w, n); }, 46},
    };
    CWaveWnd wave;
    for (const Case& c : cases)
        for (uint16_t bits : {8, 16, 24}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << bits);
            const WAVEFORMATEX f = platform::MakePcmFormat(22050, bits, 2);
            const Bytes samples = Pattern(f.nBlockAlign * 100u, bits);
            File out;
            // The file name is used again, and a round of 200 bytes of samples can follow one of
            // 600; truncating keeps the old tail out.
            ASSERT_TRUE(out.Open(dir.File("t.wav"), File::ModeWrite | File::ModeCreate | File::ModeTruncate));
            ASSERT_TRUE(c.write(out, f, static_cast<uint32_t>(samples.size())));
            ASSERT_EQ(out.Write(samples.data(), samples.size()), platform::WriteStatus::Ok);
            out.Close();
            WAVEFORMATEX back;
            ASSERT_EQ(wave.ReadWaveFormat(dir.File("t.wav"), back), 1);
            EXPECT_TRUE(SameFormat(back, f));
            EXPECT_EQ(wave.m_DataOffset, c.offset);
            EXPECT_EQ(wave.m_DataLength, static_cast<int64_t>(samples.size()));
        }
}
