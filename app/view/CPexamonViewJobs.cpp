// The view's file jobs and copies: split at markers, blank detection, the spectrum text export,
// the copy of the shown range, and the two clipboard copies.
#include <mutex>

#include <wx/app.h>
#include <wx/event.h>

#include "app/view/CPexamonView.h"
#include "display/GraphOutput.h"
#include "display/RangeFile.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "app/dialogs/CAsciiSaveDlg.h"
#include "app/dialogs/CAutoBlankDlg.h"
#include "app/dialogs/CDividDlg.h"
#include "app/CPexamonApp.h"
#include "app/dialogs/CProgressDlg.h"
#include "app/CommandIds.h"
#include "app/GraphClipboard.h"
#include "app/document/CPexamonDoc.h"
#include "sound/Paths.h"

namespace {

// Handlers that turn the open sound or the drawn graph into something else: pieces cut at markers,
// new blank markers, a text table, a file of the shown range or a clipboard image. Handlers that
// open a settings dialog fill it from the kept values and write those back only after IDOK. The
// split and the blank detection can run as a callback inside a modal CProgressDlg, which passes
// itself to the job for progress. The marker table and the spectrum buffers are read under
// m_csDraw, and that lock is released before a dialog opens or the split starts reading the file.
constexpr unsigned kCannotOverwriteSource = 41511;
constexpr int kWaveFile = 0;

} // namespace

void CPexamonView::BindJobCommands()
{
    Bind(wxEVT_MENU, &CPexamonView::OnSplitAtMarkers, this, ID_SPLIT);
    Bind(wxEVT_MENU, &CPexamonView::OnSaveSpectrumAscii, this, ID_SPECTRUM_TEXT);
    Bind(wxEVT_MENU, &CPexamonView::OnAutoBlank, this, ID_AUTO_BLANK);
    Bind(wxEVT_MENU, &CPexamonView::OnCopyRangeToFile, this, ID_COPY_RANGE);
    Bind(wxEVT_MENU, &CPexamonView::OnCopyBitmap, this, ID_COPY_BITMAP);
    Bind(wxEVT_MENU, &CPexamonView::OnCopyPicture, this, ID_COPY_PICTURE);
    // The page setup and print handlers are defined in CPexamonViewPrint.cpp but are bound here
    // with the rest.
    Bind(wxEVT_MENU, &CPexamonView::OnFilePageSetup, this, ID_PAGE_SETUP);
    Bind(wxEVT_MENU, &CPexamonView::OnFilePrint, this, ID_PRINT);
    Bind(wxEVT_MENU, &CPexamonView::OnFilePrintDirect, this, ID_PRINT_DIRECT);
    Bind(wxEVT_MENU, &CPexamonView::OnFilePrintPreview, this, ID_PRINT_PREVIEW);
}

WaveSource CPexamonView::CurrentSource() const
{
    // Without a document the caller gets the default-constructed source, not an error, so callers
    // check for the document first where it matters.
    WaveSource source;
    if (const CPexamonDoc* doc = GetDocument()) {
        const CWaveWnd& w = doc->m_Wave;
        source.path = doc->m_CurrentPath;
        // The format is the document's: while monitoring, the engine's is the capture's. Where
        // the data lies is the engine's, which only a file or a recording sets.
        source.format = doc->m_OpenedFormat;
        source.dataOffset = w.m_DataOffset;
        source.dataLength = w.m_DataLength;
    }
    return source;
}

void CPexamonView::OnSplitAtMarkers(wxCommandEvent&)
{
    CPexamonDoc* doc = GetDocument();
    if (!doc || !doc->m_bLoaded)
        return;
    CDividDlg dlg;
    dlg.m_strBaseName = GetSplitBaseName(doc->m_CurrentPath);
    dlg.m_nChannel = DividFlg;
    dlg.m_bNormalize = NormalizeFlg;
    if (dlg.DoModal() != platform::IDOK)
        return;
    // Anything but 1 becomes 0, because DividFlg is used directly as the channel index into the
    // marker table.
    DividFlg = dlg.m_nChannel == 1 ? 1 : 0;
    NormalizeFlg = dlg.m_bNormalize ? 1 : 0;
    SplitAtMarkers(dlg.m_strBaseName);
}

void CPexamonView::SplitAtMarkers(const std::string& baseName)
{
    int count;
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        count = m_graph.MarkerTable.Count[DividFlg];
    }
    // The lock is already released here. A zero result ends the split before the progress dialog
    // opens.
    if (!PrepareSplit(baseName, DividFlg, count, CurrentSource().dataLength))
        return;
    CProgressDlg dlg;
    dlg.m_nMode = CProgressDlg::kSplit;
    dlg.m_pDoc = GetDocument();
    dlg.m_pView = this;
    dlg.m_pWaveWnd = dlg.m_pDoc ? &dlg.m_pDoc->m_Wave : nullptr;
    dlg.m_strSource = baseName;
    // The name is captured by value, so the job owns its copy. The table is not captured: DoSplit
    // reads the markers itself when the job starts.
    dlg.m_Job = [this, baseName](CProgressDlg& runner) { return DoSplit(baseName, &runner); };
    dlg.DoModal();
    Invalidate();
}

int CPexamonView::DoSplit(const std::string& baseName, JobProgress* progress)
{
    int64_t markers[MarkerTableRecord::kSlots];
    int count;
    {
        // The table as it stands now; the split reads the file for a long time after.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        const MarkerTableRecord& table = m_graph.MarkerTable;
        count = 0;
        // Packs the used slots to the front in slot order. With Count 3 and InUse 1, 0, 1,
        // positions 0 and 2 are copied and count ends as 2. The second bound keeps the loop inside
        // the local array whatever Count says.
        for (int i = 0; i < table.Count[DividFlg] && i < MarkerTableRecord::kSlots; i++)
            if (table.InUse[DividFlg][i])
                markers[count++] = table.Position[DividFlg][i];
    }
    return SplitAtMarkerFrames(CurrentSource(), baseName, markers, count, NormalizeFlg, progress);
}

