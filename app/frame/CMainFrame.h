#pragma once
// The main window: menus, tool bar, status bar and the position slider bar. It restores its
// stored place, measures the machine's FFT speed once, and its 50 ms timer turns the silence
// auto-stop of a recording into the document's stop. It is the first to act on shut-down.
#include <cstdint>
#include <vector>

#include <wx/docview.h>
#include <wx/timer.h>

#include "platform/gdi/GdiTypes.h"
#include "app/frame/FFTSpeedTest.h"

class CSliderBar;
class wxStatusBar;
class wxToolBar;

class CMainFrame : public wxDocParentFrame {
public:
    static constexpr int kTimerId = 101;
    static constexpr int kTimerMs = 50;
    static constexpr int kStopWaitMs = 500;
    // The message pane, then the lock indicators.
    static constexpr int kStatusPanes = 5;

    CMainFrame() = default;
    // Builds the window and runs the creation steps; false when any of them fails.
    bool Create(wxDocManager* manager, const wxString& title);
    bool Destroy() override;

    bool OnCreate();
    bool CreateSliderBar();
    bool LoadWindowPos(platform::RECT& out);
    void SaveWindowPos(const platform::RECT& rc);
    // The stored rectangle is used only when it is at least 20 pixels each way and lies on the
    // screens that exist (10 pixels of slack, which a maximised window's edges need).
    static bool IsAcceptableWindowPos(const platform::RECT& rc, const std::vector<platform::RECT>& screens);
    static std::vector<platform::RECT> Screens();

    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    // A command's prompt while the pointer is on its menu item or tool, then the idle message
    // "レディ", not the line the prompt replaced: a play status left from before is gone once
    // the user has reached for a command.
    void DoGiveHelp(const wxString& text, bool show) override;
    static constexpr const char* kIdleMessage = "レディ";
    // Every help request of the frame, its bars and its dialogs goes to the application's topic map.
    void HtmlHelp(unsigned long data, unsigned command);
    // The lock indicators of the status bar, from the keyboard's state.
    void UpdateIndicators();

    // The bars show their commands' states as the update handlers give them
    // (CMainFrameCommandUI.cpp). The handlers are asked at the first idle time after a command,
    // after the user's input and after the engine's state changed, and otherwise only now and
    // then: not after each of the many events a sound that is shown live brings.
    void CommandStateChanged() { m_bCommandUIStale = true; }
    // Asks the handlers for the state of every button of both bars now.
    void UpdateCommandUI();
    void OnInternalIdle() override;
    // The events after whose handling the commands' states may differ.
    static bool ChangesCommandState(const wxEvent& event);
    // The slowest pace at which the handlers are asked, for what changes without an event of
    // ours (a file deleted by another program).
    static constexpr int kCommandUIIntervalMs = 500;

    // The start-up speed test's count (m_nFFTSpeed), waiting for the test to end; with `enough`,
    // a count reached so far stands for it once it is that high (FFTSpeedTest::Count).
    int FFTSpeed(int enough = kWholeSpeedTest);
    static constexpr int kWholeSpeedTest = 1 << 30;

    int m_nFFTSpeed = 1;
    wxStatusBar* m_wndStatusBar = nullptr;
    CSliderBar* m_wndSliderBar = nullptr;
    wxToolBar* m_wndToolBar = nullptr;
    wxTimer m_timer;

private:
    void OnSize(wxSizeEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnViewBar(wxCommandEvent& event);
    void OnUpdateViewBar(wxUpdateUIEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnContextHelp(wxCommandEvent& event);
    void LayoutChildren();

    // What the commands' states depend on in the engine and the document, in one number.
    static uint32_t EngineStateKey();

    FFTSpeedTest m_speedTest;
    bool m_bCommandUIStale = true;
    uint32_t m_nEngineStateKey = 0;
    bool m_bPositionSaved = false;
    int m_nToolUnderMouse = -1;   // -1 when the mouse is on no tool
};
