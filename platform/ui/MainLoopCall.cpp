#include "platform/ui/MainLoopCall.h"

#include "platform/ui/ToolkitCall.h"

namespace platform {

namespace {

// The toolkit's calls (ToolkitCall.h).
using IdleAdd = unsigned (*)(int priority, int (*function)(void*), void* data, void (*notify)(void*));
using SourceRemove = int (*)(unsigned id);
// The main loop's low priority, the one of the framework's pending events.
constexpr int kPriorityLow = 300;

IdleAdd FindIdleAdd()
{
    static const auto call = FindToolkitCall<IdleAdd>("g_idle_add_full");
    return call;
}

SourceRemove FindSourceRemove()
{
    static const auto call = FindToolkitCall<SourceRemove>("g_source_remove");
    return call;
}

} // namespace

MainLoopCall::MainLoopCall(std::function<void()> run) : m_run(std::move(run)) {}

MainLoopCall::~MainLoopCall()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source != 0)
        if (const SourceRemove remove = FindSourceRemove())
            remove(m_source);
}

bool MainLoopCall::Post()
{
    const IdleAdd add = FindIdleAdd();
    if (!add || !FindSourceRemove())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == 0)
        m_source = add(kPriorityLow, &MainLoopCall::Dispatch, this, nullptr);
    return m_source != 0;
}

int MainLoopCall::Dispatch(void* self)
{
    auto* call = static_cast<MainLoopCall*>(self);
    {
        // Waits for the asking thread to have stored the source it made.
        std::lock_guard<std::mutex> lock(call->m_mutex);
        call->m_source = 0;
    }
    if (call->m_run)
        call->m_run();
    return 0;   // the source ends
}

} // namespace platform
