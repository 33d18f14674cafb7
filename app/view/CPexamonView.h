#pragma once
// The single view: it owns the graph object, shows the window picture in its canvas, keeps the
// display mode and its small dialogs' values in the profile, carries the display commands, and is
// the only place where drawing starts: the canvas's paint and print requests (the file paths) and
// the display-refresh thread (the live path, DrawLiveBlock).
#include <cstdint>
#include <string>

#include <wx/docview.h>

#include "display/CDraw3DWave.h"
#include "display/GraphViewHost.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CWindowPicture.h"
#include "app/dialogs/TimeMarkerHost.h"

class CPexamonDoc;
class CPexamonViewCanvas;
class CTimeMarkerDlg;
class CWaveWnd;
class JobProgress;
class wxUpdateUIEvent;
class wxWindowDestroyEvent;
class wxPrintInfo;

class CPexamonView : public wxView, public GraphViewHost, public TimeMarkerHost {
    wxDECLARE_DYNAMIC_CLASS(CPexamonView);

public:
    CPexamonView();
    ~CPexamonView() override;
    CPexamonView(const CPexamonView&) = delete;
    CPexamonView& operator=(const CPexamonView&) = delete;

    // The framework's creation: the canvas goes into the view's frame (the application's top
    // window when none was given).
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    // Makes the canvas in parent; false when the window could not be made.
    bool CreateCanvas(wxWindow* parent);
    // The window goes; the graph forgets the drawing surfaces first, under the drawing lock.
    void DestroyCanvas();
    CPexamonViewCanvas* GetCanvas() const { return m_pCanvas; }
    // The graph draws on the window picture (a canvas need not exist: headless tests draw too).
    void AttachSurfaces();
    void DetachSurfaces();
    // The canvas is being destroyed by its parent.
    void CanvasGone(CPexamonViewCanvas* canvas);

    // Run for each new or opened document: resets the graph's per-activity state, loads the markers.
    void OnInitialUpdate();
    void OnUpdate(wxView* sender, wxObject* hint) override;
    // The main window's title follows the document: its file name, then the program's name.
    void OnChangeFilename() override;
    // The framework's drawing request (paint, print): every file drawing goes through OnDraw(CDC*).
    void OnDraw(wxDC* dc) override;
    void OnDraw(CDC* dc);
    // Redraws into the window picture at once (keys, mouse, slider, wind commands).
    void DrawNow();
    // Asks for a repaint of the whole canvas (erasing first, as after a mode change).
    void Invalidate();
    // The canvas's new client size.
    void OnSize(int width, int height);

    // The drawing paths.
    void DrawLiveBlock(CDC* dc, int bytes, const uint8_t* data);
    void DrawFileBlock(CDC* dc, int bytes, const uint8_t* data);
    void DrawFileHistory(CDC* dc, const std::string& path);
    // Tells the engine which part of this window the waveform, spectrum or wavelet picture just
    // drawn covers.
    void SetFlatShownRange(CWaveWnd& w, int windowBytes, const WAVEFORMATEX& format) const;
    int GetOverlapStep(int windowBytes, int overlap);
    int SetBlockSpan(int bufferFlag);
    void SelectFFTDisplay();
    void ResetRanges(int flag);
    void HandleArrowKeys();

    // Display-mode, channel and other commands of the view (CPexamonViewCommands.cpp).
    void OnFFTDisplay(wxCommandEvent& event);
    void On3DDisplay(wxCommandEvent& event);
    void OnChartDisplay(wxCommandEvent& event);
    void OnWaveDisplay(wxCommandEvent& event);
    void OnWaveDbDisplay(wxCommandEvent& event);
    void OnWaveletDisplay(wxCommandEvent& event);
    void OnChannel1(wxCommandEvent& event);
    void OnChannel2(wxCommandEvent& event);
    void OnHoldReset(wxCommandEvent& event);
    void OnFont(wxCommandEvent& event);
    void OnTimeMarker(wxCommandEvent& event);
    // Closes the time-marker dialog when it is shown (a sound command starts).
    void CloseTimeMarkerDialog();
    void OnUpdateFFTDisplay(wxUpdateUIEvent& event);
    void OnUpdate3DDisplay(wxUpdateUIEvent& event);
    void OnUpdateChartDisplay(wxUpdateUIEvent& event);
    void OnUpdateWaveDisplay(wxUpdateUIEvent& event);
    void OnUpdateWaveDbDisplay(wxUpdateUIEvent& event);
    void OnUpdateWaveletDisplay(wxUpdateUIEvent& event);
    void OnUpdateChannel1(wxUpdateUIEvent& event);
    void OnUpdateChannel2(wxUpdateUIEvent& event);
    void OnUpdateHoldReset(wxUpdateUIEvent& event);
    void OnUpdateFont(wxUpdateUIEvent& event);
    void OnUpdateTimeMarker(wxUpdateUIEvent& event);
    void OnUpdateSplit(wxUpdateUIEvent& event);
    void OnUpdateSpectrumText(wxUpdateUIEvent& event);
    void OnUpdateAutoBlank(wxUpdateUIEvent& event);
    void OnUpdateCopyPicture(wxUpdateUIEvent& event);
    void OnUpdateCopyRange(wxUpdateUIEvent& event);
    void OnUpdatePageSetup(wxUpdateUIEvent& event);
    void OnUpdatePrint(wxUpdateUIEvent& event);
    void OnUpdatePrintDirect(wxUpdateUIEvent& event);

