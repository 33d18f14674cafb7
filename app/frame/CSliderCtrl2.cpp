#include "app/frame/CSliderCtrl2.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int64_t kTrackbarMax = 2147483647;
}

bool CSliderCtrl2::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
{
    // A control of zero range is not a slider to every toolkit: it starts as 0..1 at 0.
    return wxSlider::Create(parent, id, 0, 0, 1, pos, size, wxSL_HORIZONTAL);
}

int64_t CSliderCtrl2::ScaleFor(int64_t max)
{
    return std::llabs(max) / kTrackbarMax + 1;
}

void CSliderCtrl2::SetRange(int64_t min, int64_t max, bool redraw)
{
    m_nScale = ScaleFor(max);
    m_nScaledMin = static_cast<int32_t>(min / m_nScale);
    m_nScaledMax = static_cast<int32_t>(max / m_nScale);
    // The toolkit wants a non-empty range; an empty one shows as a slider parked at its start.
    wxSlider::SetRange(m_nScaledMin, std::max(m_nScaledMax, m_nScaledMin + 1));
    if (m_nScaledMax == m_nScaledMin)
        wxSlider::SetValue(m_nScaledMin);
    if (redraw)
        Refresh();
}

void CSliderCtrl2::SetPos(int64_t pos)
{
    int64_t p = pos / m_nScale;
    if (p < m_nScaledMin)
        p = m_nScaledMin;
    else
        p = std::min<int64_t>(p, m_nScaledMax);
    // The engine sets the position with every status it shows: an unmoved thumb is not redrawn.
    if (static_cast<int>(p) == GetValue())
        return;
    wxSlider::SetValue(static_cast<int>(p));
    Refresh();
}

int64_t CSliderCtrl2::GetPos() const
{
    return static_cast<int64_t>(GetValue()) * m_nScale;
}
