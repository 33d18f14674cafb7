#pragma once
// The modal runner of one long file job on the user-interface thread. The job starts once the
// dialog is on the screen, runs inside that event's handler, pumps the thread's events between
// its blocks, reports its progress here and polls the cancel flag; its result ends the dialog.
#include <functional>
#include <string>

#include <wx/dialog.h>

#include "sound/JobProgress.h"

class CPexamonDoc;
class CPexamonView;
class CWaveWnd;
class wxGauge;
class wxStaticText;

class CProgressDlg : public wxDialog, public JobProgress {
public:
    enum Mode { kFilterFile = 0, kSplit = 1, kDetectBlanks = 2, kCopyOrMove = 3 };

    CProgressDlg();
    ~CProgressDlg() override;

    // IDOK when the job ran and returned 1, IDCANCEL otherwise (also when the dialog was closed
    // before the job could start: a job that never ran is no success).
    int DoModal();

    void SetProgress(int done, int total) override;
    void SetCaption(const std::string& text) override;
    void PumpMessages() override;
    // The text the progress line shows for a percentage.
    static std::string ProgressText(int percent);

    int m_bMove = 0;
    CPexamonDoc* m_pDoc = nullptr;
    CPexamonView* m_pView = nullptr;
    int m_bStarted = 0;
    int m_nMode = kFilterFile;
    std::string m_strTarget;
    std::string m_strSource;
    CWaveWnd* m_pWaveWnd = nullptr;
    wxGauge* m_ctrlProgress = nullptr;
    // The job of modes whose owner gives it as a function (split, blank detection, copy or move);
    // the filter of mode 0 is the engine's.
    std::function<int(CProgressDlg&)> m_Job;
    // 1 once the job has returned.
    int m_bJobRan = 0;

private:
    void OnShown(wxShowEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void PostJob();
    void RunJob();

    wxStaticText* m_ctrlText = nullptr;
    bool m_bRunning = false;
};
