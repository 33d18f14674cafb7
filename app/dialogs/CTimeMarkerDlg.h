#pragma once
// The modeless time-marker dialog. The view makes its window with the time-marker command and
// lets it go with the next one, or when a recording or playback starts; the dialog tells the
// view when the user closes it.
#include <memory>

#include <wx/dialog.h>

#include "app/dialogs/TimeMarkerCore.h"
#include "app/pages/WindowControls.h"

class CTimeMarkerDlg : public wxDialog, public TimeMarkerCore {
public:
    // The main window owns the window; the host is the view.
    CTimeMarkerDlg(wxWindow* owner, TimeMarkerHost* host);

private:
    void OnClose(wxCloseEvent& event);
    void OnCancel(wxCommandEvent& event);
    void Close();

    std::unique_ptr<WindowControls> m_controls;
    TimeMarkerHost* m_pHost;
};
