// The reference of the start-up benchmark: a wx program that shows one empty frame and nothing else.
#include <wx/app.h>
#include <wx/frame.h>

class MinimalApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "MinimalFrame", wxDefaultPosition, wxSize(1100, 720));
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(MinimalApp);