    // The file jobs, the export, the copies and printing (CPexamonViewJobs.cpp,
    // CPexamonViewPrint.cpp); bound to their commands when the view is made.
    void BindJobCommands();
    void OnSplitAtMarkers(wxCommandEvent& event);
    void OnSaveSpectrumAscii(wxCommandEvent& event);
    void OnAutoBlank(wxCommandEvent& event);
    void OnCopyRangeToFile(wxCommandEvent& event);
    void OnCopyBitmap(wxCommandEvent& event);
    void OnCopyPicture(wxCommandEvent& event);
    void OnFilePageSetup(wxCommandEvent& event);
    void OnFilePrint(wxCommandEvent& event);
    void OnFilePrintDirect(wxCommandEvent& event);
    void OnFilePrintPreview(wxCommandEvent& event);
    // The pieces at the markers of DividFlg's channel; the checks first, then the progress runner.
    void SplitAtMarkers(const std::string& baseName);
    // The job of the runner: 1 when every piece was written.
    int DoSplit(const std::string& baseName, JobProgress* progress);
    // The current file as the jobs read it, in its own format.
    WaveSource CurrentSource() const;
    // The split's default base name (CPexamonViewRangeFiles.cpp).
    std::string GetSplitBaseName(const std::string& path) const;
    // Whether printing may start: GTK's print dialog always offers a printer (printing to a
    // file), so only a live 3-D or chart display refuses, and says why.
    bool OnPreparePrinting();
    // One printed page over rect (the page less the margins, GetPrintRect of GraphOutput.h); 1 when it drew.
    using wxView::OnPrint;
    int OnPrint(CDC* dc, const GraphRectangle& rect);
    // The page rectangle OnDraw draws a printed page into.
    RECT m_rcPrintPage{0, 0, 0, 0};

    // Input from the canvas (CPexamonViewInput.cpp). Key and button states are read from the
    // keyboard and mouse as they are now, so that held keys combine.
    void OnKeyDown(int keyCode);
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnRButtonUp(int x, int y);
    // false: the move was ignored entirely (no block analysed yet).
    bool OnMouseMove(int x, int y);
    // The mouse capture of a 3-D rotation was taken away.
    void OnCaptureLost();

    // What the graph's mouse handlers ask of the view (GraphViewHost).
    void RedrawNow(CDC* dc) override;
    void InvalidateAll() override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    void SetMouseCursor(int resource) override;
    void MarkersChanged() override;
    DocumentSound* ShownSound() override;
    int RunBlankJob(const std::string& path, const std::function<int(JobProgress*)>& job) override;
    // What the time-marker dialog asks of the view (TimeMarkerHost).
    CDraw3DWave& Graph() override { return m_graph; }
    void SortMarkers() override;
    void CenterOnSample(int channel, int64_t sample) override;
    void RedrawNow() override { DrawNow(); }
    void ActivateMainWindow() override;
    void DialogClosed() override;
    // The state of a key as the key handler sees it; tests replace it.
    bool (*KeyIsDown)(int keyCode) = &KeyIsDownNow;
    static bool KeyIsDownNow(int keyCode);

    CPexamonDoc* GetDocument() const;
    // The engine sound runs (recording, monitoring, or playing unpaused, and not loop playing):
    // the picture then belongs to the refresh thread.
    bool SoundRuns() const;
    // The engine records, monitors, holds a play session (also paused) or loop plays.
    bool Busy() const;
    bool FileLoaded() const;

    CDraw3DWave m_graph;
    // The modeless time-marker dialog, a window only while it is shown. A pointer, not a member
    // object: its parent window destroys it, and it lives no longer than that window.
    CTimeMarkerDlg* m_dlgTimeMarker = nullptr;
    bool m_bTimeMarkerShown = false;
    int DisplayMode = 1;
    std::string CopyFileName;
    int DividFlg = 0;
    int NormalizeFlg = 1;
    int FreqMinSave = 500;
    int FreqMaxSave = 3000;
    int FreqPlace = 2;
    int IntPlace = 2;
    int AutoBlankLevel = -60;
    int AutoBlankTime = 1000;
    RECT m_rcClient{0, 0, 0, 0};
    wxPrintInfo* m_pPrintInfo = nullptr;
    int m_nDrawTarget = 0;   // 0 the screen, 1 a picture being recorded
    int m_nMouseMoves = 0;

    // The window's pixels, drawn from either thread under the drawing lock.
    CWindowPicture m_Picture;

private:
    // Runs a change of the graph object between two live blocks.
    template <typename F>
    void Locked(F&& change);
    void SetDisplayMode(int mode);
    void ForgetCursor();
    void ClearBuffer(float* buffer, float value);
    void ApplyChannelMode();
    void CheckMenuState(wxUpdateUIEvent& event, bool enable, bool check);
    void OnTimeMarkerDestroyed(wxWindowDestroyEvent& event);

    CPexamonViewCanvas* m_pCanvas = nullptr;
    // The graph set the mouse cursor during the move being handled.
    bool m_bCursorChosen = false;

    wxDECLARE_EVENT_TABLE();
};
