// The document's wavelet filter of the current file and its file information.
#include <mutex>

#include <wx/app.h>

#include "app/view/CPexamonView.h"
#include "platform/files/File.h"
#include "platform/files/SameFile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "app/dialogs/CFileInfoDlg.h"
#include "app/CPexamonApp.h"
#include "app/dialogs/CProgressDlg.h"
#include "app/dialogs/CWaveletFilterDlg.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "sound/DiskSpace.h"
#include "sound/Paths.h"

namespace {

constexpr unsigned kDriveTooFull = 41509;

int64_t FileSize(const std::string& path)
{
    platform::File file;
    return file.Open(path, platform::File::ModeRead) ? file.Length() : 0;
}

// The text names a drive letter; here the folder stands in its place.
std::string DriveTooFullText(const std::string& folder, int64_t bytes)
{
    std::string text = platform::LoadString(kDriveTooFull);
    if (auto at = text.find("%c:"); at != std::string::npos)
        text.replace(at, 3, folder);
    if (auto at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(bytes));
    return text;
}

} // namespace

void CPexamonDoc::OnWaveletFilter(wxCommandEvent&)
{
    CWaveWnd& w = m_Wave;
    if (!CommandEnabled(ID_WAVELET_FILTER) || w.m_PlayPressed)
        return;
    const std::string target = m_Rec.TempFileName;
    const int64_t size = FileSize(m_CurrentPath);
    if (!CheckDiskSpace(target, size)) {
        const std::string folder = GetFolderPart(target);
        platform::ShowMessage(DriveTooFullText(folder.empty() ? "." : folder, size), std::string(),
                              platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    if (!SaveModified())
        return;
    CPexamonView* view = GetView();
    if (view) {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        w.m_FilterWavelet = view->m_graph.Wavelet;
    }
    w.m_WaveFormat = m_OpenedFormat;

    CWaveletFilterDlg dlg;
    dlg.SetParams(w.m_FilterWavelet, w.m_Level, static_cast<int>(m_OpenedFormat.nSamplesPerSec));
    if (dlg.DoModal() != platform::IDOK)
        return;
    dlg.GetParams(w.m_FilterWavelet, w.m_Level);
    if (view) {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        view->m_graph.Wavelet = w.m_FilterWavelet;
    }

    const std::string source = m_CurrentPath;
    CProgressDlg runner;
    runner.m_nMode = CProgressDlg::kFilterFile;
    runner.m_pDoc = this;
    runner.m_pView = view;
    runner.m_pWaveWnd = &w;
    runner.m_strSource = source;
    runner.m_strTarget = target;
    const int result = runner.DoModal();
    if (result == platform::IDOK) {
        // Filtered into the recording file from another file, the document takes a new sound:
        // the markers there were the old sound's. In place, the sound keeps its times and markers.
        if (source != target && !platform::IsSameFile(source, target)) {
            RemoveMarkerFiles(target);
            if (view) {
                std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
                view->m_graph.ClearMarkers();
            }
        }
        m_CurrentPath = target;
        w.m_CurrentPath = target;
        // The engine now describes the filtered file, which the view shows from here on.
        WAVEFORMATEX format;
        if (w.ReadWaveFormat(target, format))
            m_OpenedFormat = format;
        m_bFirstDraw = 0;
        Modify(true);
        SetFilename(wxString::FromUTF8(target), true);
    } else {
        // A cancelled or failed filter leaves the current file as it was; the engine reads it again.
        WAVEFORMATEX format;
        w.ReadWaveFormat(source, format);
    }
    if (view)
        view->Invalidate();
}

int CPexamonDoc::RunCopyJob(const std::string& source, const std::string& target, int move)
{
    if (!CPexamonApp::Get() || !wxTheApp->GetTopWindow())
        return CopyOrMoveFile(source, target, move, nullptr) == 1 ? 1 : 0;
    CProgressDlg runner;
    runner.m_nMode = CProgressDlg::kCopyOrMove;
    runner.m_pDoc = this;
    runner.m_strSource = source;
    runner.m_strTarget = target;
    runner.m_bMove = move;
    runner.m_Job = [this, source, target, move](CProgressDlg& dlg) { return CopyOrMoveFile(source, target, move, &dlg); };
    return runner.DoModal() == platform::IDOK ? 1 : 0;
}

void CPexamonDoc::OnFileInfo(wxCommandEvent&)
{
    if (!CommandEnabled(ID_FILE_INFO))
        return;
    CFileInfoDlg dlg(&m_Wave);
    if (m_bLoaded)
        dlg.m_FileFormat = m_OpenedFormat;
    dlg.DoModal();
}
