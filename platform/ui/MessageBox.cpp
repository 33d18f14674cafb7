#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace platform {

namespace {
std::mutex g_lock;
MessagePresenter g_presenter;
std::string g_caption = "Pexamon";

int DefaultAnswer(unsigned style)
{
    unsigned buttons = style & 0x0F;
    bool second = (style & MB_DEFBUTTON2) != 0;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
        return second ? IDNO : IDYES;
    if (buttons == MB_OKCANCEL)
        return second ? IDCANCEL : IDOK;
    return IDOK;
}

int WxPresent(const MessageRequest& r)
{
    unsigned buttons = r.style & 0x0F;
    long flags = 0;
    if (buttons == MB_YESNO) flags |= wxYES_NO;
    else if (buttons == MB_YESNOCANCEL) flags |= wxYES_NO | wxCANCEL;
    else if (buttons == MB_OKCANCEL) flags |= wxOK | wxCANCEL;
    else flags |= wxOK;
    switch (r.style & 0xF0) {
    case MB_ICONERROR: flags |= wxICON_ERROR; break;
    case MB_ICONQUESTION: flags |= wxICON_QUESTION; break;
    case MB_ICONWARNING: flags |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: flags |= wxICON_INFORMATION; break;
    default: break;
    }
    if (r.style & MB_DEFBUTTON2)
        flags |= (buttons == MB_OKCANCEL) ? wxCANCEL_DEFAULT : wxNO_DEFAULT;
    wxMessageDialog dlg(wxTheApp->GetTopWindow(), wxString::FromUTF8(r.text), wxString::FromUTF8(r.caption), flags);
    switch (dlg.ShowModal()) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return IDOK;
    }
}
} // namespace

int ShowMessage(const std::string& text, const std::string& caption, unsigned style)
{
    MessageRequest r{text, caption, style};
    MessagePresenter p;
    {
        std::lock_guard<std::mutex> g(g_lock);
        p = g_presenter;
        if (r.caption.empty())
            r.caption = g_caption;
    }
    if (p)
        return p(r);
    // Only a GUI application shows dialogs; a console one (tools, headless tests) has none.
    if (dynamic_cast<wxApp*>(wxAppConsole::GetInstance()) && wxAppConsole::IsMainLoopRunning())
        return WxPresent(r);
    std::fprintf(stderr, "%s: %s\n", r.caption.c_str(), r.text.c_str());
    return DefaultAnswer(style);
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter)
{
    std::lock_guard<std::mutex> g(g_lock);
    return std::exchange(g_presenter, std::move(presenter));
}

void SetDefaultCaption(const std::string& caption)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_caption = caption;
}

} // namespace platform
