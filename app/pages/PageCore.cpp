/*
 * Carries values between a page's members and its controls through DoDataExchange, and wraps each
 * spin step in a read and a write.
 */
#include "app/pages/PageCore.h"

#include <algorithm>

bool PageCore::UpdateData(bool saveAndValidate)
{
    if (!m_controls)
        return true;
    DataExchange dx(*m_controls, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

int SpinStepped(int value, int delta, int step, int min, int max)
{
    // Widened so extreme values cannot overflow before the clamp; 95, delta -1, step 10, max 100
    // gives 105, then 100.
    long long v = static_cast<long long>(value) - static_cast<long long>(delta) * step;
    return static_cast<int>(std::clamp<long long>(v, min, max));
}

void PageCore::StepInt(int& value, int delta, int step, int min, int max)
{
    UpdateData(true);
    value = SpinStepped(value, delta, step, min, max);
    UpdateData(false);
}

void PageCore::StepDouble(double& value, int delta, double step, double min, double max)
{
    UpdateData(true);
    value = std::clamp(value - delta * step, min, max);
    UpdateData(false);
}
