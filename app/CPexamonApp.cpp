#include "app/CPexamonApp.h"

#include <wx/dnd.h>
#include <wx/filehistory.h>
#include <wx/image.h>
#include <wx/xrc/xh_bmp.h>
#include <wx/xrc/xh_menu.h>
#include <wx/xrc/xh_toolb.h>
#include <wx/xrc/xmlres.h>

#include "platform/files/DocumentsFolder.h"
#include "platform/gdi/TextLayouts.h"
#include "platform/profile/Profile.h"
#include "platform/ui/MessageBox.h"
#include "app/frame/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/CPexamonDocManager.h"
#include "app/RecentFileHistory.h"
#include "sound/Levels.h"

extern void InitPexamonResources();


wxBEGIN_EVENT_TABLE(CPexamonApp, wxApp)
    EVT_MENU(ID_FILE_NEW, CPexamonApp::OnFileNew)
    EVT_MENU(ID_FILE_OPEN, CPexamonApp::OnFileOpen)
    EVT_UPDATE_UI(ID_FILE_OPEN, CPexamonApp::OnUpdateFileOpen)
    EVT_MENU(ID_FILE_SAVE_AS, CPexamonApp::OnFileSaveAs)
    EVT_UPDATE_UI(ID_FILE_SAVE_AS, CPexamonApp::OnUpdateFileSaveAs)
    EVT_MENU(ID_HELP_INDEX, CPexamonApp::OnHelpContents)
    EVT_MENU(ID_PLAY_LEVEL, CPexamonApp::OnPlayLevel)
    EVT_MENU(ID_RECORD_LEVEL, CPexamonApp::OnRecordLevel)
    EVT_MENU(ID_SELECT_SOUND_CARD, CPexamonApp::OnSelectSoundCard)
    EVT_MENU(ID_APP_ABOUT, CPexamonApp::OnAppAbout)
wxEND_EVENT_TABLE()

namespace {

constexpr const char* kMarginSection = "Margin";
constexpr const char* kRecentSection = "Recent File List";
constexpr const char* kRecentKeyPrefix = "File";

// A file dropped on the main window opens as a named one does.
class DropTarget : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        CPexamonApp* app = CPexamonApp::Get();
        if (!app || files.empty())
            return false;
        app->OpenDocumentFile(files[0].utf8_string());
        return true;
    }
};

void LoadResources()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    wxImage::AddHandler(new wxPNGHandler);
    // The main window's menus, tool bar and pictures; the dialogs' layouts and the handlers they
    // need come with the first dialog (LoadDialogLayouts).
    wxXmlResource* resources = wxXmlResource::Get();
    resources->AddHandler(new wxMenuBarXmlHandler);
    resources->AddHandler(new wxMenuXmlHandler);
    resources->AddHandler(new wxToolBarXmlHandler);
    resources->AddHandler(new wxBitmapXmlHandler);
    resources->AddHandler(new wxIconXmlHandler);
    InitPexamonResources();
}

} // namespace

CPexamonApp::CPexamonApp()
{
    // Keys the dialogs leave unhandled come here last (CPexamonAppHelp.cpp).
    Bind(wxEVT_CHAR_HOOK, &CPexamonApp::OnCharHook, this);
}

CPexamonApp::~CPexamonApp() = default;

CPexamonApp* CPexamonApp::Get()
{
    return dynamic_cast<CPexamonApp*>(wxAppConsole::GetInstance());
}

bool CPexamonApp::Initialize(int& argc, wxChar** argv)
{
    // The fonts are read while the toolkit connects to the display and the main window is built.
    platform::TextLayouts::StartReadingFonts();
    return wxApp::Initialize(argc, argv);
}

bool CPexamonApp::OnInit()
{
    SetAppName(kAppName);
    platform::SetDefaultCaption(kAppName);
    // Message boxes need the running event loop: the start-up runs from inside it.
    CallAfter([this] {
        // A question asked before the main window exists (the device dialog, a settings folder
        // that cannot be written) is the only window while it is open: its close must not end
        // the program, as the toolkit's end with the last window would.
        SetExitOnFrameDelete(false);
        if (!InitInstance()) {
            ExitMainLoop();
            return;
        }
        SetExitOnFrameDelete(true);
    });
    return true;
}

bool CPexamonApp::InitInstance()
{
    std::string named;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i].utf8_string();
        if (!a.empty() && a[0] != '-') {
            named = a;
            break;
        }
    }
    return InitInstance(named);
}

