// The program as a user runs it while its sound server fails: the server killed while the
// program records or plays (one message, the recording ends with a file sox reads), and the
// server frozen while the user starts or stops sound (the window answers again within the time
// limit of a wait on the server, and once the server goes on the program works again).
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cerrno>
#include <ctime>
#include <unistd.h>

#include "AppGui.h"
#include "platform/profile/Profile.h"
#include "platform/ui/FileDialog.h"
#include "platform/wave/PulseConnection.h"
#include "platform/wave/WaveResult.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "support/CommandOutput.h"
#include "support/MessageCapture.h"
#include "support/PrivateSoundServer.h"
#include "support/ServerFreeze.h"
#include "support/SoundClients.h"
#include "support/WaveFiles.h"

using apptest::Pump;
using apptest::PumpUntil;

namespace {

const char kSaveQuestion[] = "WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？";

using testsupport::DataChunk;

uint64_t FileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A server of the test's own for each test: the tests kill it or freeze it.
class AppSoundFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<testsupport::PrivateSoundServer>(std::vector<std::string>{testsupport::kLiveSinkModule});
        ASSERT_TRUE(server->Ready());
        pid = testsupport::ServingProcess(server->ServerAddress());
        ASSERT_GT(pid, 0) << "the process serving " << server->ServerAddress();
        apptest::LiveSoundSettings(session.Dir().File("temp.wav"));
        tone = session.Dir().File("tone.wav");
        ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + tone + "' synth 20 sine 1000 gain -6").c_str()), 0);
    }
    void TearDown() override
    {
        if (stopped)
            kill(pid, SIGCONT);
        session.Stop();
        server.reset();
    }
    CPexamonDoc* Doc() const { return CPexamonApp::m_pDoc; }
    bool Command(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        return Doc()->ProcessEvent(e);
    }
    void Freeze()
    {
        ASSERT_EQ(kill(pid, SIGSTOP), 0);
        stopped = true;
    }
    void Thaw()
    {
        ASSERT_EQ(kill(pid, SIGCONT), 0);
        stopped = false;
    }
    // Messages other than the question whether to save a recording.
    static int Warnings(const testsupport::MessageCapture& messages)
    {
        int n = 0;
        for (const auto& m : messages.messages)
            if (m.text != kSaveQuestion)
                ++n;
        return n;
    }

    std::unique_ptr<testsupport::PrivateSoundServer> server;
    pid_t pid = -1;
    bool stopped = false;
    apptest::Session session;
    std::string tone;
};

TEST_F(AppSoundFault, TheServerKilledWhileRecordingEndsTheRecordingWithOneMessageAndAFileSoxReads)
{
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(Command(ID_RECORD));
    ASSERT_EQ(Doc()->m_Wave.m_Recording, 1);
    const int64_t rate = Doc()->m_Wave.m_WaveFormat.nAvgBytesPerSec;
    // Past the first rewrite of the header's sizes, so that the last one is not the first.
    ASSERT_TRUE(PumpUntil([&] { return Doc()->m_Wave.m_RecordedBytes >= 3 * rate; }, 15000));

    const std::string saved = session.Dir().File("Documents/take.wav");
    auto previous = platform::SetFileDialogPresenter(
        [&](const platform::FileDialogRequest&) { return std::optional<std::string>(saved); });
    messages.answers = {platform::IDOK, platform::IDYES};
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    EXPECT_TRUE(PumpUntil([&] { return Doc()->m_Wave.m_Recording == 0; }, 5000)) << "the recording ends";
    // Buffers still on their way, and the refresh loop, get their time to bring more messages.
    Pump(1000);
    platform::SetFileDialogPresenter(previous);

    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{platform::WaveErrorText(platform::WAVE_ERR_NODRIVER), kSaveQuestion}));
    EXPECT_EQ(Warnings(messages), 1);
    const int64_t recorded = Doc()->m_Wave.m_RecordedBytes;
    uint32_t dataBytes = 0;
    uint64_t offset = 0;
    ASSERT_TRUE(DataChunk(saved, dataBytes, offset)) << saved;
    EXPECT_EQ(dataBytes, recorded) << "the header counts every byte written";
    EXPECT_EQ(FileSize(saved), offset + dataBytes);
    EXPECT_GE(recorded, 3 * rate);
    EXPECT_NEAR(std::atof(testsupport::CommandOutput("soxi -D '" + saved + "'").c_str()), static_cast<double>(recorded) / rate, 0.01);
    EXPECT_EQ(std::system(("sox '" + saved + "' -n stat 2>/dev/null").c_str()), 0);
}

