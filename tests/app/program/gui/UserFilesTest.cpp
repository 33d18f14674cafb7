// What the user keeps, in the running program against a private sound server: a save under a
// new name never removes or overwrites the file it writes, the sound it came from or their marker
// files; the marker table stays the file's own through a question cancelled, a job or a start
// that fails; a recording not yet saved stays asked for until another file is taken.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include <wx/filehistory.h>
#include <wx/listbox.h>

#include "AppGui.h"
#include "app/CommandIds.h"
#include "app/dialogs/CTimeMarkerDlg.h"
#include "app/dialogs/CWaveletFilterDlg.h"
#include "app/document/CPexamonDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/view/CPexamonView.h"
#include "platform/ui/FileDialog.h"
#include "support/LiveSinkSuite.h"
#include "support/MessageCapture.h"
#include "support/WaveFiles.h"
#include "support/WhenShown.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;
namespace fs = std::filesystem;

namespace {

const char kSaveQuestion[] = "WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？";
using Bytes = std::vector<uint8_t>;

using apptest::MarkerTableBytes;

// Markers at the frames, in channel 1.
MarkerTableRecord Table(std::initializer_list<int64_t> frames)
{
    MarkerTableRecord t{};
    for (int64_t f : frames) {
        t.Position[0][t.Count[0]] = f;
        t.InUse[0][t.Count[0]++] = 1;
    }
    return t;
}

Bytes ReadOrNone(const std::string& path)
{
    return fs::exists(path) ? testsupport::ReadBytes(path) : Bytes{};
}

using testsupport::FilesIn;

class UserFiles : public testsupport::LiveSinkSuite<> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server->Ready());
        apptest::LiveSoundSettings(TempWav());
        // The save dialog is given the names in turn; with none left it is cancelled.
        previousDialog = platform::SetFileDialogPresenter([this](const platform::FileDialogRequest&) {
            if (names.empty())
                return std::optional<std::string>();
            std::string name = names.front();
            names.pop_front();
            return std::optional<std::string>(name);
        });
        tone = session.Dir().File("tone.wav");
        ASSERT_EQ(std::system(("sox -D -q -n -r 44100 -c 2 -b 16 '" + tone + "' synth 2 sine 440").c_str()), 0);
        fs::create_directories(Out());
    }
    void TearDown() override
    {
        // Whatever is left unsaved is given up at the end.
        names.clear();
        messages.answers.assign(8, platform::IDNO);
        session.Stop();
        platform::SetFileDialogPresenter(previousDialog);
    }
    std::string TempWav() const { return session.Dir().File("temp.wav"); }
    std::string Out(const std::string& name = std::string()) const { return session.Dir().File("out/" + name); }
    static CPexamonDoc& Doc() { return *CPexamonApp::m_pDoc; }
    static CPexamonView& View() { return *CPexamonApp::m_pView; }
    static MarkerTableRecord Markers()
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        return View().m_graph.MarkerTable;
    }
    static void Command(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        App().MainFrame()->GetEventHandler()->ProcessEvent(e);
    }
    void Start(const std::string& file = std::string())
    {
        ASSERT_TRUE(session.Start(file));
        App().MainFrame()->SetSize(40, 40, 1000, 640);
        App().MainFrame()->Raise();
        ASSERT_TRUE(apptest::ChooseFromMenu('v', 'w', ID_WAVE_DISPLAY));
        Pump(200);
    }
    void Record(double seconds)
    {
        ASSERT_TRUE(apptest::ChooseFromMenu('s', 'r', ID_RECORD));
        ASSERT_EQ(Doc().m_Wave.m_Recording, 1) << ::testing::PrintToString(messages.Texts());
        const double rate = Doc().m_Wave.m_WaveFormat.nAvgBytesPerSec;
        ASSERT_TRUE(PumpUntil([&] { return Doc().m_Wave.m_RecordedBytes >= seconds * rate; }, 20000));
    }
    // A recording stopped, its question closed without an answer: modified, in the recording file.
    void UnsavedRecording(double seconds)
    {
        Record(seconds);
        messages.answers = {platform::IDCANCEL};
        ASSERT_TRUE(apptest::ChooseFromMenu('s', 's', ID_STOP));
        ASSERT_TRUE(Doc().IsModified());
        ASSERT_EQ(Doc().m_CurrentPath, TempWav());
        Pump(300);
        messages.messages.clear();
    }
    void Mark(std::initializer_list<double> fractions)
    {
        for (double f : fractions)
            ASSERT_TRUE(apptest::ClickMarker(f)) << "the click at " << f << " put a marker";
    }
    // The marker file beside the WAVE file holds exactly the table shown.
    void ExpectStoredAsShown(const std::string& wave)
    {
        EXPECT_EQ(ReadOrNone(fs::path(wave).replace_extension(".mkf").string()), MarkerTableBytes(Markers()))
            << "the marker file beside " << wave;
    }
    void SaveAs(const std::string& name)
    {
        names = {name};
        ASSERT_TRUE(apptest::ChooseFromMenu('f', 'a', ID_FILE_SAVE_AS));
        Pump(200);
    }

    apptest::Session session;
    testsupport::MessageCapture messages;
    platform::FileDialogPresenter previousDialog;
    std::deque<std::string> names;
    std::string tone;
};

