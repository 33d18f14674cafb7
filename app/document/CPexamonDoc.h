#pragma once
// The single document of the main program: it owns the sound engine and holds the current file
// (DocumentSound) and the recording parameters, and carries the sound commands (CPexamonDocSound.cpp) and the opening,
// saving and settings exchange (CPexamonDocFiles.cpp).
#include <functional>
#include <memory>
#include <string>

#include <wx/docview.h>
#include <wx/timer.h>

#include "platform/wave/WaveFormat.h"
#include "sound/CWaveWnd.h"
#include "sound/DocumentSound.h"
#include "sound/FrameHost.h"

class CPexamonView;
class JobProgress;
class wxUpdateUIEvent;
struct SheetSettings;

// The recording members of the document, also exchanged with the settings sheet.
struct RecordingParams {
    int RecParamDef = CWaveWnd::PresetUser;
    int Sampling = 44100;
    int Bit = 16;
    int Channel = 2;
    std::string TempFileName;
};

class CPexamonDoc : public wxDocument, public DocumentSound {
    wxDECLARE_DYNAMIC_CLASS(CPexamonDoc);

public:
    CPexamonDoc();
    ~CPexamonDoc() override;
    CPexamonDoc(const CPexamonDoc&) = delete;
    CPexamonDoc& operator=(const CPexamonDoc&) = delete;

    // The frame the document and its engine report to; null for none.
    void SetFrameHost(FrameHost* frame);
    FrameHost& Frame() const { return *m_pFrame; }
    // The document's first view, or null.
    CPexamonView* GetView() const;

