/*
 * Edits the wavelet and the band gains used for filtering a file. SetParams turns the gains into
 * whole tenths, DoModal shows them on sliders suited to the sampling rate, OnOK reads the sliders
 * back, and GetParams returns gains as doubles. SetParams has to come before DoModal, because the
 * rate decides which bands are enabled and how they are labelled.
 */
#include "app/dialogs/CWaveletFilterDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "transforms/CWaveletFilterBank.h"
#include "platform/ui/MessageBox.h"
#include "app/DialogLayouts.h"

namespace {

constexpr int kBandMax = 20;
// Slider position for a gain of 1.0; the top of the range, 20, is a gain of 2.0.
constexpr int kUnitBand = 10;

// Labels 2 .. 14 of the 48000 Hz family; the layout holds those of the 44100 Hz family.
const char* const kLabels48k[] = {"12K-24KHz", "6K-12KHz", "3K-6KHz", "1.5K-3KHz", "0.75K-1.5KHz", "375-750Hz", "187-375Hz",
                                  "93-187Hz", "46-93Hz", "23-46Hz", "11-23Hz", "6-11Hz", "0-6Hz"};

} // namespace

CWaveletFilterDlg::CWaveletFilterDlg()
{
    LoadDialogLayouts();
    wxXmlResource::Get()->LoadDialog(this, wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "IDD_WAVELET_FILTER");
    m_comboWavelet = XRCCTRL(*this, "IDC_WAVELET", wxChoice);
    for (int k = 0; k < kBands; k++) {
        m_sliderBand[k] = XRCCTRL(*this, wxString::Format("IDC_BAND%d", k), wxSlider);
        m_labelBand[k] = XRCCTRL(*this, wxString::Format("IDC_BAND_LABEL%d", k), wxStaticText);
    }
    Bind(wxEVT_BUTTON, &CWaveletFilterDlg::OnDefault, this, XRCID("IDC_DEFAULT"));
    Bind(wxEVT_BUTTON, &CWaveletFilterDlg::OnOK, this, wxID_OK);
}

void CWaveletFilterDlg::SetParams(int wavelet, const double* gains, int rate)
{
    m_nWavelet = wavelet;
    m_nSamplingRate = rate;
    // The cast cuts to tenths: a gain of 1.25 is kept as 12 and comes back from GetParams as 1.2.
    for (int k = 0; k < kBands; k++)
        m_nBand[k] = static_cast<int>(gains[k] * 10.0);
}

void CWaveletFilterDlg::GetParams(int& wavelet, double* gains) const
{
    wavelet = m_nWavelet;
    for (int k = 0; k < kBands; k++)
        gains[k] = m_nBand[k] / 10.0;
}

bool CWaveletFilterDlg::BandEnabled(int band, int rate)
{
    // Each lower step of the rate loses one more band from the top: 96000 loses band 0, 44100 and
    // 48000 bands 0 and 1, 22050 bands 0 to 2, and 11025 bands 0 to 3. A rate not listed keeps all
    // of them.
    switch (band) {
    case 0: return !(rate == 11025 || rate == 22050 || rate == 44100 || rate == 48000 || rate == 96000);
    case 1: return !(rate == 11025 || rate == 22050 || rate == 44100 || rate == 48000);
    case 2: return !(rate == 11025 || rate == 22050);
    case 3: return rate != 11025;
    default: return true;
    }
}

int CWaveletFilterDlg::DoModal()
{
    m_comboWavelet->Clear();
    for (const char* name : WaveletNames)
        m_comboWavelet->Append(name);
    // An index outside the wavelet table shows no selection instead of a wrong name.
    m_comboWavelet->SetSelection(m_nWavelet >= 0 && m_nWavelet < WaveletCount ? m_nWavelet : wxNOT_FOUND);
    const bool family48k = m_nSamplingRate == 48000 || m_nSamplingRate == 96000 || m_nSamplingRate == 192000;
    for (int k = 0; k < kBands; k++) {
        // The range is set before the value, as a slider keeps its value within its range.
        m_sliderBand[k]->SetRange(0, kBandMax);
        m_sliderBand[k]->SetValue(m_nBand[k]);
        const bool enabled = BandEnabled(k, m_nSamplingRate);
        m_sliderBand[k]->Enable(enabled);
        m_labelBand[k]->Enable(enabled);
        // The label table starts at band 2, hence k - 2: band 2 shows 12K-24KHz and band 14 the
        // last entry, 0-6Hz.
        if (family48k && k >= 2)
            m_labelBand[k]->SetLabel(kLabels48k[k - 2]);
    }
    Centre();
    return ShowModal() == wxID_OK ? platform::IDOK : platform::IDCANCEL;
}

void CWaveletFilterDlg::OnDefault(wxCommandEvent&)
{
    for (int k = 0; k < kBands; k++) {
        m_nBand[k] = kUnitBand;
        m_sliderBand[k]->SetValue(kUnitBand);
    }
}

void CWaveletFilterDlg::OnOK(wxCommandEvent&)
{
    const int selection = m_comboWavelet->GetSelection();
    // With nothing selected the former wavelet index is kept.
    if (selection != wxNOT_FOUND)
        m_nWavelet = selection;
    for (int k = 0; k < kBands; k++)
        m_nBand[k] = m_sliderBand[k]->GetValue();
    EndModal(wxID_OK);
}