// A save under a name ending in .tim or .mkf is refused: such a sound would be its own marker
// file, or the marker file of the sound it came from. Nothing is written, nothing removed.
TEST_F(UserFiles, ASaveUnderAMarkerFilesNameIsRefusedAndLosesNothing)
{
    const std::string toneMarkers = session.Dir().File("tone.mkf");
    const Bytes markers = MarkerTableBytes(Table({22050, 44100}));
    std::ofstream(toneMarkers, std::ios::binary)
        .write(reinterpret_cast<const char*>(markers.data()), static_cast<std::streamsize>(markers.size()));
    Start(tone);
    const Bytes sound = testsupport::ReadBytes(tone);
    for (const std::string& target : {Out("take.tim"), Out("take.mkf"), Out("TAKE.MKF"), toneMarkers}) {
        SCOPED_TRACE(target);
        messages.messages.clear();
        SaveAs(target);
        const std::vector<std::string> texts = messages.Texts();
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        EXPECT_NE(texts[0].find("マーカーファイル"), std::string::npos) << texts[0];
        EXPECT_TRUE(FilesIn(Out()).empty()) << ::testing::PrintToString(FilesIn(Out()));
        EXPECT_EQ(Doc().m_CurrentPath, tone);
        EXPECT_EQ(testsupport::ReadBytes(tone), sound);
        EXPECT_EQ(ReadOrNone(toneMarkers), markers);
        EXPECT_EQ(MarkerTableBytes(Markers()), markers);
    }
}

// The recording saved from the question of a stop under a marker file's name: refused, asked
// again, and the recording is still whole in the recording file with its marker.
TEST_F(UserFiles, ARecordingSavedUnderAMarkerFilesNameStaysWhole)
{
    Start();
    UnsavedRecording(1.0);
    Mark({0.5});
    const Bytes sound = testsupport::ReadBytes(TempWav()), markers = testsupport::ReadBytes(session.Dir().File("temp.mkf"));
    for (const char* target : {"take.tim", "take.mkf"}) {
        SCOPED_TRACE(target);
        messages.messages.clear();
        // The close asks; the save is refused; asked again, the close is cancelled.
        messages.answers = {platform::IDYES, platform::IDOK, platform::IDCANCEL};
        names = {Out(target)};
        EXPECT_FALSE(App().MainFrame()->Close(false));
        Pump(300);
        ASSERT_NE(App().MainFrame(), nullptr);
        EXPECT_EQ(messages.Texts().size(), 3u) << ::testing::PrintToString(messages.Texts());
        EXPECT_TRUE(FilesIn(Out()).empty()) << ::testing::PrintToString(FilesIn(Out()));
        EXPECT_EQ(testsupport::ReadBytes(TempWav()), sound);
        EXPECT_EQ(testsupport::ReadBytes(session.Dir().File("temp.mkf")), markers);
        EXPECT_TRUE(Doc().IsModified());
    }
}

// A close refused at the question leaves the table as it was: the next marker joins the others,
// on the screen and in the marker file.
TEST_F(UserFiles, ARefusedCloseKeepsTheMarkers)
{
    Start();
    UnsavedRecording(1.5);
    Mark({0.2, 0.4, 0.6});
    messages.answers = {platform::IDCANCEL};
    EXPECT_FALSE(App().MainFrame()->Close(false));
    Pump(300);
    ASSERT_NE(App().MainFrame(), nullptr);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kSaveQuestion});
    EXPECT_EQ(Markers().Count[0], 3);
    Mark({0.8});
    EXPECT_EQ(Markers().Count[0], 4);
    ExpectStoredAsShown(TempWav());
}

