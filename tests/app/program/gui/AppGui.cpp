#include "AppGui.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "platform/profile/Profile.h"
#include "support/SoundClients.h"
#include "platform/ui/MessageBox.h"
#include "app/frame/CMainFrame.h"
#include "app/view/CPexamonView.h"
#include "app/view/CPexamonViewCanvas.h"

namespace apptest {

namespace {

CPexamonApp* g_app = nullptr;
wxGUIEventLoop* g_loop = nullptr;

class AppGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // An assertion of the framework fails the test instead of waiting for a dialog's answer.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE() << "wx assertion " << cond << " in " << func << " (" << file << ":" << line << "): " << msg;
        });
        g_app = new CPexamonApp;
        wxApp::SetInstance(g_app);
        static char name[] = "test_shell_app_gui";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        g_app->SetAppName(CPexamonApp::kAppName);
        platform::SetDefaultCaption(CPexamonApp::kAppName);
        g_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(g_loop);
    }
    void TearDown() override
    {
        wxEventLoopBase::SetActive(nullptr);
        delete g_loop;
        wxEntryCleanup();
    }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppGuiEnvironment);

} // namespace

CPexamonApp& App()
{
    return *g_app;
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (g_loop->Pending())
            g_loop->Dispatch();
        g_app->ProcessPendingEvents();
        g_app->ProcessIdle();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

testsupport::ScreenPoint CentreOf(wxWindow* window)
{
    const wxRect r = window->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

testsupport::ScreenPoint ToolCentre(wxToolBar* bar, int id)
{
    // The toolkit keeps its buttons' places to itself; the bar says which button the pointer
    // has entered. The pointer goes along the bar's middle until it has crossed the button.
    struct Entered {
        void On(wxCommandEvent& e)
        {
            tool = e.GetInt();
            e.Skip();
        }
        int tool = wxID_NONE;
    } entered;
    int& under = entered.tool;
    bar->Bind(wxEVT_TOOL_ENTER, &Entered::On, &entered);
    const wxRect r = bar->GetScreenRect();
    const int y = r.y + r.height / 2;
    int first = -1, last = -1;
    for (int x = r.x + 1; x < r.GetRight() && (first < 0 || last == x - 3); x += 3) {
        std::system(("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y)).c_str());
        const int before = under;
        PumpUntil([&] { return under != before; }, 20);
        if (under == id) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    bar->Unbind(wxEVT_TOOL_ENTER, &Entered::On, &entered);
    EXPECT_GE(first, 0) << "no button of command " << id << " under the pointer";
    return {(first + last) / 2, y};
}

void PointAt(wxWindow* window)
{
    wxWindow* top = wxGetTopLevelParent(window);
    top->Raise();
    Pump(50);
    const testsupport::ScreenPoint p = CentreOf(window);
    std::system(("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y)).c_str());
    Pump(50);
}

namespace {

// Counts the commands that menu items send, before any window sees them.
class MenuCommands : public wxEventFilter {
public:
    explicit MenuCommands(int id) : m_id(id) { wxEvtHandler::AddFilter(this); }
    ~MenuCommands() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& e) override
    {
        if (e.GetEventType() == wxEVT_MENU && (m_id == wxID_ANY || e.GetId() == m_id))
            sent++;
        return Event_Skip;
    }
    int sent = 0;   // each window the command passes counts it again

private:
    int m_id;
};

} // namespace

// Without a window manager the keys go to the window under the pointer. Each key waits for the
// menu to open or close, however slowly the machine answers.
std::vector<uint8_t> MarkerTableBytes(const MarkerTableRecord& t)
{
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) {
        out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    put(t.Count, sizeof t.Count);
    put(t.Position, sizeof t.Position);
    put(t.InUse, sizeof t.InUse);
    return out;
}

bool ClickMarker(double fraction)
{
    CPexamonView* view = CPexamonApp::m_pView;
    CPexamonViewCanvas* canvas = view ? view->GetCanvas() : nullptr;
    if (!canvas)
        return false;
    wxPoint at;
    int before;
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        const CDraw3DWave& g = view->m_graph;
        at = wxPoint(g.PaneLeft[0] + static_cast<int>((g.PaneRight[0] - g.PaneLeft[0]) * fraction),
                     (g.PaneTop[0] + g.PaneBottom[0]) / 2);
        before = g.MarkerTable.Count[0];
    }
    wxUIActionSimulator sim;
    // The view takes the first moves over a new picture for the window appearing.
    for (int dx : {-8, -4, 0}) {
        const wxPoint p = canvas->ClientToScreen(wxPoint(at.x + dx, at.y));
        sim.MouseMove(p.x, p.y);
        Pump(60);
    }
    sim.MouseClick();
    return PumpUntil(
        [&] {
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            return view->m_graph.MarkerTable.Count[0] == before + 1;
        },
        3000);
}

bool ChooseFromMenu(char menu, char item, int id, char inSubmenu)
{
    wxFrame* frame = g_app->MainFrame();
    EXPECT_NE(frame, nullptr);
    if (!frame)
        return false;
    frame->Raise();
    int opened = 0, closed = 0;
    auto onOpen = [&](wxMenuEvent& e) {
        opened++;
        e.Skip();
    };
    auto onClose = [&](wxMenuEvent& e) {
        closed++;
        e.Skip();
    };
    frame->Bind(wxEVT_MENU_OPEN, onOpen);
    frame->Bind(wxEVT_MENU_CLOSE, onClose);
    MenuCommands commands(id);
    wxUIActionSimulator sim;
    const wxRect r = frame->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    Pump(50);
    sim.Char(menu, wxMOD_ALT);
    EXPECT_TRUE(PumpUntil([&] { return opened > 0; }, 10000)) << "the menu of " << menu << " opens";
    Pump(50);
    const bool enabled = id == wxID_ANY || frame->GetMenuBar()->IsEnabled(id);
    if (enabled) {
        sim.Char(item);
        if (inSubmenu) {
            EXPECT_TRUE(PumpUntil([&] { return opened > 1; }, 10000)) << "the submenu of " << item << " opens";
            Pump(50);
            sim.Char(inSubmenu);
        }
    } else {
        sim.Char(WXK_ESCAPE);
    }
    EXPECT_TRUE(PumpUntil([&] { return closed > 0; }, 10000)) << "the menu of " << menu << " closes";
    Pump(50);
    // The item sends its command as the menu closes: a menu that closed without it was never
    // given the item's letter.
    EXPECT_TRUE(!enabled || commands.sent > 0) << "the item " << item << " of the menu " << menu << " sent no command";
    // The frame may be gone: the item ended the program.
    if (g_app->MainFrame() == frame) {
        frame->Unbind(wxEVT_MENU_OPEN, onOpen);
        frame->Unbind(wxEVT_MENU_CLOSE, onClose);
    }
    return enabled && commands.sent > 0;
}

Session::Session()
{
    setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
    std::filesystem::create_directories(m_dir.File("Documents"));
    setenv("XDG_DOCUMENTS_DIR", m_dir.File("Documents").c_str(), 1);
    // Without a sound server of the test's the sound library keeps its runtime folder here, not
    // in a folder of its own under /tmp that nothing removes.
    if (!std::getenv("PULSE_RUNTIME_PATH")) {
        setenv("PULSE_RUNTIME_PATH", m_dir.File("pulse").c_str(), 1);
        m_ownRuntimePath = true;
    }
}

Session::~Session()
{
    Stop();
    if (m_ownRuntimePath)
        unsetenv("PULSE_RUNTIME_PATH");
}

std::string Session::ProfileFile() const
{
    return m_dir.File(std::string(CPexamonApp::kProfileKey) + ".ini");
}

bool Session::Start(const std::string& commandLineFile)
{
    m_started = true;
    bool ok = g_app->InitInstance(commandLineFile);
    Pump(100);
    return ok;
}

void Session::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (CMainFrame* frame = g_app->MainFrame())
        frame->Close(true);
    PumpUntil([] { return g_app->MainFrame() == nullptr; }, 5000);
    Pump(50);
    g_app->ExitInstance();
}

platform::Profile& LiveSoundSettings(const std::string& tempWav)
{
    auto& p = platform::Profile::Instance();
    p.SetKey(CPexamonApp::kProfileKey);
    testsupport::ChooseLiveDevices(p);
    p.WriteString("Parameter", "TempFileName", tempWav);
    return p;
}

} // namespace apptest
