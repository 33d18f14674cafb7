#include "app/frame/CMainFrame.h"

#include <algorithm>

#include <wx/accel.h>
#include <wx/cshelp.h>
#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include "platform/profile/Profile.h"
#include "platform/ui/KeyboardLocks.h"
#include "app/CommandIds.h"
#include "app/CPexamonApp.h"
#include "app/document/CPexamonDoc.h"
#include "app/frame/CSliderBar.h"


namespace {

constexpr const char* kWinPos = "WinPos";
constexpr int kScreenSlack = 10;
constexpr int kMinimumSide = 20;
constexpr unsigned long kCommandContext = 0x10000;
constexpr unsigned long kBarContext = 0x50000;

} // namespace

bool CMainFrame::Create(wxDocManager* manager, const wxString& title)
{
    if (!wxDocParentFrame::Create(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1100, 720)))
        return false;
    return OnCreate();
}

bool CMainFrame::OnCreate()
{
    wxIcon icon;
    icon.CopyFromBitmap(wxXmlResource::Get()->LoadBitmap("IDR_MAINFRAME"));
    SetIcon(icon);
    wxMenuBar* menus = wxXmlResource::Get()->LoadMenuBar("IDR_MAINFRAME");
    if (!menus)
        return false;
    SetMenuBar(menus);
    if (wxMenuItem* recent = menus->FindItem(XRCID("IDM_RECENT")); recent && recent->GetSubMenu()) {
        m_docManager->FileHistoryUseMenu(recent->GetSubMenu());
        m_docManager->FileHistoryAddFilesToMenu(recent->GetSubMenu());
    }

    m_wndToolBar = wxXmlResource::Get()->LoadToolBar(this, "IDR_MAINFRAME");
    if (!m_wndToolBar)
        return false;
    m_wndToolBar->SetId(AFX_IDW_TOOLBAR);
    SetToolBar(m_wndToolBar);

    m_wndStatusBar = CreateStatusBar(kStatusPanes, wxSTB_DEFAULT_STYLE, AFX_IDW_STATUS_BAR);
    if (!m_wndStatusBar)
        return false;
    const int widths[kStatusPanes] = {-1, 40, 50, 50, 50};
    m_wndStatusBar->SetStatusWidths(kStatusPanes, widths);
    SetStatusText(wxString::FromUTF8(kIdleMessage), 0);

    if (!CreateSliderBar())
        return false;

    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'N', ID_FILE_NEW},
        {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
        {wxACCEL_CTRL, 'P', ID_PRINT},
        {wxACCEL_NORMAL, WXK_F1, ID_HELP},
        {wxACCEL_SHIFT, WXK_F1, ID_CONTEXT_HELP},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));

    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_MENU, &CMainFrame::OnExit, this, ID_APP_EXIT);
    Bind(wxEVT_MENU, &CMainFrame::OnViewBar, this, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateViewBar, this, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR);
    Bind(wxEVT_MENU, &CMainFrame::OnRecentFile, this, ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE10);
    Bind(wxEVT_MENU, &CMainFrame::OnHelp, this, ID_HELP);
    Bind(wxEVT_MENU, &CMainFrame::OnContextHelp, this, ID_CONTEXT_HELP);
    // In context-help mode a click on a tool asks for that command's topic, on a bar for the bar's.
    // The toolkit cannot tell which tool lies under a point; the tool the mouse entered last can.
    m_wndToolBar->Bind(wxEVT_TOOL_ENTER, [this](wxCommandEvent& e) {
        m_nToolUnderMouse = e.GetSelection();
        e.Skip();
    });
    m_wndToolBar->Bind(wxEVT_HELP, [this](wxHelpEvent&) {
        HtmlHelp(m_nToolUnderMouse >= 0 ? kCommandContext + CommandNumber(m_nToolUnderMouse)
                                        : kBarContext + CommandNumber(AFX_IDW_TOOLBAR),
                 0);
    });
    m_wndStatusBar->Bind(wxEVT_HELP, [this](wxHelpEvent&) { HtmlHelp(kBarContext + CommandNumber(AFX_IDW_STATUS_BAR), 0); });
    Bind(wxEVT_HELP, [this](wxHelpEvent&) { HtmlHelp(0, 0); });

    // Every repaint of the view's window passes through the frame, whose paint context asks for
    // the frame's font and colours. Left to the theme, each ask is a style lookup and a round trip
    // to the display server, many times a second while the view follows the sound.
    SetOwnFont(GetFont());
    SetOwnForegroundColour(GetForegroundColour());
    SetOwnBackgroundColour(GetBackgroundColour());
    // Nothing erases the frame's own client area (no handler, no themed background), so the
    // framework need not make that paint context at all for each repaint of the view's window.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    platform::RECT rc;
    if (LoadWindowPos(rc))
        SetSize(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);

    // How many long transforms this machine manages in a second caps the analysis buffers. The
    // test takes a second; the window does not wait for it.
    m_speedTest.Start();

    // The framework's round of update events after every event handled becomes an occasional
    // one; the frame asks for the states itself whenever they may have changed.
    wxUpdateUIEvent::SetUpdateInterval(kCommandUIIntervalMs);

    m_timer.SetOwner(this, kTimerId);
    Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this, kTimerId);
    m_timer.Start(kTimerMs);
    return true;
}

