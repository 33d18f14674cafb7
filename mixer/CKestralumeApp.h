#pragma once
// The mixer program: one modal level dialog for the playback endpoints, or the recording ones
// when started with any argument. A newly started instance closes the older one.
#include <memory>

#include <wx/app.h>

#include "platform/instance/InstanceChannel.h"

class CKestralumeDlg;

class CKestralumeApp : public wxApp {
public:
    static constexpr const char* kInstanceName = "Kestralume Program";

    bool OnInit() override;
    // The start-up proper, run inside the event loop; shows the dialog until it ends and returns
    // false, which ends the program.
    bool InitInstance();
    // Closes the older instance and takes over the hand-over channel.
    bool CreateInstanceWindow();
    // The dialog layouts and their custom controls; safe to call more than once.
    static void LoadResources();

    // Called on the UI thread when a newer instance asks this one to close.
    void OnCloseRequest();

    int m_bPlayback = 1;
    std::unique_ptr<platform::InstanceChannel> m_instanceChannel;
    int m_nDefaultDevice = -1;
    CKestralumeDlg* m_pDialog = nullptr;   // the running dialog, which a close request ends
    bool m_bCloseRequested = false;        // a close request the dialog has still to follow
};
