// The progress runner with jobs that pump, report and poll like the program's file jobs: the
// result rules, cancel between blocks, a close before the job started, and the engine's filter.
#include <filesystem>

#include <gtest/gtest.h>

#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "ShellGui.h"
#include "sound/WaveBytes.h"
#include "platform/ui/MessageBox.h"
#include "app/dialogs/CProgressDlg.h"
#include "sound/CWaveWnd.h"
#include "support/TempDir.h"
#include "support/WaveFiles.h"

namespace {

// A job of ten blocks; at block cancelAt the user presses Cancel (the click arrives as an event
// that the job's own pump dispatches). It returns onCancel when it sees the flag.
struct BlockJob {
    int cancelAt = -1;
    int onCancel = 0;
    int blocks = 0;
    int runs = 0;
    int operator()(CProgressDlg& dlg)
    {
        ++runs;
        for (int i = 0; i < 10; i++) {
            if (i == cancelAt)
                wxQueueEvent(&dlg, new wxCommandEvent(wxEVT_BUTTON, wxID_CANCEL));
            dlg.PumpMessages();
            if (dlg.m_bCancel)
                return onCancel;
            dlg.SetProgress(i * 10, 100);
            ++blocks;
        }
        dlg.SetProgress(100, 100);
        return 1;
    }
};

int RunJob(BlockJob& job, int mode = CProgressDlg::kSplit, bool cancelFirst = false)
{
    CProgressDlg dlg;
    dlg.m_nMode = mode;
    dlg.m_Job = std::ref(job);
    if (cancelFirst)
        wxQueueEvent(&dlg, new wxCommandEvent(wxEVT_BUTTON, wxID_CANCEL));
    return dlg.DoModal();
}

} // namespace

TEST(ProgressRunner, PercentTruncatesAndAZeroTotalShowsHalf)
{
    const struct {
        int done, total, percent;
    } cases[] = {{3, 4, 75}, {2, 3, 66}, {5, 0, 50}, {0, 100, 0}, {100, 100, 100}, {2000000000, 2000000000, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(JobProgress::Percent(c.done, c.total), c.percent) << c.done << "/" << c.total;
    EXPECT_EQ(CProgressDlg::ProgressText(42), "処理中 42 % 終了しました。");
    CProgressDlg dlg;
    dlg.SetProgress(2, 3);
    EXPECT_EQ(XRCCTRL(dlg, "IDC_PROGRESS_TEXT", wxStaticText)->GetLabel().utf8_string(), "処理中 66 % 終了しました。");
}

TEST(ProgressRunner, TheJobsResultEndsTheDialog)
{
    BlockJob finishes;
    EXPECT_EQ(RunJob(finishes), platform::IDOK);
    EXPECT_EQ(finishes.blocks, 10);
    EXPECT_EQ(finishes.runs, 1);   // later paints start nothing more

    BlockJob cancelledCopy{3, 0};
    EXPECT_EQ(RunJob(cancelledCopy, CProgressDlg::kCopyOrMove), platform::IDCANCEL);
    EXPECT_EQ(cancelledCopy.blocks, 3);   // stopped at the poll after the click

    BlockJob cancelledBlanks{3, 1};   // blank detection keeps what it found: a success
    EXPECT_EQ(RunJob(cancelledBlanks, CProgressDlg::kDetectBlanks), platform::IDOK);
    EXPECT_EQ(cancelledBlanks.blocks, 3);
}

TEST(ProgressRunner, ClosedBeforeTheJobStartedIsNoSuccess)
{
    BlockJob never;
    EXPECT_EQ(RunJob(never, CProgressDlg::kSplit, true), platform::IDCANCEL);
    EXPECT_EQ(never.runs, 0);
    CProgressDlg noJob;   // a mode without its job
    noJob.m_nMode = CProgressDlg::kSplit;
    EXPECT_EQ(noJob.DoModal(), platform::IDCANCEL);
}

TEST(ProgressRunner, RunsTheEnginesFilterOfAFile)
{
    testsupport::TempDir dir;
    CWaveWnd wave;
    for (double& g : wave.m_Level)
        g = 1.0;
    wave.m_Level[4] = 0.5;
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, 16, 2);
    testsupport::WriteWave(dir.File("in.wav"), f, wavebytes::Pattern(8 * CWaveWnd::kFilterBlockFrames * 4 + 40, 5));
    CProgressDlg dlg;
    dlg.m_nMode = CProgressDlg::kFilterFile;
    dlg.m_pWaveWnd = &wave;
    dlg.m_strSource = dir.File("in.wav");
    dlg.m_strTarget = dir.File("out.wav");
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(std::filesystem::file_size(dir.File("out.wav")), std::filesystem::file_size(dir.File("in.wav")));
    EXPECT_EQ(XRCCTRL(dlg, "IDC_PROGRESS_TEXT", wxStaticText)->GetLabel().utf8_string(), "処理中 100 % 終了しました。");
}