// The table as it stands goes with the sound saved under a new name: a marker deleted in the
// time-marker dialog stays deleted there; the file saved from keeps its own marker file.
TEST_F(UserFiles, ASaveUnderANewNameTakesTheMarkersAsShown)
{
    const Bytes three = MarkerTableBytes(Table({11025, 44100, 66150}));
    const std::string toneMarkers = session.Dir().File("tone.mkf");
    std::ofstream(toneMarkers, std::ios::binary)
        .write(reinterpret_cast<const char*>(three.data()), static_cast<std::streamsize>(three.size()));
    Start(tone);
    ASSERT_EQ(Markers().Count[0], 3);
    ASSERT_TRUE(apptest::ChooseFromMenu('e', 'm', ID_TIME_MARKER));
    CTimeMarkerDlg* dlg = View().m_dlgTimeMarker;
    ASSERT_NE(dlg, nullptr);
    Pump(100);
    auto* list = dynamic_cast<wxListBox*>(dlg->FindWindow("IDC_CH1_LIST"));
    wxWindow* remove = dlg->FindWindow("IDC_CH1_DELETE");
    ASSERT_TRUE(list && remove);
    list->SetSelection(1);
    wxCommandEvent press(wxEVT_BUTTON, remove->GetId());
    press.SetEventObject(remove);
    remove->GetEventHandler()->ProcessEvent(press);
    ASSERT_EQ(Markers().Count[0], 2);
    const Bytes shown = MarkerTableBytes(Markers());

    SaveAs(Out("y.wav"));
    EXPECT_TRUE(messages.Texts().empty()) << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(Doc().m_CurrentPath, Out("y.wav"));
    EXPECT_EQ(MarkerTableBytes(Markers()), shown) << "the deleted marker stays deleted";
    EXPECT_EQ(ReadOrNone(Out("y.mkf")), shown);
    EXPECT_EQ(testsupport::ReadBytes(Out("y.wav")), testsupport::ReadBytes(tone));
    EXPECT_EQ(testsupport::ReadBytes(toneMarkers), three) << "the file saved from is not written";
}

// A sound whose own name ends in .mkf or .tim keeps its marker file beside it under its whole
// name with the extension added: marking it, saving it elsewhere and recording into a recording
// file of such a name never write a marker table over the sound.
TEST_F(UserFiles, ASoundNamedLikeAMarkerFileIsNeverItsOwnMarkerFile)
{
    const std::pair<const char*, const char*> sounds[] = {{"take.mkf", "take.mkf.mkf"}, {"take.tim", "take.mkf"}};
    for (auto [name, markerName] : sounds) {
        SCOPED_TRACE(name);
        // Each in a folder of its own: take.mkf would be the marker file of a take.tim beside it.
        const std::string wave = session.Dir().File(std::string(name) + "/" + name);
        fs::create_directories(fs::path(wave).parent_path());
        ASSERT_EQ(std::system(("sox -D -q '" + tone + "' -t wav '" + wave + "'").c_str()), 0);
        const Bytes sound = testsupport::ReadBytes(wave);
        Start(wave);
        Mark({0.5});
        EXPECT_EQ(testsupport::ReadBytes(wave), sound) << "the sound is not written over";
        EXPECT_EQ(ReadOrNone((fs::path(wave).parent_path() / markerName).string()), MarkerTableBytes(Markers()));
        const std::string copy = Out(std::string(name) + ".wav");
        SaveAs(copy);
        EXPECT_EQ(testsupport::ReadBytes(copy), sound);
        EXPECT_EQ(testsupport::ReadBytes(wave), sound) << "the sound saved from stays whole";
        EXPECT_EQ(ReadOrNone(fs::path(copy).replace_extension(".mkf").string()), MarkerTableBytes(Markers()));
        session.Stop();
    }
    // A recording file named so: a record start clears its old marker files, not itself.
    const std::string rec = session.Dir().File("rec.mkf");
    apptest::LiveSoundSettings(rec);
    Start();
    Record(0.5);
    messages.answers = {platform::IDCANCEL};
    ASSERT_TRUE(apptest::ChooseFromMenu('s', 's', ID_STOP));
    ASSERT_EQ(Doc().m_CurrentPath, rec);
    Pump(300);
    Mark({0.5});
    EXPECT_EQ(ReadOrNone(rec + ".mkf"), MarkerTableBytes(Markers()));
    messages.answers = {platform::IDNO};
    Record(0.5);
    ASSERT_TRUE(apptest::ChooseFromMenu('s', 's', ID_STOP));
    Pump(300);
    EXPECT_GT(fs::file_size(rec), 44u) << "the new recording is in its file";
    EXPECT_FALSE(fs::exists(rec + ".mkf")) << "the old recording's markers went with it";
}