TEST_F(AppSoundFault, TheServerKilledWhilePlayingEndsThePlayWithOneMessage)
{
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start(tone));
    ASSERT_TRUE(Command(ID_PLAY));
    ASSERT_EQ(Doc()->m_Wave.m_Playing, 1);
    ASSERT_TRUE(PumpUntil([&] { return Doc()->m_Wave.m_Position > 44100 * 4; }, 10000));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    EXPECT_TRUE(PumpUntil([&] { return Doc()->m_Wave.m_Playing == 0; }, 5000)) << "the play ends";
    Pump(1000);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{platform::WaveErrorText(platform::WAVE_ERR_NODRIVER)});
}

// Starting sound while the server is frozen: the command comes back after one wait on the
// server at most (two would take twice the time limit), the user is told, and once the server
// goes on the same command works.
TEST_F(AppSoundFault, StartingSoundWhileTheServerIsFrozenAnswersWithinTheTimeLimitAndWorksOnceItGoesOn)
{
    const double limit = std::chrono::duration<double>(platform::kServerTimeLimit).count();
    struct Case {
        int command;
        const char* name;
    };
    ASSERT_TRUE(session.Start(tone));
    for (const Case& c : {Case{ID_PLAY, "play"}, Case{ID_MONITOR, "monitor"}, Case{ID_RECORD, "record"}}) {
        SCOPED_TRACE(c.name);
        testsupport::MessageCapture messages;
        Freeze();
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Command(c.command));
        EXPECT_LT(Seconds(start), 2 * limit) << "the command waited on the frozen server once at most";
        start = std::chrono::steady_clock::now();
        Pump(200);
        EXPECT_LT(Seconds(start), limit) << "the window answers";
        EXPECT_EQ(Warnings(messages), 1) << ::testing::PrintToString(messages.Texts());
        EXPECT_EQ(Doc()->m_Wave.m_Monitoring + Doc()->m_Wave.m_Recording + Doc()->m_Wave.m_Playing, 0);

        Thaw();
        Pump(500);
        messages.messages.clear();
        ASSERT_TRUE(Command(c.command));
        EXPECT_TRUE(PumpUntil(
            [&] {
                return c.command == ID_PLAY ? Doc()->m_Wave.m_Position > 44100 * 4
                                            : Doc()->m_Wave.m_CapturedBytes > 44100 * 4;
            },
            5000))
            << "sound moves again";
        messages.answers = {platform::IDNO};
        ASSERT_TRUE(Command(ID_STOP));
        EXPECT_EQ(Warnings(messages), 0) << ::testing::PrintToString(messages.Texts());
    }
}

// Stopping while the server is frozen: the stop comes back within the time limit's reach, the
// recording's file is finished for what was written, and the program records again once the
// server goes on.
TEST_F(AppSoundFault, StoppingARecordingWhileTheServerIsFrozenFinishesTheFileWithinTheTimeLimit)
{
    const double limit = std::chrono::duration<double>(platform::kServerTimeLimit).count();
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(Command(ID_RECORD));
    const int64_t rate = Doc()->m_Wave.m_WaveFormat.nAvgBytesPerSec;
    ASSERT_TRUE(PumpUntil([&] { return Doc()->m_Wave.m_RecordedBytes >= rate; }, 10000));
    Freeze();
    Pump(300);
    messages.answers = {platform::IDNO};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Command(ID_STOP));
    EXPECT_LT(Seconds(start), 2 * limit);
    EXPECT_EQ(Doc()->m_Wave.m_Recording, 0);
    const std::string file = Doc()->m_Rec.TempFileName;
    uint32_t dataBytes = 0;
    uint64_t offset = 0;
    ASSERT_TRUE(DataChunk(file, dataBytes, offset)) << file;
    EXPECT_EQ(dataBytes, Doc()->m_Wave.m_RecordedBytes);
    EXPECT_EQ(FileSize(file), offset + dataBytes);

    Thaw();
    Pump(500);
    messages.messages.clear();
    messages.answers = {platform::IDNO};
    ASSERT_TRUE(Command(ID_RECORD));
    EXPECT_TRUE(PumpUntil([&] { return Doc()->m_Wave.m_RecordedBytes >= rate; }, 5000));
    messages.answers = {platform::IDNO};
    ASSERT_TRUE(Command(ID_STOP));
    EXPECT_EQ(Warnings(messages), 0);
}

