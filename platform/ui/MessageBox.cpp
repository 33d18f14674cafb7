#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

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

// A line is shown in rows of this many characters; a longer one (a long path, which has no
// spaces to wrap at) would make the box wider than any screen.
constexpr size_t kRowChars = 100;
// Of a line longer than this many rows, the first and the last rows are shown (where a path
// has its folder and its file name), with an ellipsis between, so the box stays on the screen.
constexpr size_t kMaxRows = 6;
constexpr char kEllipsis[] = "…";

std::vector<std::string> Rows(const std::string& line)
{
    std::vector<std::string> rows;
    size_t start = 0, chars = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80;
        if (!continuation && chars++ == kRowChars) {
            rows.push_back(line.substr(start, i - start));
            start = i;
            chars = 1;
        }
    }
    rows.push_back(line.substr(start));
    return rows;
}

std::string FitToScreen(const std::string& text)
{
    std::string out;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find('\n', from);
        std::vector<std::string> rows = Rows(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (rows.size() > kMaxRows) {
            rows.erase(rows.begin() + kMaxRows / 2, rows.end() - kMaxRows / 2);
            rows.insert(rows.begin() + kMaxRows / 2, kEllipsis);
        }
        for (size_t i = 0; i < rows.size(); ++i)
            out += (i ? "\n" : "") + rows[i];
        if (end == std::string::npos)
            return out;
        out += '\n';
        from = end + 1;
    }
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
    wxMessageDialog dlg(wxTheApp->GetTopWindow(), wxString::FromUTF8(FitToScreen(r.text)), wxString::FromUTF8(r.caption), flags);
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
