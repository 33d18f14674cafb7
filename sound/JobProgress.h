#pragma once
// What a long file job sees of the progress runner that runs it: the message pump between two
// blocks, the cancel flag and the progress report. CProgressDlg is the runner of the program;
// tests and benchmarks run the jobs with runners of their own.
#include <cstdint>
#include <string>

#include "platform/files/File.h"

class JobProgress {
public:
    virtual ~JobProgress() = default;

    // Empties the thread's message queue, so that the runner's Cancel button (and the rest of
    // the program) keeps working while the job runs on the user-interface thread.
    virtual void PumpMessages() {}
    // done x 100 / total percent (50 when total is 0).
    virtual void SetProgress(int done, int total) = 0;
    // The runner's caption from here on: a job says in its own words what the user waits for.
    virtual void SetCaption(const std::string& text) { (void)text; }

    // The percentage SetProgress shows, truncated; 64-bit so that no count can overflow it.
    static int Percent(int done, int total)
    {
        return total == 0 ? 50 : static_cast<int>(static_cast<int64_t>(done) * 100 / total);
    }

    // 0 while the job may go on, 1 once the user cancelled.
    int m_bCancel = 0;
};

// The block loops of the jobs: pump, then see whether the user cancelled.
inline bool JobCancelled(JobProgress* progress)
{
    if (!progress)
        return false;
    progress->PumpMessages();
    return progress->m_bCancel != 0;
}

inline void JobSetProgress(JobProgress* progress, int done, int total)
{
    if (progress)
        progress->SetProgress(done, total);
}

inline void JobSetCaption(JobProgress* progress, const std::string& text)
{
    if (progress)
        progress->SetCaption(text);
}

// Tells the user why a job's file could not be made or written (warning icon, OK).
void TellCannotCreate(const std::string& path);
void TellWriteFailure(platform::WriteStatus status, const std::string& path);