    // Sound commands (CPexamonDocSound.cpp).
    void OnRecord(wxCommandEvent& event);
    void OnMonitor(wxCommandEvent& event);
    void OnPlay(wxCommandEvent& event);
    void OnLoopPlay(wxCommandEvent& event);
    void OnPause(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnForward(wxCommandEvent& event);
    void OnRewind(wxCommandEvent& event);
    void OnUpdateRecord(wxUpdateUIEvent& event);
    void OnUpdateMonitor(wxUpdateUIEvent& event);
    void OnUpdatePlay(wxUpdateUIEvent& event);
    void OnUpdateLoopPlay(wxUpdateUIEvent& event);
    void OnUpdatePause(wxUpdateUIEvent& event);
    void OnUpdateStop(wxUpdateUIEvent& event);
    void OnUpdateForward(wxUpdateUIEvent& event);
    void OnUpdateRewind(wxUpdateUIEvent& event);
    void OnUpdateWaveletFilter(wxUpdateUIEvent& event);
    void OnUpdateFileInfo(wxUpdateUIEvent& event);
    void OnUpdateAutoBlank(wxUpdateUIEvent& event);
    // The enabling rule of a command of the document (or of blank detection) as things stand now.
    // The update handlers grey the buttons by it, and every handler obeys it too: a command
    // queued before the buttons were brought up to date reaches its handler all the same.
    bool CommandEnabled(int command) const;
    // Stops whatever runs; 1 when something was stopped.
    int StopAll();

    // Opening, saving and the settings exchange (CPexamonDocFiles.cpp).
    void OnSettings(wxCommandEvent& event);
    void OnWaveletFilter(wxCommandEvent& event);
    void OnFileInfo(wxCommandEvent& event);
    // Asks whether to keep a modified document (the recording just made); false: the user cancelled
    // (closed the question without an answer), and nothing that was to follow may run. A recording
    // given up ("No") stays marked modified until the document takes another file: an open or a
    // start that then fails leaves it as it was, still asked for.
    bool SaveModified();
    // The last stop or save question ended in a cancel: a recording stopped by StopAll is still unsaved.
    bool SaveCancelled() const { return m_bSaveCancelled; }
    bool OnSaveModified() override { return SaveModified(); }
    bool OnOpenDocument(const wxString& path) override;
    // Saves the current sound under a new name: the recording file is moved there, any other
    // file copied. False when nothing was saved (the user has been told why).
    bool OnSaveDocument(const wxString& path) override;
    int SaveFileWithProgress(const std::string& source, const std::string& target, int move);
    int CopyOrMoveFile(const std::string& source, const std::string& target, int move, JobProgress* progress);
    // The copy or move of a save in the progress runner over the main window (CPexamonDocJobs.cpp);
    // without a running program it runs as it is. 1 when it was saved.
    int RunCopyJob(const std::string& source, const std::string& target, int move);
    void FillSettings(SheetSettings& s);
    void RememberRecParams();
    // 1 on OK; startPage comes back as the page shown when the sheet closed.
    int RunSettingsSheet(int& startPage, SheetSettings& s);
    void ApplySettings(const SheetSettings& s);
    // A capture that runs with other parameters than before the sheet is stopped and, after the
    // restart delay (during which the program goes on), started again.
    void RestartCapture();
    bool RestartPending() const { return m_pRestartTimer && m_pRestartTimer->IsRunning(); }

    // The file-system calls of a save and the runner of its job; tests replace them to make a
    // disk fill up, a rename cross file systems or the sheet answer by itself.
    std::function<int(const std::string& from, const std::string& to)> m_Rename;   // 0, else errno
    std::function<platform::WriteStatus(platform::File&, const void*, size_t)> m_CopyWriter;
    std::function<int(const std::function<int(JobProgress*)>& job)> m_JobRunner;
    std::function<int(class CPexmonSheet& sheet)> m_SheetRunner;

    // Remembered by the settings command: the restart delay and the recording parameters before
    // the settings sheet ran.
    int m_nRestartDelay = 0;
    int m_nOldBufferFlag = 0;
    int m_nOldRecParamDef = 0;
    int m_nOldSampling = 0;
    int m_nOldBit = 0;
    int m_nOldChannel = 0;

    RecordingParams m_Rec;

private:
    // The engine's host: the frame's, except that its stop is this document's and its redraw
    // this document's view's.
    class EngineLink : public EngineHost {
    public:
        explicit EngineLink(CPexamonDoc& doc) : m_doc(doc) {}
        void SetStatusText(const std::string& text) override { m_doc.Frame().SetStatusText(text); }
        void SetSliderRange(int64_t min, int64_t max, bool redraw) override
        {
            m_doc.Frame().SetSliderRange(min, max, redraw);
        }
        void SetSliderPos(int64_t pos) override { m_doc.Frame().SetSliderPos(pos); }
        int FFTSpeed(int enough) const override { return m_doc.Frame().FFTSpeed(enough); }
        int StopAll() override { return m_doc.StopAll(); }
        void InvalidateView() override;

    private:
        CPexamonDoc& m_doc;
    };

    // The live state of the view's graph object before a start command runs the engine.
    enum class Start { Record, Monitor, Play, LoopPlay };
    void ResetLiveDisplay(Start start);
    // The engine has started: the refresh thread draws at once.
    void LiveDisplayRuns();
    // After monitoring: the engine's path and format are those of the document's file again,
    // and the view sizes its window for that file anew.
    void ReturnToCurrentFile();
    // The step of the wind commands and their common end.
    void Wind(int direction);
    // The path names an existing file.
    bool CurrentFileExists() const;
    // The marker file of the WAVE file at source goes with it to target, as the WAVE file went
    // (moved or copied); the target's own old marker files go. False when it could not (told).
    bool SaveMarkerFileWith(const std::string& source, const std::string& target, int move);
    // The markers of a save under a new name: the shown table where it holds edits its marker file
    // has not, else the marker file as it lies (SaveMarkerFileWith).
    bool SaveMarkersWith(const std::string& source, const std::string& target, int move);
    // The save question and how it was answered; SaveModified and the stop of a recording ask it.
    enum class SaveAnswer { Saved, GivenUp, Cancelled };
    SaveAnswer AskToSave();
    // Removes the marker files named after the WAVE file, but the one with that extension.
    static void RemoveMarkerFiles(const std::string& wave, const std::string& exceptExtension = std::string());
    bool m_bSaveCancelled = false;

    void OnRestartTimer(wxTimerEvent& event);
    // The start command the restart timer runs: ID_RECORD or ID_MONITOR.
    int m_nRestartCommand = 0;
    // Made when first needed: a timer needs the running application.
    std::unique_ptr<wxTimer> m_pRestartTimer;

    static FrameHost s_NoFrame;
    FrameHost* m_pFrame = &s_NoFrame;
    EngineLink m_EngineLink{*this};

    wxDECLARE_EVENT_TABLE();
};
