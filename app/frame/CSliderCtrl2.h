#pragma once
// The main frame's position slider: a 64-bit range and position (bytes of WAVE data, or seconds
// while recording) held in the control's 32-bit range through a scale factor.
#include <cstdint>

#include <wx/slider.h>

class CSliderCtrl2 : public wxSlider {
public:
    CSliderCtrl2() = default;
    bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);

    void SetRange(int64_t min, int64_t max, bool redraw);
    void SetPos(int64_t pos);
    int64_t GetPos() const;

    // max / 2147483647 + 1: 1 below the 32-bit limit, 5 for ten thousand million.
    static int64_t ScaleFor(int64_t max);

    int32_t m_nScaledMax = 0;
    int32_t m_nScaledMin = 0;
    int64_t m_nScale = 1;
};
