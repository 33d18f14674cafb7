// Saving the current sound under a new name, with the file system failing in the ways it does:
// whatever goes wrong, no sound the user had is lost and the user is told.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ui/FileDialog.h"
#include "platform/wave/WaveFormat.h"
#include "app/document/CPexamonDoc.h"
#include "sound/Paths.h"
#include "support/LiveScene.h"
#include "support/MessageCapture.h"
#include "support/ScriptedProgress.h"
#include "support/WaveFiles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Samples(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

using testsupport::FilesIn;

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc().m_Rec.TempFileName = scene.dir.File("temp.wav");
        fs::create_directories(scene.dir.File("out"));
        // The jobs run here as in the progress runner, without its window.
        doc().m_JobRunner = [this](const std::function<int(JobProgress*)>& job) { return job(&progress); };
    }
    CPexamonDoc& doc() { return *scene.doc; }
    std::string Out(const std::string& name) const { return scene.dir.File("out/" + name); }

    // A recording just stopped: the recording file is the current file, not yet saved.
    Bytes MakeRecording(size_t bytes = 44100 * 4)
    {
        Bytes data = Samples(bytes, 3);
        testsupport::WriteWave(doc().m_Rec.TempFileName, format, data);
        doc().m_CurrentPath = doc().m_Rec.TempFileName;
        doc().m_bLoaded = 1;
        doc().Modify(true);
        return testsupport::ReadBytes(doc().m_Rec.TempFileName);
    }
    // An opened file other than the recording file.
    Bytes OpenOther(const std::string& path)
    {
        testsupport::WriteWave(path, format, Samples(30000, 11));
        EXPECT_TRUE(doc().OnOpenDocument(wxString::FromUTF8(path)));
        return testsupport::ReadBytes(path);
    }

    testsupport::LiveScene scene;
    testsupport::MessageCapture messages;
    testsupport::ScriptedProgress progress;
    WAVEFORMATEX format = platform::MakePcmFormat(44100, 16, 2);
};

