#pragma once
// The level dialog: the endpoints of one direction, the master level and the first two channel
// levels of the selected one, read back every 333 ms so changes made elsewhere show.
#include <wx/dialog.h>
#include <wx/timer.h>

#include "mixer/CAudioEndpointList.h"

class CKestralumeApp;
class wxButton;
class wxListBox;
class wxSlider;

class CKestralumeDlg : public wxDialog {
public:
    static constexpr int kTimerId = 101;
    static constexpr int kReadBackMs = 333;
    static constexpr int kLevelSteps = 100;

    explicit CKestralumeDlg(CKestralumeApp& app, wxWindow* parent = nullptr);
    ~CKestralumeDlg() override;

    void OnInitDialog();
    void OnSelchangeDeviceList(wxCommandEvent& event);
    void OnHScroll(wxScrollEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnToggleMode(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnDestroy();

    void FillDeviceList();
    void UpdateModeButton();
    void UpdateSliders();

    // Slider position and scalar level; a level reads back as the nearest position.
    static float PositionToLevel(int position);
    static int LevelToPosition(float level);

    int m_bInMessageBox = 0;
    CAudioEndpointList m_endpoints;
    wxListBox* m_listDevices = nullptr;
    wxSlider* m_sliderVolume = nullptr;
    wxSlider* m_sliderLeft = nullptr;
    wxSlider* m_sliderRight = nullptr;
    wxButton* m_buttonMode = nullptr;

private:
    // The open endpoint went away: say so once and stop reading it.
    void EndpointLost();

    CKestralumeApp& m_app;
    wxTimer m_timer;
    bool m_destroyed = false;
};
