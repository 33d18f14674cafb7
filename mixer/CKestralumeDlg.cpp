/*
 * Connects the endpoint list and three sliders to the level control of the selected endpoint.
 * Selecting an entry opens its control; moving a slider writes a level, and UpdateSliders reads
 * the levels back after each selection, slider move and timer tick, so the sliders follow the
 * endpoint and not the user's last wish. The direction, the default index and the pointer to the
 * running dialog live in the application object, which uses that pointer to end the dialog.
 */
#include "mixer/CKestralumeDlg.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/xrc/xmlres.h>

#include "mixer/CKestralumeApp.h"
#include "platform/ui/MessageBox.h"
#include "shared/CAboutDlg.h"

using namespace platform::audio;

namespace {
constexpr uint32_t kMaxChannelsRead = 10;
}

CKestralumeDlg::CKestralumeDlg(CKestralumeApp& app, wxWindow* parent) : m_app(app), m_timer(this, kTimerId)
{
    // The layout must be loaded first: the XRCCTRL lookups below search the children it creates.
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_KESTRALUME_DIALOG");
    m_listDevices = XRCCTRL(*this, "IDC_DEVICE_LIST", wxListBox);
    m_sliderVolume = XRCCTRL(*this, "IDC_SLIDER_VOLUME", wxSlider);
    m_sliderLeft = XRCCTRL(*this, "IDC_SLIDER_LEFT", wxSlider);
    m_sliderRight = XRCCTRL(*this, "IDC_SLIDER_RIGHT", wxSlider);
    m_buttonMode = XRCCTRL(*this, "IDC_MODE", wxButton);

    Bind(wxEVT_LISTBOX, &CKestralumeDlg::OnSelchangeDeviceList, this, m_listDevices->GetId());
    // Every kind of scroll event is bound, so the level changes during a drag and with the
    // keyboard, not only on release.
    for (wxSlider* slider : {m_sliderVolume, m_sliderLeft, m_sliderRight})
        for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                 wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                 wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
            Bind(type, &CKestralumeDlg::OnHScroll, this, slider->GetId());
    Bind(wxEVT_TIMER, &CKestralumeDlg::OnTimer, this, kTimerId);
    Bind(wxEVT_BUTTON, &CKestralumeDlg::OnToggleMode, this, XRCID("IDC_MODE"));
    Bind(wxEVT_BUTTON, &CKestralumeDlg::OnAbout, this, XRCID("IDC_ABOUT"));
    OnInitDialog();
}

CKestralumeDlg::~CKestralumeDlg()
{
    OnDestroy();
}

void CKestralumeDlg::OnInitDialog()
{
    m_bInMessageBox = 0;
    wxIcon icon;
    icon.CopyFromBitmap(wxXmlResource::Get()->LoadBitmap("IDR_MAINFRAME"));
    SetIcon(icon);
    m_app.m_nDefaultDevice = m_endpoints.Enumerate(m_app.m_bPlayback);
    // The ranges come before FillDeviceList, which already sets slider values through the
    // selection handler.
    for (wxSlider* slider : {m_sliderVolume, m_sliderLeft, m_sliderRight})
        slider->SetRange(0, kLevelSteps);
    FillDeviceList();
    m_listDevices->Enable();
    m_app.m_pDialog = this;
    UpdateModeButton();
    Fit();
    Centre();
    m_timer.Start(kReadBackMs);
}

void CKestralumeDlg::FillDeviceList()
{
    m_listDevices->Clear();
    for (int i = 0; i < m_endpoints.m_nCount; ++i)
        m_listDevices->Insert(wxString::FromUTF8(m_endpoints.m_strName[i]), i);
    if (m_app.m_nDefaultDevice >= 0 && m_app.m_nDefaultDevice < m_endpoints.m_nCount)
        m_listDevices->SetSelection(m_app.m_nDefaultDevice);
    // SetSelection sends no event, so the handler is called directly to open the default endpoint;
    // it ignores its argument.
    wxCommandEvent none;
    OnSelchangeDeviceList(none);
}

void CKestralumeDlg::OnSelchangeDeviceList(wxCommandEvent&)
{
    int selection = m_listDevices->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    // When the control cannot be opened the user has been told, and the sliders keep their old
    // positions.
    if (!m_endpoints.OpenEndpointVolume(selection))
        return;
    UpdateSliders();
}

float CKestralumeDlg::PositionToLevel(int position)
{
    return static_cast<float>(position) / static_cast<float>(kLevelSteps);
}

// A level of 0.286 gives 28.6 and so position 29; anything above 1.0 is held at 100.
int CKestralumeDlg::LevelToPosition(float level)
{
    // Rounded, not truncated: a level the slider set must read back as the same position.
    return std::clamp(static_cast<int>(std::lround(level * static_cast<float>(kLevelSteps))), 0, kLevelSteps);
}

