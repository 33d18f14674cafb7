/*
 * Edits the four print margins and gives access to the paper settings. EditPrintMargins converts
 * the caller's twips to hundredths of a millimetre, runs the dialog and converts back only when it
 * was confirmed. The paper goes straight into the shared GraphPrintData and does not pass through
 * the margins.
 */
#include "app/dialogs/CMarginDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/printdlg.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/MessageBox.h"
#include "app/dialogs/DialogData.h"
#include "app/GraphPrinting.h"
#include "app/DialogLayouts.h"

CMarginDlg::CMarginDlg()
{
    LoadDialogLayouts();
    wxXmlResource::Get()->LoadDialog(this, wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "IDD_MARGIN");
    const char* names[] = {"IDC_MARGIN_LEFT", "IDC_MARGIN_TOP", "IDC_MARGIN_RIGHT", "IDC_MARGIN_BOTTOM"};
    for (int i = 0; i < 4; i++)
        m_edit[i] = XRCCTRL(*this, names[i], wxTextCtrl);
    Bind(wxEVT_BUTTON, &CMarginDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CMarginDlg::OnPaper, this, XRCID("IDC_PAPER"));
}

int CMarginDlg::DoModal()
{
    int* v[] = {&m_rcMargin.left, &m_rcMargin.top, &m_rcMargin.right, &m_rcMargin.bottom};
    for (int i = 0; i < 4; i++)
        WriteIntField(m_edit[i], *v[i]);
    Centre();
    return ShowModal() == wxID_OK ? platform::IDOK : platform::IDCANCEL;
}

void CMarginDlg::OnOK(wxCommandEvent&)
{
    // The fields are read into a local rectangle, so a refused one leaves m_rcMargin as it was and
    // the dialog open.
    MarginRect m;
    int* v[] = {&m.left, &m.top, &m.right, &m.bottom};
    for (int i = 0; i < 4; i++)
        if (!ReadIntField(m_edit[i], 0, kMaxMargin, *v[i]))
            return;
    m_rcMargin = m;
    EndModal(wxID_OK);
}

void CMarginDlg::OnPaper(wxCommandEvent&)
{
    // Accepted paper is stored at once, so it stays even if the margin dialog is then cancelled.
    wxPageSetupDialogData data(GraphPrintData().GetPrintData());
    wxPageSetupDialog paper(this, &data);
    if (paper.ShowModal() == wxID_OK)
        GraphPrintData().SetPrintData(paper.GetPageSetupDialogData().GetPrintData());
}

bool EditPrintMargins(MarginRect& marginTwips)
{
    CMarginDlg dlg;
    // One inch, 1440 twips, becomes 2540 hundredths of a millimetre.
    MulDivRect(dlg.m_rcMargin, marginTwips, kHundredthMmPerInch, kTwipsPerInch);
    RoundRectTo10(dlg.m_rcMargin);
    if (dlg.DoModal() != platform::IDOK)
        return false;
    // Rounded again because the fields accept any whole number, such as 1234.
    RoundRectTo10(dlg.m_rcMargin);
    MulDivRect(marginTwips, dlg.m_rcMargin, kTwipsPerInch, kHundredthMmPerInch);
    return true;
}