int CMainFrame::FFTSpeed(int enough)
{
    bool finished = false;
    const int count = m_speedTest.Count(enough, finished);
    if (finished)
        m_nFFTSpeed = count;
    return count;
}

bool CMainFrame::CreateSliderBar()
{
    m_wndSliderBar = new CSliderBar;
    if (!m_wndSliderBar->Create(this)) {
        delete m_wndSliderBar;
        m_wndSliderBar = nullptr;
        return false;
    }
    return true;
}

void CMainFrame::DoGiveHelp(const wxString& text, bool show)
{
    if (m_wndStatusBar)
        m_wndStatusBar->SetStatusText(show ? text : wxString::FromUTF8(kIdleMessage), 0);
}

void CMainFrame::OnSize(wxSizeEvent&)
{
    // Not skipped: the frame's own layout would give all of the client area to a single child.
    LayoutChildren();
}

void CMainFrame::LayoutChildren()
{
    // The frame lays out its tool bar and status bar itself; the slider bar takes the foot of
    // what is left and the view's window the rest.
    wxSize client = GetClientSize();
    int barHeight = m_wndSliderBar ? std::max(CSliderBar::kBarHeight, m_wndSliderBar->GetBestSize().y) : 0;
    if (m_wndSliderBar)
        m_wndSliderBar->SetSize(0, client.y - barHeight, client.x, barHeight);
    for (wxWindow* child : GetChildren()) {
        if (child == m_wndSliderBar || child == m_wndToolBar || child == m_wndStatusBar || child->IsTopLevel())
            continue;
        child->SetSize(0, 0, client.x, std::max(0, client.y - barHeight));
    }
}

std::vector<platform::RECT> CMainFrame::Screens()
{
    std::vector<platform::RECT> screens;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        wxRect g = wxDisplay(i).GetGeometry();
        screens.push_back({g.x, g.y, g.x + g.width, g.y + g.height});
    }
    return screens;
}

bool CMainFrame::IsAcceptableWindowPos(const platform::RECT& rc, const std::vector<platform::RECT>& screens)
{
    if (std::abs(rc.left - rc.right) < kMinimumSide || std::abs(rc.top - rc.bottom) < kMinimumSide)
        return false;
    // Every corner, moved in by the slack, must lie on one of the screens: a window never comes
    // up where no screen is, not even in the gap between two screens of different sizes.
    const int left = std::min(rc.left, rc.right) + kScreenSlack, right = std::max(rc.left, rc.right) - kScreenSlack;
    const int top = std::min(rc.top, rc.bottom) + kScreenSlack, bottom = std::max(rc.top, rc.bottom) - kScreenSlack;
    auto onScreen = [&](int x, int y) {
        return std::any_of(screens.begin(), screens.end(), [&](const platform::RECT& s) {
            return x >= s.left && x <= s.right && y >= s.top && y <= s.bottom;
        });
    };
    return onScreen(left, top) && onScreen(right, top) && onScreen(left, bottom) && onScreen(right, bottom);
}

