#pragma once
// The application object: start-up and shut-down of the one-document program, and what several
// subsystems share (the document and the view, the documents folder, the print margins). The
// stored doubles and fonts and the drawing lock come from CPexamonAppBase, below the engine and
// the graph.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/weakref.h>

#include "appbase/CPexamonAppBase.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/help/HelpWindow.h"

class CMainFrame;
class CPexamonDoc;
class CPexamonView;
class wxDocManager;
class wxDocument;
class wxKeyEvent;

class CPexamonApp : public wxApp, public CPexamonAppBase {
public:
    static constexpr const char* kProfileKey = "Pexamon Ver.8.3";
    static constexpr const char* kAppName = "Pexamon";
    static constexpr int kRecentFiles = 10;
    static constexpr int kDefaultMargin = 567;   // twips: one centimetre
    static constexpr int kDefaultHelpTopic = 4;
    // The help context of a dialog or settings page is this plus its dialog template's number.
    static constexpr unsigned long kDialogHelpContext = 0x20000;

    CPexamonApp();
    ~CPexamonApp() override;
    // The running application, or null (tools and headless tests run without one).
    static CPexamonApp* Get();

    // wx's entry: the start-up runs from inside the event loop, so that its messages can be shown.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;
    // Every handler the loop calls; after one of a command or of the user's input the main
    // frame's bars ask for their buttons' states again.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;
    // The start-up proper, on the file named on the command line; false ends the program.
    bool InitInstance();
    bool InitInstance(const std::string& commandLineFile);
    int ExitInstance();

    void LoadMargins();
    void SaveMargins();
    // The recent-file list in the profile ("Recent File List", "File1" .. "File10").
    void LoadRecentFiles();
    void SaveRecentFiles();

    // Commands (CPexamonAppCommands.cpp).
    void OnFileNew(wxCommandEvent& event);
    void OnFileOpen(wxCommandEvent& event);
    void OnUpdateFileOpen(wxUpdateUIEvent& event);
    void OnFileSaveAs(wxCommandEvent& event);
    void OnUpdateFileSaveAs(wxUpdateUIEvent& event);
    void OnAppAbout(wxCommandEvent& event);
    void OnPlayLevel(wxCommandEvent& event);
    void OnRecordLevel(wxCommandEvent& event);
    void OnSelectSoundCard(wxCommandEvent& event);
    void OnHelpContents(wxCommandEvent& event);

    // Asks for a file to write; type 0 wav, 1 csv, 2 txt, -1 any. On true path holds the choice.
    static bool PromptFileName(std::string& path, int type);
    // Saves the current sound under a name the user chooses; true only when it was saved.
    bool DoSaveAsDialog(std::string& path);
    // The same for a given document, also without a running application (tests).
    static bool SaveDocumentAs(wxDocument& doc, std::string& path);
    // Opens a file as the document, as the open dialog, the command line and a drop do.
    bool OpenDocumentFile(const std::string& path);

    // Level programs: the mixer beside our own executable on version 6 and later, the system's
    // old volume program before. Returns what was started (for the log and the tests).
    struct ProgramLine {
        std::string path;
        std::vector<std::string> args;
    };
    static ProgramLine LevelProgramFor(bool recording, int osMajor, int storedDevice);
    void StartLevelProgram(bool recording);

    // Help (CPexamonAppHelp.cpp).
    static unsigned GetHelpTopic(unsigned long context);
    void WinHelp(unsigned long data, unsigned command = 0);
    // Shows the help book at the topic; false when the book is missing or unreadable.
    bool ShowHelpTopic(unsigned topic);
    // The help context of one of the program's dialogs, by the name of its layout (0: the
    // contents); none for a window that is not one of them.
    static std::optional<unsigned long> DialogHelpContext(const std::string& layout);
    // The help book's window once a topic was shown, else null.
    platform::HelpWindow* HelpWindow() const { return m_pHelp; }
    // Where the help book is looked for: beside the executable, then the installed share folder.
    static std::string HelpBookPath();
    // Tests see which topic would be shown instead of a help window, or give the book to show.
    std::function<void(unsigned topic)> m_helpShower;
    std::string m_strHelpBook;

    // The device choice (CPexamonAppSoundCard.cpp); startup: false. Always true.
    struct SoundCardChoice {
        std::vector<std::string> outputs, inputs;
        int output = -1, input = -1;
    };
    using SoundCardChooser = std::function<std::optional<std::pair<int, int>>(const SoundCardChoice&)>;
    bool SelectSoundCard(bool command);
    // Tests answer the device dialog; empty: the dialog is shown.
    SoundCardChooser m_soundCardChooser;

    CMainFrame* MainFrame() const { return m_pMainFrame; }
    // The main frame is being destroyed.
    void OnMainFrameGone(CMainFrame* frame)
    {
        if (frame == m_pMainFrame)
            m_pMainFrame = nullptr;
    }
    wxDocManager* DocManager() const { return m_pDocManager; }

    std::string m_strDefaultFile;
    std::string m_strDataDir;
    platform::RECT m_rcMargin;

    // The one document and its view, null until they exist (the document and the view set them).
    static CPexamonDoc* m_pDoc;
    static CPexamonView* m_pView;

    // One tick of the display-refresh thread (CPexamonAppUpdateDisplay.cpp): the newest analysis
    // window of the capture ring or of the play file, handed to the view once. Returns 1.
    static int UpdateDisplay();
    // Bytes from..to-1 of buffer become silence in the engine's current format.
    static void FillSilence(uint8_t* buffer, int64_t from, int64_t to);
    // The key of the block last handed to the view; only the refresh thread uses it.
    static int64_t m_nShownBlock;

private:
    wxDocManager* m_pDocManager = nullptr;
    CMainFrame* m_pMainFrame = nullptr;
    // Gone when the user closes it; the next topic opens the book again.
    wxWeakRef<platform::HelpWindow> m_pHelp;
    void OnCharHook(wxKeyEvent& event);
    bool m_bStarted = false;
    // The profile's writes are held for the exit (set by the main window's close).
    mutable bool m_bSettingsHeld = false;
    void ReleaseSettings() const;

    wxDECLARE_EVENT_TABLE();
};
