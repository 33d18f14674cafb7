// The recording file's life in the running program, against a private sound server: markers put
// on a recording go with it when it is saved; a recording file moved, replaced or deleted while
// it grows, or whose header cannot be written, is told once and never offered as good sound; a
// save question closed without an answer stops whatever was to follow; a record start that fails
// leaves the open file as it was.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include <wx/uiaction.h>

#include "AppGui.h"
#include "app/view/CPexamonView.h"
#include "app/view/CPexamonViewCanvas.h"
#include "platform/profile/Profile.h"
#include "platform/ui/FileDialog.h"
#include "app/frame/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "support/CommandOutput.h"
#include "support/LiveSinkSuite.h"
#include "support/MessageCapture.h"
#include "support/WaveFiles.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;
namespace fs = std::filesystem;

namespace {

const char kSaveQuestion[] = "WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？";

using testsupport::DataChunk;

class AppRecordingFile : public testsupport::LiveSinkSuite<> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server->Ready());
        apptest::LiveSoundSettings(TempWav());
        // A save dialog that a test does not answer itself is cancelled.
        previousDialog = platform::SetFileDialogPresenter(
            [](const platform::FileDialogRequest&) { return std::optional<std::string>(); });
    }
    void TearDown() override
    {
        // Whatever is left unsaved is given up at the end.
        messages.answers.assign(8, platform::IDNO);
        session.Stop();
        platform::SetFileDialogPresenter(previousDialog);
    }
    std::string TempWav() const { return session.Dir().File("temp.wav"); }
    CPexamonDoc& Doc() const { return *CPexamonApp::m_pDoc; }
    CPexamonView& View() const { return *CPexamonApp::m_pView; }
    void Command(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        App().MainFrame()->GetEventHandler()->ProcessEvent(e);
    }
    // Records for the seconds of sound; the recording is left running.
    void Record(double seconds)
    {
        Command(ID_RECORD);
        ASSERT_EQ(Doc().m_Wave.m_Recording, 1);
        const double rate = Doc().m_Wave.m_WaveFormat.nAvgBytesPerSec;
        ASSERT_TRUE(PumpUntil([&] { return Doc().m_Wave.m_RecordedBytes >= seconds * rate; }, 20000));
    }
    void ClickMarker(double fraction) { ASSERT_TRUE(apptest::ClickMarker(fraction)) << "the click put a marker"; }
    MarkerTableRecord Markers() const
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        return View().m_graph.MarkerTable;
    }

    apptest::Session session;
    testsupport::MessageCapture messages;
    platform::FileDialogPresenter previousDialog;
};

// Record, mark, save under a new name, reopen: the markers come with the saved file, and the
// recording file's marker file is gone with the recording.
TEST_F(AppRecordingFile, MarkersPutOnARecordingLoadWithTheFileItIsSavedAs)
{
    ASSERT_TRUE(session.Start());
    App().MainFrame()->SetSize(40, 40, 1000, 640);
    App().MainFrame()->Raise();
    Record(3);
    messages.answers = {platform::IDNO};
    Command(ID_STOP);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{kSaveQuestion});
    wxCommandEvent wave(wxEVT_MENU, ID_WAVE_DISPLAY);
    ASSERT_TRUE(View().ProcessEvent(wave));
    ASSERT_TRUE(PumpUntil([&] { return View().m_graph.Analysed != 0; }, 5000));
    Pump(300);

    ClickMarker(0.3);
    ClickMarker(0.7);
    const MarkerTableRecord marked = Markers();
    ASSERT_EQ(marked.Count[0], 2);
    const std::string tempMarkers = session.Dir().File("temp.mkf");
    ASSERT_TRUE(fs::exists(tempMarkers)) << "each edit is stored beside the recording";

    const std::string saved = session.Dir().File("Documents/take.wav");
    platform::SetFileDialogPresenter(
        [&](const platform::FileDialogRequest&) { return std::optional<std::string>(saved); });
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(Doc().m_CurrentPath, saved);
    EXPECT_FALSE(fs::exists(TempWav()));
    EXPECT_FALSE(fs::exists(tempMarkers)) << "the recording file's markers went with it";
    EXPECT_TRUE(fs::exists(session.Dir().File("Documents/take.mkf")));

    // Another file, then the saved one again: its markers are the ones put on the recording.
    const std::string tone = session.Dir().File("tone.wav");
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + tone + "' synth 1 sine 440").c_str()), 0);
    ASSERT_TRUE(App().OpenDocumentFile(tone));
    EXPECT_EQ(Markers().Count[0], 0);
    ASSERT_TRUE(App().OpenDocumentFile(saved));
    const MarkerTableRecord loaded = Markers();
    ASSERT_EQ(loaded.Count[0], 2);
    EXPECT_EQ(loaded.Position[0][0], marked.Position[0][0]);
    EXPECT_EQ(loaded.Position[0][1], marked.Position[0][1]);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kSaveQuestion}) << "nothing else was said";
}