void CKestralumeDlg::UpdateSliders()
{
    // The local copy keeps the control alive even when EndpointLost resets the member.
    std::shared_ptr<AudioEndpointVolume> volume = m_endpoints.m_pEndpointVolume;
    if (!volume)
        return;
    uint32_t count = 0;
    if (FAILED(volume->GetChannelCount(count))) {
        EndpointLost();
        return;
    }
    float channel[kMaxChannelsRead] = {};
    // Only an invalidated device counts as lost here; other channel errors are passed over. The
    // second limit keeps the index inside the array.
    for (uint32_t c = 0; c < count && c < kMaxChannelsRead; ++c)
        if (volume->GetChannelVolumeLevelScalar(c, channel[c]) == AUDCLNT_E_DEVICE_INVALIDATED) {
            EndpointLost();
            return;
        }
    float master = 0.0f;
    if (FAILED(volume->GetMasterVolumeLevelScalar(master))) {
        EndpointLost();
        return;
    }
    // Left and right show their own levels only on a two-channel endpoint; with one or six
    // channels and a master of 0.5 all three sliders stand at 50.
    float left = master, right = master;
    if (count == 2) {
        left = channel[0];
        right = channel[1];
    }
    m_sliderVolume->SetValue(LevelToPosition(master));
    m_sliderLeft->SetValue(LevelToPosition(left));
    m_sliderRight->SetValue(LevelToPosition(right));
}

void CKestralumeDlg::EndpointLost()
{
    // Closed before the message: timer ticks that arrive while the box is open find no control and
    // return, instead of raising another box.
    m_endpoints.CloseEndpointVolume();
    platform::ShowMessage("Error", std::string(), platform::MB_OK);
}

void CKestralumeDlg::OnHScroll(wxScrollEvent& event)
{
    if (m_listDevices->GetSelection() == wxNOT_FOUND) {
        // One drag sends many scroll events; the flag keeps those that arrive while the box is
        // open from opening more.
        if (!m_bInMessageBox) {
            m_bInMessageBox = 1;
            platform::ShowMessage("Select Item in ListBox.", std::string(), platform::MB_OK);
            m_bInMessageBox = 0;
        }
        return;
    }
    std::shared_ptr<AudioEndpointVolume> volume = m_endpoints.m_pEndpointVolume;
    if (!volume)
        return;
    // A one-channel endpoint refuses channel 1; the read-back below then snaps the slider back.
    if (event.GetId() == m_sliderVolume->GetId())
        volume->SetMasterVolumeLevelScalar(PositionToLevel(m_sliderVolume->GetValue()));
    else if (event.GetId() == m_sliderLeft->GetId())
        volume->SetChannelVolumeLevelScalar(0, PositionToLevel(m_sliderLeft->GetValue()));
    else if (event.GetId() == m_sliderRight->GetId())
        volume->SetChannelVolumeLevelScalar(1, PositionToLevel(m_sliderRight->GetValue()));
    // Reading back shows what the endpoint accepted, and moves left and right along when the
    // master has changed.
    UpdateSliders();
    event.Skip();
}

void CKestralumeDlg::OnTimer(wxTimerEvent&)
{
    UpdateSliders();
}

// The new list must be in place before FillDeviceList selects from it. With no default (-1)
// nothing is selected, and OnHScroll asks for a choice.
void CKestralumeDlg::OnToggleMode(wxCommandEvent&)
{
    m_app.m_bPlayback = !m_app.m_bPlayback;
    m_endpoints.ReleaseAll();
    m_app.m_nDefaultDevice = m_endpoints.Enumerate(m_app.m_bPlayback);
    FillDeviceList();
    UpdateModeButton();
}

void CKestralumeDlg::UpdateModeButton()
{
    // The label names the direction a click switches to, not the current one; its width changes,
    // hence the new layout.
    m_buttonMode->SetLabel(m_app.m_bPlayback ? "Setting for recording" : "Setting for playing");
    Layout();
}

void CKestralumeDlg::OnAbout(wxCommandEvent&)
{
    CAboutDlg about(this, "IDD_ABOUTBOX", "64bit edition");
    about.ShowModal();
    // OnCloseRequest ended only the about box and left the flag, so the level dialog's own loop is
    // ended here.
    if (m_app.m_bCloseRequested && IsModal())
        EndModal(wxID_CANCEL);   // a newer instance came while the box was open
}

// May be called more than once; the first call does the work. The timer stops before the endpoints
// go, and m_pDialog is cleared so that a later close request does not reach a destroyed dialog.
void CKestralumeDlg::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_timer.Stop();
    m_endpoints.ReleaseAll();
    if (m_app.m_pDialog == this)
        m_app.m_pDialog = nullptr;
}
