/*
 * Runs the export options dialog on public members that the caller sets before DoModal and reads
 * after it. WriteControls carries the members to the edits, and ReadControls brings them back when
 * OK is pressed. OK then checks the range, shows the corrected values and asks about an existing
 * file, and each step that fails leaves the dialog open. The spin buttons and the file chooser
 * work on the edits in between.
 */
#include "app/dialogs/CAsciiSaveDlg.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "app/dialogs/DialogData.h"
#include "app/DialogLayouts.h"
#include "app/CPexamonApp.h"
#include "sound/Common.h"
#include "sound/CWaveWnd.h"

namespace {
constexpr unsigned kOverwriteQuestion = 41512;
constexpr int kCsvFile = 1;   // the file-name prompt's type
}

CAsciiSaveDlg::CAsciiSaveDlg()
{
    LoadDialogLayouts();
    wxXmlResource::Get()->LoadDialog(this, wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "IDD_ASCII_SAVE");
    m_editFile = XRCCTRL(*this, "IDC_FILE_NAME", wxTextCtrl);
    m_editMax = XRCCTRL(*this, "IDC_FREQ_MAX", wxTextCtrl);
    m_editMin = XRCCTRL(*this, "IDC_FREQ_MIN", wxTextCtrl);
    m_editFreqPlace = XRCCTRL(*this, "IDC_FREQ_PLACE", wxTextCtrl);
    m_editIntPlace = XRCCTRL(*this, "IDC_INT_PLACE", wxTextCtrl);
    Bind(wxEVT_BUTTON, &CAsciiSaveDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CAsciiSaveDlg::OnChangeFileName, this, XRCID("IDC_CHANGE_FILE_NAME"));
    for (const char* name : {"IDC_SPIN_FREQ_MAX", "IDC_SPIN_FREQ_MIN", "IDC_SPIN_FREQ_PLACE", "IDC_SPIN_INT_PLACE"}) {
        // The spin's own position means nothing: it stays in the middle of its range, so that
        // both arrows always answer, and each step is made on the edit.
        if (auto* spin = XRCCTRL(*this, name, wxSpinButton)) {
            spin->SetRange(0, 100);
            spin->SetValue(50);
        }
        Bind(wxEVT_SPIN_UP, &CAsciiSaveDlg::OnSpin, this, XRCID(name));
        Bind(wxEVT_SPIN_DOWN, &CAsciiSaveDlg::OnSpin, this, XRCID(name));
    }
}

int CAsciiSaveDlg::DoModal()
{
    WriteControls();
    Centre();
    // Any way of closing other than OK counts as a cancel.
    return ShowModal() == wxID_OK ? platform::IDOK : platform::IDCANCEL;
}

bool CAsciiSaveDlg::ReadControls()
{
    m_strFileName = GetFieldText(m_editFile);
    // Reading stops at the first field that is refused, so the members before it already hold new
    // values while those after it keep their old ones.
    return ReadIntField(m_editMax, 0, kMaxFreq, m_nFreqMax) && ReadIntField(m_editMin, 0, kMaxFreq, m_nFreqMin) &&
           ReadIntField(m_editFreqPlace, 0, kMaxPlaces, m_nFreqPlace) &&
           ReadIntField(m_editIntPlace, 0, kMaxPlaces, m_nIntPlace);
}

void CAsciiSaveDlg::WriteControls()
{
    SetFieldText(m_editFile, m_strFileName);
    WriteIntField(m_editMax, m_nFreqMax);
    WriteIntField(m_editMin, m_nFreqMin);
    WriteIntField(m_editFreqPlace, m_nFreqPlace);
    WriteIntField(m_editIntPlace, m_nIntPlace);
}

// Each spin steps its own edit by one, the up arrow upwards, within the edit's limits.
void CAsciiSaveDlg::OnSpin(wxSpinEvent& event)
{
    // The delta is negative for the up arrow and is subtracted below, so up adds one: 5 - (-1) =
    // 6. At a limit the clamp keeps the value where it is.
    const int delta = event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    const int id = event.GetId();
    wxTextCtrl* edit = id == XRCID("IDC_SPIN_FREQ_MAX")   ? m_editMax
                       : id == XRCID("IDC_SPIN_FREQ_MIN") ? m_editMin
                       : id == XRCID("IDC_SPIN_FREQ_PLACE") ? m_editFreqPlace
                                                            : m_editIntPlace;
    const int limit = edit == m_editMax || edit == m_editMin ? kMaxFreq : kMaxPlaces;
    const int value = ParseIntField(edit);
    WriteIntField(edit, std::clamp(value - delta, 0, limit));
    // The veto stops the button from moving off its middle position.
    event.Veto();
}

void CAsciiSaveDlg::OnChangeFileName(wxCommandEvent&)
{
    // The prompt starts from the text now in the edit, which may have been typed since the member
    // was last set.
    m_strFileName = GetFieldText(m_editFile);
    // The chooser asks before it hands back a name that is there already.
    if (CPexamonApp::PromptFileName(m_strFileName, kCsvFile) && CWaveWnd::FileExists(m_strFileName))
        m_strConfirmedName = m_strFileName;
    SetFieldText(m_editFile, m_strFileName);
}

bool CAsciiSaveDlg::CheckRange()
{
    if (m_nSamplingRate <= 0) {
        platform::ShowMessage("データのサンプリング周波数がわからないので、スペクトルを保存できません。", std::string(),
                              platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    // A sampled signal holds no frequency above half its rate. At 44100 the limit is 22050, so a
    // minimum of 30000 and a maximum of 1000 become 22050 and 1000, and are then put in order. A
    // range wholly above the limit, such as 30000 to 40000, shrinks to 22050 at both ends and
    // counts as empty.
    const int half = m_nSamplingRate / 2;
    m_nFreqMin = std::clamp(m_nFreqMin, 0, half);
    m_nFreqMax = std::clamp(m_nFreqMax, 0, half);
    OrderPair(m_nFreqMin, m_nFreqMax);
    return m_nFreqMin != m_nFreqMax;
}

void CAsciiSaveDlg::OnOK(wxCommandEvent&)
{
    if (!ReadControls())
        return;
    // An empty range leaves the edits as the user typed them, to be put right.
    if (!CheckRange())
        return;
    // The clamped and ordered values are shown before the question, so they stay in the edits if
    // the user answers no.
    WriteControls();
    // The question comes only for a file that exists under a name not already agreed to in the
    // chooser; a name edited after that is asked about again.
    if (m_strFileName != m_strConfirmedName && CWaveWnd::FileExists(m_strFileName) &&
        platform::ShowMessage(platform::LoadString(kOverwriteQuestion), std::string(),
                              platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES)
        return;
    EndModal(wxID_OK);
}
