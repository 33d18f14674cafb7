#pragma once
// The start-up FFT speed test, run on a thread of its own so that the main window shows at once.
// The count grows pass by pass; a reader whose answer is the same for every count from some
// number on takes the count as soon as it gets there, and waits for the end of the test only
// when the machine is slower than that.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class FFTSpeedTest {
public:
    FFTSpeedTest() = default;
    ~FFTSpeedTest();
    FFTSpeedTest(const FFTSpeedTest&) = delete;
    FFTSpeedTest& operator=(const FFTSpeedTest&) = delete;

    // On MsClock, or on a millisecond clock of the caller's.
    void Start();
    void Start(std::function<int()> clock);
    // The final count (at least 1; `finished` true), or, while the test still runs, the count so
    // far once it has reached `enough`.
    int Count(int enough, bool& finished);

private:
    void Run(const std::function<int()>& clock);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nPasses = 0;
    int m_nCount = 0;   // the test's result, 0 until it ends
};
