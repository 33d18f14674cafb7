// Opening, saving and the settings exchange of the document.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>

#include "app/view/CPexamonView.h"
#include "platform/files/SameFile.h"
#include "platform/profile/Profile.h"
#include "platform/ui/MessageBox.h"
#include "app/CPexamonApp.h"
#include "app/pages/CPexmonSheet.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "sound/Common.h"
#include "sound/DiskSpace.h"
#include "sound/JobProgress.h"
#include "sound/Paths.h"
#include "app/document/SheetSettings.h"

namespace {

constexpr const char* kSheetSection = "Param";
constexpr const char* kSheetKey = "PropertyID";
constexpr const char* kSheetCaption = "Pexamon ﾌﾟﾛﾊﾟﾃｨ";
constexpr size_t kCopyBlock = 0xA00000;
constexpr int kStopWaitMs = 500;
// The extensions of the marker files beside a WAVE file, the older form second.
constexpr const char* kMarkerExt = "mkf";
constexpr const char* kOldMarkerExt = "tim";

void Tell(const std::string& text)
{
    platform::ShowMessage(text, std::string(), platform::MB_OK | platform::MB_ICONWARNING);
}

int RenameFile(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool SameFile(const std::string& a, const std::string& b)
{
    return a == b || platform::IsSameFile(a, b);
}

// A file of our own beside the target, so that the target is replaced only by a complete copy
// and the final rename stays on one file system. It gets the target's permissions, or those a
// new file would get.
std::string CreateTempBeside(const std::string& target)
{
    std::string folder = GetFolderPart(target);
    std::string name = folder.empty() ? "." : folder;
    if (name.back() != '/')
        name += '/';
    name += "." + GetFileNamePart(target) + ".XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return std::string();
    struct stat st;
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    return name;
}

// What was written reaches the disk before it takes the target's name.
bool SyncFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool CPexamonDoc::OnOpenDocument(const wxString& wxPath)
{
    if (m_Wave.m_PlayPressed || m_Wave.m_Recording || m_Wave.m_Monitoring || m_Wave.m_Looping)
        return false;
    const std::string path = wxPath.utf8_string();
    WAVEFORMATEX format;
    if (!m_Wave.ReadWaveFormat(path, format))
        return false;
    m_CurrentPath = path;
    m_Wave.m_CurrentPath = path;
    m_OpenedFormat = format;
    m_bFirstDraw = 0;
    Frame().SetSliderBarDocument(this);
    Frame().SetSliderRange(0, m_Wave.m_DataLength, true);
    Frame().SetSliderPos(0);
    m_Wave.SetPosition(0);
    m_bLoaded = 1;
    Modify(false);
    return true;
}

bool CPexamonDoc::OnSaveDocument(const wxString& wxPath)
{
    const std::string target = wxPath.utf8_string();
    if (SameFile(target, m_CurrentPath)) {
        Tell("保存できません。保存先のファイル名は現在使用中のファイル名と同じです。");
        return false;
    }
    // A sound under a marker file's name would be its own marker file, or the marker file of the
    // sound it came from: the markers that go with it would overwrite a sound.
    const std::string extension = GetExtension(target);
    if (extension == kMarkerExt || extension == kOldMarkerExt ||
        SameFile(CDrawWave::MarkerFileBeside(target, kMarkerExt), m_CurrentPath) ||
        SameFile(CDrawWave::MarkerFileBeside(target, kOldMarkerExt), m_CurrentPath)) {
        Tell("保存できません。保存先のファイル名はマーカーファイルの名前です。");
        return false;
    }
    // The next recording writes over the recording file without a question.
    if (SameFile(target, m_Rec.TempFileName)) {
        Tell("保存できません。保存先のファイル名は録音ファイルの名前です。");
        return false;
    }
    // The target is replaced only once the new file is complete: nothing is deleted first.
    const int move = SameFile(m_CurrentPath, m_Rec.TempFileName) ? 1 : 0;
    const std::string source = move ? m_Rec.TempFileName : m_CurrentPath;
    const int saved = SaveFileWithProgress(source, target, move);
    if (!saved)
        return false;
    SaveMarkersWith(source, target, move);
    Modify(false);
    m_CurrentPath = target;
    OnOpenDocument(wxPath);
    // The table goes on with the sound: what it holds is what went with it, or, where its marker
    // file could not be written (told), what is still to be stored there.
    if (CPexamonView* view = GetView()) {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        view->m_graph.FollowWaveFile();
    }
    SetFilename(wxPath, true);
    SetTitle(wxString::FromUTF8(GetFileNamePart(target)));
    return true;
}

bool CPexamonDoc::SaveMarkersWith(const std::string& source, const std::string& target, int move)
{
    CPexamonView* view = GetView();
    std::string stored;
    bool asStored = true;
    if (view) {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        asStored = !view->m_graph.GetMarkerFilePath(stored) || view->m_graph.MarkerFileHoldsTable(stored);
    }
    if (asStored)
        return SaveMarkerFileWith(source, target, move);
    // The table holds edits its marker file has not: the table itself goes with the sound.
    const std::string to = CDrawWave::MarkerFileBeside(target, kMarkerExt);
    if (!view->m_graph.WriteMarkerFile(to)) {
        CDrawWave::TellMarkerFileNotSaved(to);
        return false;
    }
    RemoveMarkerFiles(target, kMarkerExt);
    if (move)
        RemoveMarkerFiles(source);
    return true;
}

int CPexamonDoc::SaveFileWithProgress(const std::string& source, const std::string& target, int move)
{
    auto job = [&](JobProgress* progress) { return CopyOrMoveFile(source, target, move, progress); };
    if (m_JobRunner)
        return m_JobRunner(job) == 1 ? 1 : 0;
    return RunCopyJob(source, target, move);
}

int CPexamonDoc::CopyOrMoveFile(const std::string& source, const std::string& target, int move, JobProgress* progress)
{
    if (SameFile(source, target))
        return 1;
    auto rename = [this](const std::string& from, const std::string& to) {
        return m_Rename ? m_Rename(from, to) : RenameFile(from, to);
    };
    if (move) {
        Frame().BeginWaitCursor();
        const int error = rename(source, target);
        Frame().EndWaitCursor();
        if (error == 0)
            return 1;
        // Across file systems a move is a copy and a delete.
        if (error != EXDEV) {
            Tell("ファイルの保存でエラーが発生しました。ファイルが移動できません。");
            return 0;
        }
    }

    platform::File in;
    if (!in.Open(source, platform::File::ModeRead)) {
        Tell("ファイルの保存でエラーが発生しました。\nコピー元ファイルがオープンできません。\n"
             "他のアプリで使用されている可能性があります");
        return 0;
    }
    const int64_t length = in.Length();
    if (length <= 0) {
        Tell("ファイルの保存でエラーが発生しました。ソースファイルの大きさが０です。");
        return 0;
    }
    if (!CheckDiskSpace(target, length)) {
        Tell("ディスクスペースが足りないので、ファイルが作れません。");
        return 0;
    }
    const std::string temp = CreateTempBeside(target);
    platform::File out;
    if (temp.empty() || !out.Open(temp, platform::File::ModeWrite | platform::File::ModeTruncate)) {
        if (!temp.empty())
            ::unlink(temp.c_str());
        Tell("ファイルの保存でエラーが発生しました。\nコピー先ファイルがオープンできません。\n"
             "別のファイル名を指定してください。");
        return 0;
    }

    JobSetCaption(progress, "ファイルの保存中");
    std::unique_ptr<uint8_t[]> block(new uint8_t[kCopyBlock]);
    int64_t done = 0;
    int result = 1;
    for (;;) {
        const size_t got = in.Read(block.get(), kCopyBlock);
        if (got > 0) {
            const platform::WriteStatus status =
                m_CopyWriter ? m_CopyWriter(out, block.get(), got) : out.Write(block.get(), got);
            if (status != platform::WriteStatus::Ok) {
                TellWriteFailure(status, target);
                result = 0;
                break;
            }
            done += static_cast<int64_t>(got);
        }
        if (got < kCopyBlock) {
            // A short read before the end is a read error, not the end of the file.
            if (done != length) {
                Tell("ファイルの保存でエラーが発生しました。\nコピー元ファイルが読めません。");
                result = 0;
            }
            break;
        }
        if (JobCancelled(progress)) {
            Tell("ファイルの保存がキャンセルされました。");
            result = 0;
            break;
        }
        JobSetProgress(progress, static_cast<int>(done * 100 / length), 100);
    }
    in.Close();
    out.Close();
    if (result == 1 && !SyncFile(temp)) {
        TellWriteFailure(platform::WriteStatus::Failed, target);
        result = 0;
    }
    if (result == 1 && rename(temp, target) != 0) {
        Tell("ファイルの保存でエラーが発生しました。\nコピー先ファイルがオープンできません。\n"
             "別のファイル名を指定してください。");
        result = 0;
    }
    if (result == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    if (move)
        ::unlink(source.c_str());
    return 1;
}

bool CPexamonDoc::SaveMarkerFileWith(const std::string& source, const std::string& target, int move)
{
    struct stat st;
    auto exists = [&st](const std::string& p) { return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode); };
    // The marker file the source's markers are read from, and its name beside the target.
    std::string ext = kMarkerExt;
    if (!exists(CDrawWave::MarkerFileBeside(source, ext)))
        ext = exists(CDrawWave::MarkerFileBeside(source, kOldMarkerExt)) ? kOldMarkerExt : std::string();
    // Marker files left beside the target belong to the sound it replaced.
    if (ext.empty()) {
        RemoveMarkerFiles(target);
        return false;
    }
    const std::string from = CDrawWave::MarkerFileBeside(source, ext);
    const std::string to = CDrawWave::MarkerFileBeside(target, ext);
    auto tell = [&] {
        CDrawWave::TellMarkerFileNotSaved(to);
        return false;
    };
    int error = EXDEV;
    if (move)
        error = m_Rename ? m_Rename(from, to) : RenameFile(from, to);
    if (error != 0 && error != EXDEV)
        return tell();
    if (error == EXDEV) {
        // A copy of our own beside the target takes the target's name only once it is whole.
        const std::string temp = CreateTempBeside(to);
        platform::File in, out;
        bool copied = !temp.empty() && in.Open(from, platform::File::ModeRead) &&
                      out.Open(temp, platform::File::ModeWrite | platform::File::ModeTruncate);
        uint8_t block[4096];
        for (size_t got; copied && (got = in.Read(block, sizeof block)) > 0;)
            copied = out.Write(block, got) == platform::WriteStatus::Ok;
        in.Close();
        out.Close();
        if (!copied || !SyncFile(temp) || ::rename(temp.c_str(), to.c_str()) != 0) {
            if (!temp.empty())
                ::unlink(temp.c_str());
            return tell();
        }
        if (move)
            ::unlink(from.c_str());
    }
    RemoveMarkerFiles(target, ext);
    return true;
}

void CPexamonDoc::RemoveMarkerFiles(const std::string& wave, const std::string& exceptExtension)
{
    for (const char* e : {kMarkerExt, kOldMarkerExt})
        if (e != exceptExtension)
            ::unlink(CDrawWave::MarkerFileBeside(wave, e).c_str());
}

bool CPexamonDoc::SaveModified()
{
    return AskToSave() != SaveAnswer::Cancelled;
}

CPexamonDoc::SaveAnswer CPexamonDoc::AskToSave()
{
    if (m_Wave.m_Playing || m_Wave.m_Recording || m_Wave.m_Monitoring || m_Wave.m_Looping) {
        // A stopped recording asks its question within the stop; its cancel is this one's.
        StopAll();
        wxMilliSleep(kStopWaitMs);
        if (m_bSaveCancelled)
            return SaveAnswer::Cancelled;
    }
    m_bSaveCancelled = false;
    // The markers are stored before anything else is asked; the table stays as it is, for the
    // file stays the document's until another is taken.
    if (CPexamonView* view = GetView()) {
        int markersSaved;
        {
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            markersSaved = view->m_graph.SaveMarkers();
        }
        // The markers could not be written (told): the user may stay with them, unless an unsaved
        // recording waits, whose question comes first whatever happens to the markers.
        if (!markersSaved && !IsModified() &&
            platform::ShowMessage("時間マーカーを保存しないで続けますか？", std::string(),
                                  platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES) {
            m_bSaveCancelled = true;
            return SaveAnswer::Cancelled;
        }
    }
    if (!IsModified())
        return SaveAnswer::Saved;
    // Only "No" gives the recording up: a cancelled or failed save asks again.
    for (;;) {
        const int answer = platform::ShowMessage("WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？", std::string(),
                                                 platform::MB_YESNO | platform::MB_ICONWARNING);
        if (answer == platform::IDNO)
            return SaveAnswer::GivenUp;
        if (answer != platform::IDYES) {
            // The box went without an answer: a cancel. The recording stays unsaved and kept.
            m_bSaveCancelled = true;
            return SaveAnswer::Cancelled;
        }
        std::string path;
        if (CPexamonApp::SaveDocumentAs(*this, path)) {
            SetFilename(wxString::FromUTF8(path), true);
            return SaveAnswer::Saved;
        }
    }
}

void CPexamonDoc::OnSettings(wxCommandEvent&)
{
    auto& profile = platform::Profile::Instance();
    int startPage = profile.GetInt(kSheetSection, kSheetKey, 0);
    SheetSettings s;
    FillSettings(s);
    RememberRecParams();
    if (RunSettingsSheet(startPage, s) == 1)
        RestartCapture();
    profile.WriteInt(kSheetSection, kSheetKey, startPage);
}

void CPexamonDoc::FillSettings(SheetSettings& s)
{
    CPexamonView* view = GetView();
    if (!view)
        return;
    FillEngineSettings(s, m_Wave);
    FillGraphSettings(s, view->m_graph);
    FillDocumentSettings(s, m_Rec.Sampling, m_Rec.Bit, m_Rec.Channel, m_Rec.RecParamDef, m_Rec.TempFileName);
    FillDbConstSettings(s);
}

void CPexamonDoc::RememberRecParams()
{
    m_nOldBufferFlag = m_Wave.m_BufferFlag;
    m_nOldRecParamDef = m_Rec.RecParamDef;
    m_nOldSampling = m_Rec.Sampling;
    m_nOldBit = m_Rec.Bit;
    m_nOldChannel = m_Rec.Channel;
    if (CPexamonView* view = GetView())
        m_nRestartDelay = view->SetBlockSpan(m_Wave.m_BufferFlag) + 1000;
}

int CPexamonDoc::RunSettingsSheet(int& startPage, SheetSettings& s)
{
    CPexmonSheet sheet(kSheetCaption, nullptr, startPage, (m_Wave.m_Recording || m_Wave.m_Monitoring) ? 1 : 0,
                       (m_Wave.m_Playing || m_Wave.m_Looping) ? 1 : 0);
    sheet.LoadPages(s);
    const int answer = m_SheetRunner ? m_SheetRunner(sheet) : sheet.ShowModal();
    startPage = sheet.m_nActivePage;
    if (answer != wxID_OK)
        return 0;
    sheet.StorePages(s);
    // The links point into the pages, which go with the sheet.
    s.CaptureIndexLink = nullptr;
    s.WaveRangeLink = nullptr;
    m_bFirstDraw = 0;
    ApplySettings(s);
    if (CPexamonView* view = GetView()) {
        {
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            CDraw3DWave& g = view->m_graph;
            g.AverageRestart[0] = g.AverageRestart[1] = 1;
            g.ResetPeakHold();
            g.BlockCount = 0;
            g.RangeRefresh = 1;
            g.UpdateBinRange();
        }
        view->Invalidate();
    }
    return 1;
}

void CPexamonDoc::ApplySettings(const SheetSettings& s)
{
    CPexamonView* view = GetView();
    if (!view)
        return;
    ApplyGraphSettings(s, view->m_graph);
    ApplyEngineSettings(s, m_Wave);
    if (m_Wave.m_BufferFlag > 7 && (view->DisplayMode == 3 || view->DisplayMode == 4))
        view->SelectFFTDisplay();
    view->SetBlockSpan(m_Wave.m_BufferFlag);
    ApplyDocumentSettings(s, m_Rec.Sampling, m_Rec.Bit, m_Rec.Channel, m_Rec.RecParamDef, m_Rec.TempFileName);
    ApplyDbConstSettings(s);
}

void CPexamonDoc::RestartCapture()
{
    if (m_Wave.m_BufferFlag == m_nOldBufferFlag && m_Rec.RecParamDef == m_nOldRecParamDef &&
        m_Rec.Sampling == m_nOldSampling && m_Rec.Bit == m_nOldBit && m_Rec.Channel == m_nOldChannel)
        return;
    int command = 0;
    wxCommandEvent event;
    if (m_Wave.m_Recording) {
        OnStop(event);   // asks whether to save the recording
        // Closed without an answer: the recording stays unsaved, and no new one overwrites it.
        if (m_bSaveCancelled)
            return;
        command = ID_RECORD;
    } else if (m_Wave.m_Monitoring) {
        OnStop(event);
        command = ID_MONITOR;
    }
    if (!command)
        return;
    // The device needs the delay to let go; the window goes on meanwhile.
    m_nRestartCommand = command;
    if (!m_pRestartTimer) {
        m_pRestartTimer = std::make_unique<wxTimer>(this);
        Bind(wxEVT_TIMER, &CPexamonDoc::OnRestartTimer, this, m_pRestartTimer->GetId());
    }
    m_pRestartTimer->StartOnce(std::max(1, m_nRestartDelay));
}

void CPexamonDoc::OnRestartTimer(wxTimerEvent&)
{
    const int command = m_nRestartCommand;
    m_nRestartCommand = 0;
    // Whatever the user started meanwhile stands.
    if (m_Wave.m_PlayPressed || m_Wave.m_Recording || m_Wave.m_Monitoring || m_Wave.m_Looping || m_Wave.m_Playing)
        return;
    wxCommandEvent event;
    if (command == ID_RECORD)
        OnRecord(event);
    else if (command == ID_MONITOR)
        OnMonitor(event);
}