// The whole program stopped (SIGSTOP, as a debugger or a suspended job does) for 5 s while it
// records at 192 kHz, 24 bits, stereo: a server whose queue for the stream (4 MB, 3.6 s of this
// sound) runs full drops sound and tells no client (PipeWire drops all but the newest fragment;
// pulseaudio keeps sending into the socket and loses nothing here). What the recording holds and
// what it says it lost add up to the time it ran.
TEST_F(AppSoundFault, SoundTheServerDroppedWhileTheProgramWasStoppedIsTold)
{
    auto& p = platform::Profile::Instance();
    p.WriteInt("Parameter", "RecParamDef", 3);
    p.WriteInt("Parameter", "Sampling", 192000);
    p.WriteInt("Parameter", "Bit", 24);
    p.WriteInt("Parameter", "Channel", 2);
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(Command(ID_RECORD));
    ASSERT_EQ(Doc()->m_Wave.m_Recording, 1);
    const int64_t rate = Doc()->m_Wave.m_WaveFormat.nAvgBytesPerSec;
    ASSERT_EQ(rate, 192000 * 6);
    // The sound starts when the server's sink next renders (an idle null sink sleeps up to two
    // seconds): from the first buffer on, less what it holds.
    auto lastEmpty = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (Doc()->m_Wave.m_CapturedBytes > 0)
                return true;
            lastEmpty = std::chrono::steady_clock::now();
            return false;
        },
        10000));
    const double held = static_cast<double>(Doc()->m_Wave.m_CapturedBytes) / rate;
    const auto firstSeen = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return Doc()->m_Wave.m_RecordedBytes >= rate; }, 10000));

    // A helper stops every thread of this process and lets it go on after 5 s; it only calls
    // what is safe after a fork.
    const pid_t self = getpid();
    const pid_t helper = fork();
    if (helper == 0) {
        kill(self, SIGSTOP);
        const timespec stop{5, 0};
        nanosleep(&stop, nullptr);
        kill(self, SIGCONT);
        _exit(0);
    }
    ASSERT_GT(helper, 0);
    int status = 0;
    while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    Pump(1000);
    // The loss is told in a box of its own before the question whether to save; a box with OK
    // only takes any answer.
    messages.answers = {platform::IDNO, platform::IDNO};
    const auto stopping = std::chrono::steady_clock::now();
    ASSERT_TRUE(Command(ID_STOP));
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_EQ(Doc()->m_Wave.m_Recording, 0);

    const std::vector<std::string> texts = messages.Texts();
    EXPECT_LE(Warnings(messages), 1) << ::testing::PrintToString(texts);
    const std::string prefix = "録音中に ";
    double told = 0;
    for (const auto& t : texts)
        if (t.rfind(prefix, 0) == 0)
            told = std::atof(t.c_str() + prefix.size());
    const double recorded = static_cast<double>(Doc()->m_Wave.m_RecordedBytes) / rate;
    // The sound captured began between the last look without a buffer and the first with one
    // (less what that buffer held), and ended while the stop ran.
    const double shortest = std::chrono::duration<double>(stopping - firstSeen).count() + held;
    const double longest = std::chrono::duration<double>(stopped - lastEmpty).count() + held;
    EXPECT_GE(recorded + told, shortest - 0.15) << "recorded " << recorded << " s, told " << told << " s lost";
    EXPECT_LE(recorded + told, longest + 0.15) << "recorded " << recorded << " s, told " << told << " s lost";
}

} // namespace
