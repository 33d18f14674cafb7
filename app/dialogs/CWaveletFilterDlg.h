#pragma once
// The wavelet and the fifteen band gains of the file filter, for the rate of the file.
#include <wx/dialog.h>

class wxChoice;
class wxSlider;
class wxStaticText;

class CWaveletFilterDlg : public wxDialog {
public:
    static constexpr int kBands = 15;

    CWaveletFilterDlg();
    int DoModal();

    // Gains as doubles, band 0 (the highest) first; a band value is the gain times 10.
    void SetParams(int wavelet, const double* gains, int rate);
    void GetParams(int& wavelet, double* gains) const;
    // The bands a rate cannot hold: disabled, their values handed back unchanged.
    static bool BandEnabled(int band, int rate);

    void OnDefault(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    int m_nSamplingRate = 0;
    int m_nWavelet = 0;
    int m_nBand[kBands] = {};
    wxSlider* m_sliderBand[kBands];
    wxStaticText* m_labelBand[kBands];
    wxChoice* m_comboWavelet;
};