TEST_F(DocumentFiles, OpeningAFileMakesItTheCurrentSound)
{
    const std::string path = scene.dir.File("a.wav");
    testsupport::WriteWave(path, format, Samples(4000, 1));
    ASSERT_TRUE(doc().OnOpenDocument(wxString::FromUTF8(path)));
    EXPECT_EQ(doc().m_CurrentPath, path);
    EXPECT_EQ(doc().m_Wave.m_CurrentPath, path);
    EXPECT_EQ(doc().m_bLoaded, 1);
    EXPECT_EQ(doc().m_Wave.m_DataLength, 4000);
    EXPECT_EQ(doc().m_OpenedFormat.nSamplesPerSec, 44100u);

    // Not a WAVE file: told, and the document stays as it was.
    const std::string junk = scene.dir.File("junk.wav");
    FILE* f = std::fopen(junk.c_str(), "w");
    std::fputs("not a wave", f);
    std::fclose(f);
    EXPECT_FALSE(doc().OnOpenDocument(wxString::FromUTF8(junk)));
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(doc().m_CurrentPath, path);

    // While sound runs a file is refused without a word.
    doc().m_Wave.m_Monitoring = 1;
    EXPECT_FALSE(doc().OnOpenDocument(wxString::FromUTF8(path)));
    doc().m_Wave.m_Monitoring = 0;
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(DocumentFiles, ARecordingIsMovedAndTheSavedFileBecomesCurrent)
{
    const Bytes recording = MakeRecording();
    std::vector<std::pair<std::string, std::string>> renames;
    doc().m_Rename = [&](const std::string& from, const std::string& to) {
        renames.emplace_back(from, to);
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    };
    const std::string target = Out("take1.wav");
    ASSERT_TRUE(doc().OnSaveDocument(wxString::FromUTF8(target)));
    ASSERT_EQ(renames.size(), 1u) << "one file system: a rename, no copy";
    EXPECT_EQ(testsupport::ReadBytes(target), recording);
    EXPECT_FALSE(fs::exists(doc().m_Rec.TempFileName));
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(doc().m_CurrentPath, target);
    EXPECT_EQ(doc().m_Wave.m_CurrentPath, target);
    EXPECT_TRUE(messages.messages.empty());
}

// The marker file goes where its sound goes, by the same rules (a rename on one file system, a
// whole copy put in place by a rename across them); marker files the target had belong to the
// sound it replaced and go.
TEST_F(DocumentFiles, TheMarkerFileGoesWithTheSoundItBelongsTo)
{
    struct Case {
        const char* name;
        bool recording;      // the recording file is moved; otherwise an opened file is copied
        bool acrossFileSystems;
        const char* sourceMarkers;   // extension of the source's marker file, or none
        std::vector<const char*> staleAtTarget;
        const char* expectedAtTarget;
    };
    const Case cases[] = {
        {"recording, one file system", true, false, "mkf", {}, "mkf"},
        {"recording, across file systems", true, true, "mkf", {"tim"}, "mkf"},
        {"opened file, copied", false, false, "mkf", {}, "mkf"},
        {"older marker form", false, false, "tim", {"mkf"}, "tim"},
        {"no markers", true, false, nullptr, {"mkf", "tim"}, nullptr},
    };
    const Bytes markers = Samples(2408, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = static_cast<int>(&c - cases);
        const std::string folder = "out" + std::to_string(index);
        fs::create_directories(scene.dir.File(folder));
        const std::string source = c.recording ? doc().m_Rec.TempFileName : scene.dir.File("other.wav");
        const std::string target = scene.dir.File(folder + "/take.wav");
        if (c.recording)
            MakeRecording();
        else
            OpenOther(source);
        for (const char* e : {"mkf", "tim"})
            ::unlink(ChangeExtension(source, e).c_str());
        if (c.sourceMarkers)
            WriteBytes(ChangeExtension(source, c.sourceMarkers), markers);
        // The table shown is the one stored beside the source, as the program read it.
        scene.view->m_graph.LoadMarkers(1);
        for (const char* e : c.staleAtTarget)
            WriteBytes(ChangeExtension(target, e), Samples(2408, 9));
        doc().m_Rename = [&](const std::string& from, const std::string& to) {
            // The copy's own file beside the target is renamed on the target's file system.
            if (c.acrossFileSystems && GetFolderPart(from) != GetFolderPart(to))
                return EXDEV;
            return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        };
        messages.messages.clear();
        ASSERT_TRUE(doc().OnSaveDocument(wxString::FromUTF8(target)));
        EXPECT_TRUE(messages.messages.empty());
        std::vector<std::string> expected = {"take.wav"};
        if (c.expectedAtTarget) {
            expected.push_back(std::string("take.") + c.expectedAtTarget);
            EXPECT_EQ(testsupport::ReadBytes(ChangeExtension(target, c.expectedAtTarget)), markers);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesIn(scene.dir.File(folder)), expected) << "nothing stale, nothing half-written";
        if (c.sourceMarkers) {
            EXPECT_EQ(fs::exists(ChangeExtension(source, c.sourceMarkers)), !c.recording)
                << "a copy leaves the source's markers, a move takes them";
        }
    }
    doc().m_Rename = nullptr;
}

// Every way a save can go wrong, each from a fresh recording or opened file. "kept" is what must
// hold afterwards: the source untouched, the target as it was, and no stray file beside it.
TEST_F(DocumentFiles, AFailedSaveLosesNothing)
{
    struct Case {
        const char* name;
        bool recording;            // the current file is the recording file (a move)
        bool targetExists;
        int renameError;           // what the move's rename reports (0: it works)
        int failWriteAt;           // the copy's write that fails (0: none)
        platform::WriteStatus failure;
        const char* told;          // a part of the message the user sees
    } cases[] = {
        {"disk full while copying another file", false, false, 0, 1, platform::WriteStatus::DiskFull, "ディスク"},
        {"disk full over an existing file", false, true, 0, 1, platform::WriteStatus::DiskFull, "ディスク"},
        {"disk full moving across file systems", true, true, EXDEV, 2, platform::WriteStatus::DiskFull, "ディスク"},
        {"write error moving across file systems", true, false, EXDEV, 1, platform::WriteStatus::Failed, "書き込めません"},
        {"the move is refused", true, true, EACCES, 0, platform::WriteStatus::Ok, "移動できません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string target = dir.File("saved.wav");
        const Bytes before = Samples(1234, 99);
        if (c.targetExists)
            testsupport::WriteWave(target, format, before);
        const Bytes targetBefore = c.targetExists ? testsupport::ReadBytes(target) : Bytes{};
        Bytes source;
        std::string sourcePath;
        if (c.recording) {
            // Big enough for two blocks of the copy.
            source = MakeRecording(0xA00000 + 5000);
            sourcePath = doc().m_Rec.TempFileName;
        } else {
            sourcePath = scene.dir.File("other.wav");
            source = OpenOther(sourcePath);
            doc().Modify(true);
        }
        doc().m_Rename = [&](const std::string& from, const std::string& to) {
            if (from == sourcePath)
                return c.renameError;
            return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        };
        int writes = 0;
        doc().m_CopyWriter = [&](platform::File& f, const void* data, size_t n) {
            if (++writes == c.failWriteAt)
                return c.failure;
            return f.Write(data, n);
        };
        messages.messages.clear();

        EXPECT_FALSE(doc().OnSaveDocument(wxString::FromUTF8(target)));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_NE(messages.messages[0].text.find(c.told), std::string::npos) << messages.messages[0].text;
        EXPECT_EQ(testsupport::ReadBytes(sourcePath), source);
        EXPECT_TRUE(doc().IsModified());
        EXPECT_EQ(doc().m_CurrentPath, sourcePath);
        if (c.targetExists)
            EXPECT_EQ(testsupport::ReadBytes(target), targetBefore);
        else
            EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(FilesIn(dir.Path()).size(), c.targetExists ? 1u : 0u) << "no partial copy is left";
        doc().m_Rename = nullptr;
        doc().m_CopyWriter = nullptr;
    }
}

TEST_F(DocumentFiles, AcrossFileSystemsTheRecordingIsCopiedThenDeleted)
{
    const Bytes recording = MakeRecording(0xA00000 * 2 + 300);
    const std::string target = Out("far.wav");
    testsupport::WriteWave(target, format, Samples(10, 1));   // replaced
    doc().m_Rename = [&](const std::string& from, const std::string& to) {
        if (from == doc().m_Rec.TempFileName)
            return EXDEV;
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    };
    testsupport::ScriptedProgress progress;
    doc().m_JobRunner = [&](const std::function<int(JobProgress*)>& job) { return job(&progress); };
    ASSERT_TRUE(doc().OnSaveDocument(wxString::FromUTF8(target)));
    EXPECT_EQ(testsupport::ReadBytes(target), recording);
    EXPECT_FALSE(fs::exists(doc().m_Rec.TempFileName));
    EXPECT_EQ(FilesIn(scene.dir.File("out")), std::vector<std::string>{"far.wav"});
    EXPECT_EQ(progress.percents, (std::vector<int>{49, 99})) << "after each full block";
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(DocumentFiles, ACancelledCopyRemovesWhatItWrote)
{
    OpenOther(scene.dir.File("other.wav"));
    // Two blocks and more.
    const std::string big = scene.dir.File("big.wav");
    testsupport::WriteWave(big, format, Samples(0xA00000 * 2, 5));
    ASSERT_TRUE(doc().OnOpenDocument(wxString::FromUTF8(big)));
    testsupport::ScriptedProgress progress(1);
    doc().m_JobRunner = [&](const std::function<int(JobProgress*)>& job) { return job(&progress); };
    EXPECT_FALSE(doc().OnSaveDocument(wxString::FromUTF8(Out("copy.wav"))));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ファイルの保存がキャンセルされました。"});
    EXPECT_TRUE(FilesIn(scene.dir.File("out")).empty());
    EXPECT_EQ(doc().m_CurrentPath, big);
}

TEST_F(DocumentFiles, TheCurrentFileIsNeverItsOwnTarget)
{
    const std::string path = scene.dir.File("me.wav");
    const Bytes original = OpenOther(path);
    const std::string link = scene.dir.File("link.wav");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    const std::string hard = Out("hard.wav");
    ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
    for (const std::string& same : {path, scene.dir.Path() + "/./me.wav", link, hard}) {
        SCOPED_TRACE(same);
        messages.messages.clear();
        EXPECT_FALSE(doc().OnSaveDocument(wxString::FromUTF8(same)));
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"保存できません。保存先のファイル名は現在使用中のファイル名と同じです。"});
        EXPECT_EQ(testsupport::ReadBytes(path), original);
    }
    // An empty source is refused, and saves nothing.
    const std::string empty = scene.dir.File("empty.wav");
    FILE* f = std::fopen(empty.c_str(), "w");
    std::fclose(f);
    doc().m_CurrentPath = empty;
    messages.messages.clear();
    EXPECT_FALSE(doc().OnSaveDocument(wxString::FromUTF8(Out("x.wav"))));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ファイルの保存でエラーが発生しました。ソースファイルの大きさが０です。"});
    EXPECT_FALSE(fs::exists(Out("x.wav")));
}

// The save question: only "No" gives a recording up; a save dialog cancelled or a save that
// failed asks again, and the recording file stays where it is until one of them happens.
TEST_F(DocumentFiles, TheSaveQuestionAsksUntilSavedOrGivenUp)
{
    const Bytes recording = MakeRecording();
    std::vector<std::optional<std::string>> choices = {std::nullopt, Out("full.wav"), Out("kept.wav")};
    size_t asked = 0;
    auto previous = platform::SetFileDialogPresenter([&](const platform::FileDialogRequest& r) {
        EXPECT_FALSE(r.open);
        return asked < choices.size() ? choices[asked++] : std::nullopt;
    });
    doc().m_CopyWriter = [](platform::File&, const void*, size_t) { return platform::WriteStatus::DiskFull; };
    int moves = 0;
    doc().m_Rename = [&](const std::string& from, const std::string& to) {
        // The first real save crosses file systems and meets a full disk; the next one renames.
        if (from == doc().m_Rec.TempFileName && ++moves == 1)
            return EXDEV;
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    };
    messages.answers = {platform::IDYES, platform::IDYES, platform::IDOK, platform::IDYES};
    EXPECT_TRUE(doc().SaveModified());
    platform::SetFileDialogPresenter(previous);
    EXPECT_EQ(asked, 3u);
    const std::string question = "WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？";
    ASSERT_EQ(messages.messages.size(), 4u);
    EXPECT_EQ(messages.messages[0].text, question);
    EXPECT_EQ(messages.messages[1].text, question) << "the dialog was cancelled";
    EXPECT_NE(messages.messages[2].text.find("ディスク"), std::string::npos);
    EXPECT_EQ(messages.messages[3].text, question) << "the save failed";
    EXPECT_EQ(testsupport::ReadBytes(Out("kept.wav")), recording);
    EXPECT_FALSE(fs::exists(Out("full.wav")));
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(doc().GetFilename().utf8_string(), Out("kept.wav"));

    // "No": the recording is given up (its file stays until the next recording), and is still
    // the document's until another file is taken.
    MakeRecording();
    messages.messages.clear();
    messages.answers = {platform::IDNO};
    EXPECT_TRUE(doc().SaveModified());
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(doc().IsModified());
    EXPECT_TRUE(fs::exists(doc().m_Rec.TempFileName));
}

TEST_F(DocumentFiles, ANewRecordingNeverOverwritesAnUnsavedOne)
{
    const Bytes recording = MakeRecording();
    wxCommandEvent record;
    // The question closed without an answer: nothing is recorded, the old recording stays as it was.
    messages.answers = {platform::IDCANCEL};
    doc().OnRecord(record);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？");
    EXPECT_FALSE(doc().m_Wave.m_Recording);
    EXPECT_TRUE(doc().IsModified());
    EXPECT_EQ(testsupport::ReadBytes(doc().m_Rec.TempFileName), recording);

    // Saved first, the old recording is in its own file before the new one takes the recording file.
    auto previous = platform::SetFileDialogPresenter(
        [&](const platform::FileDialogRequest&) -> std::optional<std::string> { return Out("first.wav"); });
    messages.messages.clear();
    messages.answers = {platform::IDYES};
    doc().OnRecord(record);
    platform::SetFileDialogPresenter(previous);
    EXPECT_EQ(testsupport::ReadBytes(Out("first.wav")), recording);
}

} // namespace