bool CMainFrame::LoadWindowPos(platform::RECT& out)
{
    auto& p = platform::Profile::Instance();
    platform::RECT rc;
    rc.left = p.GetInt(kWinPos, "x", 0);
    rc.top = p.GetInt(kWinPos, "y", 0);
    rc.right = p.GetInt(kWinPos, "width", 0);
    rc.bottom = p.GetInt(kWinPos, "height", 0);
    if (!IsAcceptableWindowPos(rc, Screens()))
        return false;
    out = rc;
    return true;
}

void CMainFrame::SaveWindowPos(const platform::RECT& rc)
{
    auto& p = platform::Profile::Instance();
    p.WriteInt(kWinPos, "x", rc.left);
    p.WriteInt(kWinPos, "y", rc.top);
    p.WriteInt(kWinPos, "width", rc.right);
    p.WriteInt(kWinPos, "height", rc.bottom);
}

void CMainFrame::UpdateIndicators()
{
    if (!m_wndStatusBar)
        return;
    const platform::KeyboardLocks locks = platform::ReadKeyboardLocks();
    const wxString texts[kStatusPanes - 1] = {locks.kana ? wxString::FromUTF8("ｶﾅ") : wxString(),
                                              locks.caps ? "CAP" : "", locks.num ? "NUM" : "",
                                              locks.scroll ? "SCRL" : ""};
    for (int i = 0; i < kStatusPanes - 1; ++i)
        if (m_wndStatusBar->GetStatusText(i + 1) != texts[i])
            m_wndStatusBar->SetStatusText(texts[i], i + 1);
}

void CMainFrame::HtmlHelp(unsigned long data, unsigned command)
{
    if (CPexamonApp* app = CPexamonApp::Get())
        app->WinHelp(data, command);
}

void CMainFrame::OnHelp(wxCommandEvent&)
{
    // F1 over the main window: no command or dialog is in view, so the contents topic.
    HtmlHelp(0, 0);
}

void CMainFrame::OnContextHelp(wxCommandEvent&)
{
    // Waits for the click, then sends that window a help event (handled above).
    wxContextHelp help(this);
}

void CMainFrame::OnExit(wxCommandEvent&)
{
    Close();
}

void CMainFrame::OnViewBar(wxCommandEvent& event)
{
    wxWindow* bar = event.GetId() == ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(m_wndToolBar) : m_wndStatusBar;
    if (!bar)
        return;
    bar->Show(!bar->IsShown());
    SendSizeEvent();
}

void CMainFrame::OnUpdateViewBar(wxUpdateUIEvent& event)
{
    wxWindow* bar = event.GetId() == ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(m_wndToolBar) : m_wndStatusBar;
    event.Check(bar && bar->IsShown());
}

void CMainFrame::OnRecentFile(wxCommandEvent& event)
{
    wxFileHistory* history = m_docManager->GetFileHistory();
    size_t n = static_cast<size_t>(event.GetId() - ID_FILE_MRU_FILE1);
    if (!history || n >= history->GetCount())
        return;
    wxString file = history->GetHistoryFile(n);
    CPexamonApp* app = CPexamonApp::Get();
    // A file that could not be opened leaves the list; one whose open the user cancelled at the
    // save question stays in it.
    if (app && !app->OpenDocumentFile(file.utf8_string()) &&
        !(CPexamonApp::m_pDoc && CPexamonApp::m_pDoc->SaveCancelled()))
        history->RemoveFileFromHistory(n);
}

bool CMainFrame::Destroy()
{
    if (!m_bPositionSaved) {
        m_bPositionSaved = true;
        m_timer.Stop();
        wxRect r = GetRect();
        SaveWindowPos({r.x, r.y, r.x + r.width, r.y + r.height});
        if (CPexamonApp* app = CPexamonApp::Get())
            app->OnMainFrameGone(this);
    }
    return wxDocParentFrame::Destroy();
}
