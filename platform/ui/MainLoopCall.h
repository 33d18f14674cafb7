#pragma once
// A function run once on the window thread, asked for from any thread. Under the toolkit it is the
// main loop's own idle call, at the priority the framework gives its pending events: a framework
// event (CallAfter) would bring on a round of idle events through every window besides. At most
// one call is outstanding; one asked for while the function runs follows it.
#include <functional>
#include <mutex>

namespace platform {

class MainLoopCall {
public:
    explicit MainLoopCall(std::function<void()> run);
    // Drops an outstanding call; on the window thread.
    ~MainLoopCall();
    MainLoopCall(const MainLoopCall&) = delete;
    MainLoopCall& operator=(const MainLoopCall&) = delete;

    // False when the loaded toolkit has no main loop to ask (the caller then asks the framework).
    bool Post();

private:
    static int Dispatch(void* self);

    std::function<void()> m_run;
    std::mutex m_mutex;
    unsigned m_source = 0;   // the outstanding call's source, 0 when none
};

} // namespace platform
