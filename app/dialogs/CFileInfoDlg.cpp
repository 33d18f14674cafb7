/*
 * Shows the format and size of a sound as five texts in a modal dialog. DoModal takes the format
 * and the byte count from the engine, lets m_FileFormat replace the format, has Describe turn both
 * into strings and sets them into the labels before the dialog opens.
 */
#include "app/dialogs/CFileInfoDlg.h"

#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/MessageBox.h"
#include "sound/CWaveWnd.h"
#include "sound/Common.h"
#include "app/DialogLayouts.h"

CFileInfoDlg::CFileInfoDlg(CWaveWnd* wave) : m_pWaveWnd(wave)
{
    LoadDialogLayouts();
    wxXmlResource::Get()->LoadDialog(this, wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "IDD_FILE_INFO");
}

std::array<std::string, 5> CFileInfoDlg::Describe(const WAVEFORMATEX& format, int64_t dataBytes)
{
    // A byte rate of zero is replaced by 1, so that the division for the time below cannot fail.
    const int64_t perSecond = format.nAvgBytesPerSec ? format.nAvgBytesPerSec : 1;
    std::string size;
    // 1048576 bytes show as 1.0 MBytes; one byte less still takes the next branch and shows as
    // 1024.0 KBytes.
    if (dataBytes > 1048575)
        size = FormatText("%5.1f MBytes", static_cast<double>(dataBytes) / 1048576.0);
    else if (dataBytes > 1023)
        size = FormatText("%5.1f KBytes", static_cast<double>(dataBytes) / 1024.0);
    else
        size = FormatText("%d Bytes", static_cast<int>(dataBytes));
    return {FormatText("%d Hz", static_cast<int>(format.nSamplesPerSec)), format.nChannels == 1 ? "ﾓﾉﾗﾙ" : "ｽﾃﾚｵ",
            FormatText("%d Bit", format.wBitsPerSample), FormatText("%lld sec", static_cast<long long>(dataBytes / perSecond)),
            size};
}

int CFileInfoDlg::DoModal()
{
    WAVEFORMATEX format;
    int64_t length = 0;
    if (m_pWaveWnd) {
        m_pWaveWnd->GetWaveFormat(format);
        length = m_pWaveWnd->m_DataLength;
    }
    // Only the format is replaced; the byte count stays the engine's.
    if (m_FileFormat)
        format = *m_FileFormat;
    const auto texts = Describe(format, length);
    // The order must match the array Describe returns, as both are walked with one index.
    const char* names[] = {"IDC_INFO_RATE", "IDC_INFO_CHANNELS", "IDC_INFO_BITS", "IDC_INFO_TIME", "IDC_INFO_SIZE"};
    for (int i = 0; i < 5; i++)
        if (auto* t = XRCCTRL(*this, names[i], wxStaticText))
            t->SetLabel(wxString::FromUTF8(texts[i]));
    Fit();
    Centre();
    return ShowModal() == wxID_OK ? platform::IDOK : platform::IDCANCEL;
}