// The recording file's name taken by something else while the program records into it: the
// sound is finished whole where it went (or told lost when it was deleted), the user hears it
// once, nothing is offered for saving, and what now has the name stays as it is.
TEST_F(AppRecordingFile, ARecordingFileMovedReplacedOrDeletedWhileRecordingIsToldOnceAndNothingElseIsTouched)
{
    struct Case {
        const char* name;
        const char* told;
        bool kept;   // the sound is somewhere to be had
        std::function<void(const std::string& temp, const std::string& moved)> swap;
    };
    const std::string text = "not a sound file, and to stay so\n";
    const Case cases[] = {
        {"moved, a text file in its place", "移動されました", true,
         [&](const std::string& temp, const std::string& moved) {
             ASSERT_EQ(std::rename(temp.c_str(), moved.c_str()), 0);
             std::ofstream(temp) << text;
         }},
        {"moved, a link to it in its place", "移動されました", true,
         [](const std::string& temp, const std::string& moved) {
             ASSERT_EQ(std::rename(temp.c_str(), moved.c_str()), 0);
             ASSERT_EQ(::symlink(moved.c_str(), temp.c_str()), 0);
         }},
        {"deleted", "削除されました", false,
         [](const std::string& temp, const std::string&) { ASSERT_EQ(::unlink(temp.c_str()), 0); }},
    };
    ASSERT_TRUE(session.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string moved = session.Dir().File(std::string("moved-") + std::to_string(&c - cases) + ".wav");
        ::unlink(TempWav().c_str());
        Record(2.5);   // past the first rewrite of the header's sizes
        c.swap(TempWav(), moved);
        const bool wasLink = fs::is_symlink(TempWav());
        const std::vector<uint8_t> inPlace = wasLink ? std::vector<uint8_t>() : testsupport::ReadBytes(TempWav());
        Pump(1000);
        messages.messages.clear();
        messages.answers = {platform::IDYES, platform::IDYES};
        Command(ID_STOP);
        Pump(200);
        const std::vector<std::string> texts = messages.Texts();
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        EXPECT_NE(texts[0].find(c.told), std::string::npos) << texts[0];
        EXPECT_FALSE(Doc().IsModified()) << "nothing is offered for saving";
        EXPECT_EQ(fs::is_symlink(TempWav()), wasLink);
        if (wasLink)
            EXPECT_EQ(fs::read_symlink(TempWav()), moved) << "the link is left as it is";
        else
            EXPECT_EQ(testsupport::ReadBytes(TempWav()), inPlace) << "what has the name now is not written";
        if (!c.kept)
            continue;
        EXPECT_NE(texts[0].find(moved), std::string::npos) << "the user learns where the sound is";
        EXPECT_TRUE(fs::equivalent(Doc().m_CurrentPath, moved)) << "the program shows the recording where it is";
        uint32_t dataBytes = 0;
        uint64_t offset = 0;
        ASSERT_TRUE(DataChunk(moved, dataBytes, offset));
        EXPECT_EQ(dataBytes, Doc().m_Wave.m_RecordedBytes);
        EXPECT_EQ(fs::file_size(moved), offset + dataBytes) << "the header counts every byte the file holds";
        const double rate = Doc().m_Wave.m_WaveFormat.nAvgBytesPerSec;
        EXPECT_NEAR(std::atof(testsupport::CommandOutput("soxi -D '" + moved + "'").c_str()), dataBytes / rate, 0.01);
    }
}

// A header that cannot be written, while recording or at the stop: told once, and the file is
// not offered as good sound; its sound is still there, so the next recording asks before it
// writes over it.
TEST_F(AppRecordingFile, ARecordingWhoseHeaderCannotBeWrittenIsToldOnceAndNotOffered)
{
    struct Case {
        const char* name;
        bool failWhileRecording;
        const char* told;
    };
    ASSERT_TRUE(session.Start());
    for (const Case& c : {Case{"while recording", true, "書き込めませんでした"}, Case{"at the stop", false, "ヘッダー"}}) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        messages.answers = {platform::IDOK, platform::IDYES, platform::IDYES};
        Record(0.5);
        CWaveWnd& w = Doc().m_Wave;
        const auto writer = w.m_HeaderWriter;
        w.m_HeaderWriter = [](platform::File&, const WAVEFORMATEX&, int64_t) { return false; };
        if (c.failWhileRecording)
            EXPECT_TRUE(PumpUntil([&] { return w.m_Recording == 0; }, 10000)) << "the recording ends by itself";
        else
            Command(ID_STOP);
        Pump(300);
        const std::vector<std::string> texts = messages.Texts();
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        EXPECT_NE(texts[0].find(c.told), std::string::npos) << texts[0];
        EXPECT_TRUE(Doc().IsModified());
        w.m_HeaderWriter = writer;
        // Given up at the next start's question.
        messages.messages.clear();
        messages.answers = {platform::IDNO};
        Record(0.2);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kSaveQuestion});
        messages.answers = {platform::IDNO};
        Command(ID_STOP);
        EXPECT_FALSE(Doc().IsModified());
    }
}

