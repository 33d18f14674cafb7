#pragma once
// A progress runner for the jobs under test: keeps every report and cancels at a chosen pump.
#include <vector>

#include "sound/JobProgress.h"

namespace testsupport {

class ScriptedProgress : public JobProgress {
public:
    // cancelAtPump: the pump (1 = the first) after which the user has pressed Cancel; 0 never.
    explicit ScriptedProgress(int cancelAtPump = 0) : m_cancelAt(cancelAtPump) {}

    void PumpMessages() override
    {
        ++pumps;
        if (m_cancelAt && pumps >= m_cancelAt)
            m_bCancel = 1;
    }
    void SetProgress(int done, int total) override { percents.push_back(Percent(done, total)); }

    int pumps = 0;
    std::vector<int> percents;

private:
    int m_cancelAt;
};

} // namespace testsupport