bool CPexamonApp::InitInstance(const std::string& named)
{
    LoadResources();
    // The profile: one file named after the registry key the program has always used.
    platform::Profile::Instance().SetKey(kProfileKey);
    SelectSoundCard(false);

    m_strDataDir = platform::DocumentsFolder();
    m_strDefaultFile = m_strDataDir + "/test.wav";

    m_pDocManager = new CPexamonDocManager;
    LoadRecentFiles();
    LoadMargins();
    static_cast<CPexamonDocManager*>(m_pDocManager)->AddPexamonTemplate();
    // Shell open: the .desktop file and the audio/x-wav association are installed with the
    // program; nothing is registered at run time.

    // The frame exists before the first document, whose view draws in it.
    m_pMainFrame = new CMainFrame;
    if (!m_pMainFrame->Create(m_pDocManager, kAppName)) {
        m_pMainFrame->wxFrame::Destroy();
        m_pMainFrame = nullptr;
        return false;
    }
    SetTopWindow(m_pMainFrame);

    // A named file that cannot be opened has told why, and the program ends there. The empty
    // document and its view go as at the end of a run; the window, never shown, goes without
    // storing a place the user never saw.
    if (!named.empty() && !OpenDocumentFile(named)) {
        platform::Profile::Instance().Hold();
        m_bSettingsHeld = true;
        m_pDocManager->CloseDocuments(true);
        m_pMainFrame->wxFrame::Destroy();
        m_pMainFrame = nullptr;
        return false;
    }
    if (!static_cast<CPexamonDocManager*>(m_pDocManager)->TheDocument())
        m_pDocManager->CreateNewDocument();

    m_pMainFrame->Show();
    m_pMainFrame->Update();
    m_pMainFrame->SetDropTarget(new DropTarget);

    LoadDbConst();
    m_bStarted = true;
    return true;
}

void CPexamonApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const
{
    // From the main window's close to the end of the exit, the frame, the view, the graph, the
    // document and the recent-file list each store their settings: held until ExitInstance,
    // they reach the file in one write, and only what this run changed replaces what is there.
    const bool closing = !m_bSettingsHeld && m_pMainFrame && event.GetEventType() == wxEVT_CLOSE_WINDOW &&
                         event.GetEventObject() == m_pMainFrame;
    if (closing) {
        platform::Profile::Instance().Hold();
        m_bSettingsHeld = true;
    }
    wxApp::CallEventHandler(handler, functor, event);
    if (closing && m_pMainFrame)   // the close was refused: the program runs on
        ReleaseSettings();
    if (m_pMainFrame && CMainFrame::ChangesCommandState(event))
        m_pMainFrame->CommandStateChanged();
}

int CPexamonApp::OnExit()
{
    ExitInstance();
    return wxApp::OnExit();
}

int CPexamonApp::ExitInstance()
{
    if (m_pDocManager) {
        if (m_bStarted)
            SaveRecentFiles();
        delete m_pDocManager;
        m_pDocManager = nullptr;
    }
    ReleaseSettings();
    if (m_pHelp)
        m_pHelp->Destroy();
    m_pHelp = nullptr;
    return 0;
}

void CPexamonApp::ReleaseSettings() const
{
    if (!m_bSettingsHeld)
        return;
    m_bSettingsHeld = false;
    platform::Profile::Instance().Release();
}

bool CPexamonApp::OpenDocumentFile(const std::string& path)
{
    return m_pDocManager && m_pDocManager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT) != nullptr;
}

void CPexamonApp::LoadMargins()
{
    auto& p = platform::Profile::Instance();
    m_rcMargin.top = p.GetInt(kMarginSection, "top", kDefaultMargin);
    m_rcMargin.bottom = p.GetInt(kMarginSection, "bottom", kDefaultMargin);
    m_rcMargin.left = p.GetInt(kMarginSection, "left", kDefaultMargin);
    m_rcMargin.right = p.GetInt(kMarginSection, "right", kDefaultMargin);
}

void CPexamonApp::SaveMargins()
{
    auto& p = platform::Profile::Instance();
    p.WriteInt(kMarginSection, "top", m_rcMargin.top);
    p.WriteInt(kMarginSection, "bottom", m_rcMargin.bottom);
    p.WriteInt(kMarginSection, "left", m_rcMargin.left);
    p.WriteInt(kMarginSection, "right", m_rcMargin.right);
}

void CPexamonApp::LoadRecentFiles()
{
    auto* history = m_pDocManager ? static_cast<RecentFileHistory*>(m_pDocManager->GetFileHistory()) : nullptr;
    if (!history)
        return;
    auto& p = platform::Profile::Instance();
    // Added oldest first, so that "File1" ends up on top.
    for (int i = kRecentFiles; i >= 1; --i) {
        std::string file = p.GetString(kRecentSection, kRecentKeyPrefix + std::to_string(i), std::string());
        if (!file.empty())
            history->AddStoredFile(wxString::FromUTF8(file));
    }
}

void CPexamonApp::SaveRecentFiles()
{
    auto* history = m_pDocManager ? static_cast<RecentFileHistory*>(m_pDocManager->GetFileHistory()) : nullptr;
    if (!history)
        return;
    // Another instance may have stored its own list since this one started: what this run
    // opened goes before that list, rather than this run's list replacing it.
    platform::Profile::Instance().MergeList(kRecentSection, kRecentKeyPrefix, kRecentFiles, history->AddedFiles(),
                                            history->RemovedFiles());
}
