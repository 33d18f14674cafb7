/*
 * Runs CFFTCalc's speed measurement on a worker thread and lets readers wait for its count. Run
 * publishes each pass and then the result under m_mutex, and wakes Count through m_changed.
 */
#include "app/frame/FFTSpeedTest.h"

#include <algorithm>

#include "transforms/CFFTCalc.h"
#include "platform/os/Timing.h"

FFTSpeedTest::~FFTSpeedTest()
{
    if (m_thread.joinable())
        m_thread.join();
}

void FFTSpeedTest::Start() { Start(MsClock); }

void FFTSpeedTest::Start(std::function<int()> clock)
{
    // Start may be called once only: assigning to a thread that is still joinable ends the
    // program.
    m_thread = std::thread([this, clock = std::move(clock)] { Run(clock); });
}

void FFTSpeedTest::Run(const std::function<int()>& clock)
{
    CFFTCalc fft;
    const int count = fft.MeasureSpeed(clock, [this](int passes) {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_nPasses = passes;
        }
        m_changed.notify_all();
    });
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        // Zero means unfinished, so a measured 0 becomes 1; otherwise Count could wait for ever.
        m_nCount = std::max(1, count);
    }
    m_changed.notify_all();
}

int FFTSpeedTest::Count(int enough, bool& finished)
{
    std::unique_lock<std::mutex> hold(m_mutex);
    if (!m_thread.joinable() && m_nCount == 0) {
        finished = false;
        return 1;   // never started
    }
    m_changed.wait(hold, [&] { return m_nCount != 0 || m_nPasses >= enough; });
    finished = m_nCount != 0;
    return finished ? m_nCount : m_nPasses;
}
