#include "app/dialogs/CProgressDlg.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "sound/CWaveWnd.h"
#include "sound/Common.h"
#include "app/DialogLayouts.h"

CProgressDlg::CProgressDlg()
{
    LoadDialogLayouts();
    wxXmlResource::Get()->LoadDialog(this, wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "IDD_PROGRESS");
    m_ctrlProgress = XRCCTRL(*this, "IDC_PROGRESS", wxGauge);
    m_ctrlText = XRCCTRL(*this, "IDC_PROGRESS_TEXT", wxStaticText);
    Bind(wxEVT_SHOW, &CProgressDlg::OnShown, this);
    Bind(wxEVT_PAINT, &CProgressDlg::OnPaint, this);
    Bind(wxEVT_BUTTON, &CProgressDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CProgressDlg::OnClose, this);
    // No button takes Enter: only Cancel, Esc and the close box reach the dialog.
    SetEscapeId(wxID_CANCEL);
    SetAffirmativeId(wxID_NONE);
}

CProgressDlg::~CProgressDlg() = default;

int CProgressDlg::DoModal()
{
    m_bCancel = 0;
    m_bStarted = 0;
    if (m_ctrlProgress)
        m_ctrlProgress->SetRange(100);
    Centre();
    const int result = ShowModal();
    return result == wxID_OK && m_bJobRan ? platform::IDOK : platform::IDCANCEL;
}

std::string CProgressDlg::ProgressText(int percent)
{
    // The second text holds a '%' of its own: it is appended, not formatted.
    return FormatText(platform::LoadString(41471).c_str(), percent) + platform::LoadString(41472);
}

void CProgressDlg::SetProgress(int done, int total)
{
    const int percent = Percent(done, total);
    if (m_ctrlText)
        m_ctrlText->SetLabel(wxString::FromUTF8(ProgressText(percent)));
    if (m_ctrlProgress)
        m_ctrlProgress->SetValue(std::clamp(percent, 0, 100));
}

void CProgressDlg::SetCaption(const std::string& text)
{
    SetTitle(wxString::FromUTF8(text));
}

void CProgressDlg::PumpMessages()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
}

// The job starts from the first paint, or from the showing when the window system paints the
// dialog's controls only; whichever comes first posts it once.
void CProgressDlg::OnShown(wxShowEvent& event)
{
    event.Skip();
    if (event.IsShown())
        PostJob();
}

void CProgressDlg::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PostJob();
}

void CProgressDlg::PostJob()
{
    if (m_bStarted)
        return;
    m_bStarted = 1;
    CallAfter(&CProgressDlg::RunJob);
}

void CProgressDlg::RunJob()
{
    if (!IsModal() || m_bJobRan || m_bRunning)
        return;
    m_bRunning = true;
    int result = 0;
    switch (m_nMode) {
    case kFilterFile:
        result = m_pWaveWnd ? m_pWaveWnd->FilterFile(m_strSource, m_strTarget, this) : 0;
        break;
    case kSplit:
    case kDetectBlanks:
    case kCopyOrMove:
        result = m_Job ? m_Job(*this) : 0;
        break;
    default:
        break;
    }
    m_bRunning = false;
    m_bJobRan = 1;
    EndModal(result == 1 ? wxID_OK : wxID_CANCEL);
}

// While the job runs, Cancel only raises the flag the job polls; before it has started, the
// dialog ends at once and the job never runs.
void CProgressDlg::OnCancel(wxCommandEvent&)
{
    m_bCancel = 1;
    if (!m_bRunning && !m_bJobRan && IsModal())
        EndModal(wxID_CANCEL);
}

void CProgressDlg::OnClose(wxCloseEvent& event)
{
    m_bCancel = 1;
    if (m_bRunning && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (!m_bJobRan && IsModal())
        EndModal(wxID_CANCEL);
}