void CPexamonView::OnAutoBlank(wxCommandEvent&)
{
    CPexamonDoc* doc = GetDocument();
    if (!doc || !doc->m_bLoaded)
        return;
    CAutoBlankDlg dlg;
    dlg.m_nLevel = AutoBlankLevel;
    dlg.m_nTime = AutoBlankTime;
    if (dlg.DoModal() != platform::IDOK)
        return;
    // The settings are kept before the detection starts, so they survive whatever its outcome.
    AutoBlankLevel = dlg.m_nLevel;
    AutoBlankTime = dlg.m_nTime;
    m_graph.AutoDetectBlanks(CurrentSource(), AutoBlankLevel, AutoBlankTime, this);
    // The new markers show in the picture and in the marker dialog's lists.
    Invalidate();
    MarkersChanged();
}

// Lets a job that knows only JobProgress run behind the progress dialog: the lambda passes the
// dialog as that interface. The result is 1 only if the dialog closes with IDOK; a null document
// still gives a valid, null engine pointer.
int CPexamonView::RunBlankJob(const std::string& path, const std::function<int(JobProgress*)>& job)
{
    CPexamonDoc* doc = GetDocument();
    CProgressDlg runner;
    runner.m_nMode = CProgressDlg::kDetectBlanks;
    runner.m_pDoc = doc;
    runner.m_pView = this;
    runner.m_pWaveWnd = doc ? &doc->m_Wave : nullptr;
    runner.m_strSource = path;
    runner.m_Job = [job](CProgressDlg& dlg) { return job(&dlg); };
    return runner.DoModal() == platform::IDOK ? 1 : 0;
}

void CPexamonView::OnSaveSpectrumAscii(wxCommandEvent&)
{
    CPexamonDoc* doc = GetDocument();
    if (!doc || !doc->m_bLoaded || m_graph.DisplayMode != 1)
        return;
    CAsciiSaveDlg dlg;
    // The suggested name follows the engine's path and falls back to the document's when the
    // engine has none.
    dlg.m_strFileName = ChangeExtension(doc->m_Wave.m_CurrentPath.empty() ? doc->m_CurrentPath : doc->m_Wave.m_CurrentPath,
                                        "csv");
    dlg.m_nFreqMin = FreqMinSave;
    dlg.m_nFreqMax = FreqMaxSave;
    dlg.m_nFreqPlace = FreqPlace;
    dlg.m_nIntPlace = IntPlace;
    {
        // Only the rate is read under the lock. Holding it across DoModal would stop block
        // painting for as long as the dialog is open.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        dlg.m_nSamplingRate = static_cast<int>(m_graph.DataFormat.nSamplesPerSec);
    }
    if (dlg.DoModal() != platform::IDOK)
        return;
    std::string path = dlg.m_strFileName;
    {
        // The buffers are those of the last analysed block: no block comes between.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        m_graph.SaveSpectrumText(path, dlg.m_nFreqMin, dlg.m_nFreqMax, dlg.m_nFreqPlace, dlg.m_nIntPlace);
    }
    FreqMinSave = dlg.m_nFreqMin;
    FreqMaxSave = dlg.m_nFreqMax;
    FreqPlace = dlg.m_nFreqPlace;
    IntPlace = dlg.m_nIntPlace;
}

void CPexamonView::OnCopyRangeToFile(wxCommandEvent&)
{
    CPexamonDoc* doc = GetDocument();
    if (!doc || !doc->m_bLoaded || Busy())
        return;
    // The prompt works on a copy, so cancelling leaves the remembered name as it was.
    std::string target = CopyFileName;
    if (!CPexamonApp::PromptFileName(target, kWaveFile))
        return;
    // Remembered before copying, so the next prompt starts from this name even if the copy fails.
    CopyFileName = target;
    // Other failures were told where they happened.
    if (doc->m_Wave.CopyShownRange(target) == 0)
        platform::ShowMessage(platform::LoadString(kCannotOverwriteSource), std::string(),
                              platform::MB_OK | platform::MB_ICONWARNING);
}

void CPexamonView::OnCopyBitmap(wxCommandEvent&)
{
    if (Busy())
        return;
    // Held so that no block is painted into the picture while its pixels are being copied.
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    CopyBitmapToClipboard(m_Picture.Surface());
}

void CPexamonView::OnCopyPicture(wxCommandEvent&)
{
    if (Busy())
        return;
    std::unique_ptr<CPicture> picture;
    {
        // The draw target, client rectangle and graph geometry are shared with window painting, so
        // the lock covers the whole recording. An early return on a failed Create happens before
        // any of them is changed.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        CMetaFileDC meta;
        if (!meta.Create(kPictureWidth, kPictureHeight))
            return;
        const RECT client = m_rcClient;
        // Directs OnDraw to the recording. The flag and the saved rectangle must both be restored
        // before the lock is released, or the next window painting would use the picture's values.
        m_nDrawTarget = 1;
        OnDraw(&meta);
        m_nDrawTarget = 0;
        m_rcClient = client;
        picture = meta.Close();
    }
    if (picture)
        CopyPictureToClipboard(*picture);
    // The drawing left the graph's geometry at the picture's size: the window's comes back.
    DrawNow();
}