// The wavelet filter of the recording in place, and a record start that fails after the
// recording was given up at its question: the table stays the recording's, and a start that
// failed leaves the recording still to be asked for.
TEST_F(UserFiles, AFilterInPlaceOrAFailedStartKeepsTheRecordingsMarkers)
{
    struct Case {
        const char* name;
        bool filter;
    };
    const std::string blocked = session.Dir().File("blocked");
    std::ofstream(blocked) << "x";
    Start();
    for (const Case& c : {Case{"the filter in place", true}, Case{"a start that fails", false}}) {
        SCOPED_TRACE(c.name);
        messages.answers = {platform::IDNO};
        UnsavedRecording(1.5);
        Mark({0.3, 0.6});
        messages.answers = {platform::IDNO};
        if (c.filter) {
            testsupport::WhenShown<CWaveletFilterDlg> filter([](CWaveletFilterDlg& d) {
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(&d);
                d.ProcessWindowEvent(ok);
            });
            ASSERT_TRUE(apptest::ChooseFromMenu('f', 'w', ID_WAVELET_FILTER));
            ASSERT_EQ(filter.shown, 1);
            EXPECT_EQ(Doc().m_CurrentPath, TempWav());
        } else {
            // The recording page names a recording file in a folder that cannot be made.
            Doc().m_Rec.TempFileName = blocked + "/temp.wav";
            ASSERT_TRUE(apptest::ChooseFromMenu('s', 'r', ID_RECORD));
            EXPECT_EQ(Doc().m_Wave.m_Recording, 0);
            EXPECT_EQ(messages.Texts().size(), 2u) << ::testing::PrintToString(messages.Texts());
            EXPECT_TRUE(Doc().IsModified()) << "the recording is still asked for";
            Doc().m_Rec.TempFileName = TempWav();
        }
        EXPECT_EQ(Markers().Count[0], 2);
        Mark({0.9});
        EXPECT_EQ(Markers().Count[0], 3);
        ExpectStoredAsShown(TempWav());
    }
}

// The recording saved under the name the recording page gives the next recording is refused:
// the next recording would write over it without a question.
TEST_F(UserFiles, ASaveUnderTheNextRecordingsNameIsRefused)
{
    Start();
    const std::string interview = Out("interview.wav"), kept = Out("kept.wav");
    Record(1.0);
    // Chosen on the recording page while recording.
    Doc().m_Rec.TempFileName = interview;
    messages.answers = {platform::IDYES, platform::IDOK, platform::IDYES};
    names = {interview, kept};
    ASSERT_TRUE(apptest::ChooseFromMenu('s', 's', ID_STOP));
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[1].find("録音ファイル"), std::string::npos) << texts[1];
    EXPECT_EQ(Doc().m_CurrentPath, kept);
    EXPECT_FALSE(fs::exists(interview));
    const Bytes saved = testsupport::ReadBytes(kept);
    messages.answers = {platform::IDNO};
    Record(0.5);
    ASSERT_TRUE(apptest::ChooseFromMenu('s', 's', ID_STOP));
    EXPECT_EQ(testsupport::ReadBytes(kept), saved);
}

// A recording given up at the question of an open that then fails, or asked about by the open of
// a recent file that the user cancels: the recording stays asked for, the recent file listed.
TEST_F(UserFiles, AnOpenThatDoesNotHappenChangesNothing)
{
    const std::string bad = session.Dir().File("bad.wav");
    std::ofstream(bad, std::ios::binary) << "RIFF\x10\0\0\0WAVEjunk and nothing more";
    Start(tone);
    messages.answers = {platform::IDNO};
    UnsavedRecording(1.0);

    messages.answers = {platform::IDNO, platform::IDOK};
    EXPECT_FALSE(App().OpenDocumentFile(bad));
    EXPECT_EQ(messages.Texts().size(), 2u) << ::testing::PrintToString(messages.Texts());
    EXPECT_TRUE(Doc().IsModified()) << "given up for a file that did not open";
    EXPECT_EQ(Doc().m_CurrentPath, TempWav());

    wxFileHistory* history = App().MainFrame()->GetDocumentManager()->GetFileHistory();
    ASSERT_EQ(history->GetCount(), 1u);
    messages.messages.clear();
    messages.answers = {platform::IDCANCEL};
    ASSERT_TRUE(apptest::ChooseFromMenu('f', 'f', ID_FILE_MRU_FILE1, '1'));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kSaveQuestion});
    EXPECT_EQ(Doc().m_CurrentPath, TempWav());
    ASSERT_EQ(history->GetCount(), 1u) << "the cancelled open keeps its file in the list";
    EXPECT_EQ(history->GetHistoryFile(0).utf8_string(), tone);
}

} // namespace