// The save question closed without an answer is a cancel: the open that asked does not happen,
// and a close that asked leaves the program running, with the recording kept unsaved.
TEST_F(AppRecordingFile, ASaveQuestionClosedWithoutAnAnswerStopsWhatWasToFollow)
{
    const std::string tone = session.Dir().File("tone.wav");
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + tone + "' synth 1 sine 440").c_str()), 0);
    ASSERT_TRUE(session.Start());
    Record(1);
    messages.answers = {platform::IDCANCEL};
    Command(ID_STOP);
    ASSERT_TRUE(Doc().IsModified());
    const std::vector<uint8_t> recording = testsupport::ReadBytes(TempWav());

    messages.messages.clear();
    messages.answers = {platform::IDCANCEL};
    EXPECT_FALSE(App().OpenDocumentFile(tone)) << "the open asked, and was cancelled";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kSaveQuestion});
    EXPECT_EQ(Doc().m_CurrentPath, TempWav());
    EXPECT_TRUE(Doc().IsModified());

    // Closed while recording: one question, and the window stays.
    messages.answers = {platform::IDNO};
    Record(1);
    messages.messages.clear();
    messages.answers = {platform::IDCANCEL, platform::IDCANCEL};
    EXPECT_FALSE(App().MainFrame()->Close(false));
    Pump(300);
    ASSERT_NE(App().MainFrame(), nullptr);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kSaveQuestion});
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(Doc().m_Wave.m_Recording, 0);
}

// A record start that fails (the recording file's folder cannot be had) leaves the shown file,
// its markers and the document as they were: nothing is asked when another file opens.
TEST_F(AppRecordingFile, ARecordStartThatFailsChangesNothing)
{
    const std::string tone = session.Dir().File("tone.wav"), other = session.Dir().File("other.wav");
    ASSERT_EQ(std::system(("sox -n -r 48000 -c 1 -b 16 '" + tone + "' synth 2 sine 440").c_str()), 0);
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + other + "' synth 1 sine 440").c_str()), 0);
    // One marker at 0.5 s in channel 1.
    MarkerTableRecord table{};
    table.Count[0] = 1;
    table.Position[0][0] = 24000;
    table.InUse[0][0] = 1;
    const std::string markers = session.Dir().File("tone.mkf");
    {
        std::ofstream out(markers, std::ios::binary);
        out.write(reinterpret_cast<const char*>(table.Count), sizeof table.Count);
        out.write(reinterpret_cast<const char*>(table.Position), sizeof table.Position);
        out.write(reinterpret_cast<const char*>(table.InUse), sizeof table.InUse);
    }
    const std::vector<uint8_t> markerBytes = testsupport::ReadBytes(markers);
    // The recording file's folder is a plain file: nothing can be made in it.
    const std::string blocked = session.Dir().File("blocked");
    std::ofstream(blocked) << "x";
    platform::Profile::Instance().WriteString("Parameter", "TempFileName", blocked + "/temp.wav");

    ASSERT_TRUE(session.Start(tone));
    ASSERT_EQ(Markers().Count[0], 1);
    const std::string markerPath = View().m_graph.MarkerPath;
    Command(ID_RECORD);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("は開けませんでした"), std::string::npos);
    EXPECT_EQ(Doc().m_Wave.m_Recording, 0);
    EXPECT_EQ(Doc().m_CurrentPath, tone);
    EXPECT_EQ(Doc().m_Wave.m_CurrentPath, tone);
    EXPECT_EQ(Doc().m_OpenedFormat.nSamplesPerSec, 48000u);
    EXPECT_EQ(Doc().m_Wave.m_WaveFormat.nSamplesPerSec, 48000u);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(View().m_graph.MarkerPath, markerPath);
    EXPECT_EQ(Markers().Count[0], 1);

    messages.messages.clear();
    ASSERT_TRUE(App().OpenDocumentFile(other));
    EXPECT_TRUE(messages.messages.empty()) << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(testsupport::ReadBytes(markers), markerBytes);
    EXPECT_FALSE(fs::exists(blocked + "/temp.mkf"));
}

} // namespace
