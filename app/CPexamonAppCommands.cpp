// The application's own commands: the file dialogs, the about box and the level programs.
#include <sys/stat.h>

#include <wx/docview.h>

#include "platform/files/DocumentsFolder.h"
#include "platform/profile/Profile.h"
#include "platform/shell/StartProgram.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "app/frame/CMainFrame.h"
#include "app/CPexamonApp.h"
#include "app/CPexamonDocManager.h"
#include "app/DialogLayouts.h"
#include "shared/CAboutDlg.h"
#include "shared/OSVersion.h"
#include "app/document/CPexamonDoc.h"
#include "sound/FileDialog.h"
#include "sound/Paths.h"

namespace {

constexpr const char* kFileSection = "FileInit";
constexpr const char* kFileKey = "InitalDir";   // the stored name, misspelt as it has always been
constexpr const char* kSoundCardSection = "SoundCard";
// This number and the three after it are passed to platform::LoadString, so the texts shown come
// from the string table.
constexpr unsigned kWaveFilter = 41461;
constexpr unsigned kOpenTitle = 61440;
constexpr unsigned kAllFiles = 61442;
constexpr unsigned kOverwriteQuestion = 41512;
constexpr int kFirstVersionWithMixer = 6;

// Gives a whole file path despite the key's name; OnFileOpen splits it into folder and file name.
// Until a choice has been stored, it is test.wav in the documents folder.
std::string StoredFilePath(const CPexamonApp& app)
{
    return platform::Profile::Instance().GetString(kFileSection, kFileKey, app.m_strDefaultFile);
}

// Open and save-as share this one entry, so a choice made in either is where the next dialog of
// both begins. PromptFileName leaves it alone.
void StoreFilePath(const std::string& path)
{
    platform::Profile::Instance().WriteString(kFileSection, kFileKey, path);
}

// Whatever stat can reach counts, a folder too; if stat fails for any reason the answer is false.
bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

void CPexamonApp::OnFileNew(wxCommandEvent&)
{
    if (m_pDocManager)
        m_pDocManager->CreateNewDocument();
}

namespace {

// Recording, monitoring, playing (also paused) or loop playing: no file may be opened or saved.
bool SoundBusy(const CPexamonDoc& doc)
{
    const CWaveWnd& w = doc.m_Wave;
    return w.m_PlayPressed || w.m_Playing || w.m_Recording || w.m_Monitoring || w.m_Looping;
}

} // namespace

void CPexamonApp::OnFileOpen(wxCommandEvent&)
{
    // Queued before the button went grey, the command still finds the sound running.
    if (m_pDoc && SoundBusy(*m_pDoc))
        return;
    platform::FileDialogRequest r;
    r.open = true;
    r.title = platform::LoadString(kOpenTitle);
    std::string stored = StoredFilePath(*this);
    r.folder = GetFolderPart(stored);
    r.fileName = GetFileNamePart(stored);
    r.typeText = platform::LoadString(kWaveFilter);
    r.pattern = "*.wav";
    r.allText = platform::LoadString(kAllFiles);
    auto chosen = platform::ShowFileDialog(r);
    if (!chosen)
        return;
    // Stored before the file is opened, so the choice is remembered even when opening fails.
    StoreFilePath(*chosen);
    OpenDocumentFile(*chosen);
}

void CPexamonApp::OnFileSaveAs(wxCommandEvent&)
{
    // The same conditions grey the command in OnUpdateFileSaveAs; change the two together. With no
    // document this test passes, and DoSaveAsDialog does the refusing.
    if (m_pDoc && (!m_pDoc->m_bLoaded || SoundBusy(*m_pDoc)))
        return;
    std::string scratch;
    DoSaveAsDialog(scratch);
}

bool CPexamonApp::DoSaveAsDialog(std::string& path)
{
    wxDocument* doc = m_pDocManager ? static_cast<CPexamonDocManager*>(m_pDocManager)->TheDocument() : nullptr;
    return doc && SaveDocumentAs(*doc, path);
}

// Works without an application object: Get() is then null and the default name is built from the
// documents folder directly. The path argument is output only, written once the save has
// succeeded.
bool CPexamonApp::SaveDocumentAs(wxDocument& doc, std::string& path)
{
    CPexamonApp* app = Get();
    std::string chosen = platform::Profile::Instance().GetString(
        kFileSection, kFileKey, app ? app->m_strDefaultFile : platform::DocumentsFolder() + "/test.wav");
    if (!ShowFileDialog(chosen, "WAVﾌｧｲﾙ(*.wav)", "*.wav", 0))
        return false;
    // Comes before the save, so after a failed one the next dialog still proposes this name.
    StoreFilePath(chosen);
    // The caller learns whether the sound was saved, not only whether a name was chosen: a
    // recording that failed to save must not be given up.
    if (!doc.OnSaveDocument(wxString::FromUTF8(chosen)))
        return false;
    path = chosen;
    return true;
}

// The path goes in as the dialog's starting folder and name, and is replaced only when the result
// is true; a cancel or a refused overwrite leaves it as it was.
bool CPexamonApp::PromptFileName(std::string& path, int type)
{
    platform::FileDialogRequest r;
    // An open-style dialog that accepts names of files not there yet. The default extension and
    // the overwrite question are therefore handled below.
    r.open = true;
    r.mustExist = false;
    r.title = "ﾌｧｲﾙ名の設定";
    r.folder = GetFolderPart(path);
    r.fileName = GetFileNamePart(path);
    // Every type but "any" offers every file as its second filter; "any" has that one alone.
    const std::string allFiles = "All Files (*.*)";
    r.allText = allFiles;
    switch (type) {
    case 0:
        r.typeText = "Wave ﾌｧｲﾙ (*.wav)", r.pattern = "*.wav", r.defaultExtension = "wav";
        break;
    case 1:
        r.typeText = "CSV ﾌｧｲﾙ (*.csv)", r.pattern = "*.csv", r.defaultExtension = "csv";
        break;
    case 2:
        r.typeText = "TXT ﾌｧｲﾙ (*.txt)", r.pattern = "*.txt", r.defaultExtension = "txt";
        break;
    default:
        // The default extension stays empty here, so the name is later taken exactly as chosen.
        r.typeText = allFiles, r.pattern = "*", r.allText.clear();
        break;
    }
    auto chosen = platform::ShowFileDialog(r);
    if (!chosen)
        return false;
    // For type 1, "data" becomes "data.csv", while "data.old" already has a dot and is kept.
    // Looking at the file name alone keeps a dot in a folder's name from counting.
    std::string name = *chosen;
    // An open-style dialog adds no extension itself.
    if (!r.defaultExtension.empty() && GetFileNamePart(name).find('.') == std::string::npos)
        name += "." + r.defaultExtension;
    // Asked after the extension is added, so that the question concerns the file that would really
    // be overwritten.
    if (FileExists(name) &&
        platform::ShowMessage(platform::LoadString(kOverwriteQuestion), std::string(),
                              platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES)
        return false;
    path = name;
    return true;
}

// Builds the command line without starting anything. For version 5, recording and stored device 2
// it gives SNDVOL32.EXE with "/RECORD" and "/D2"; device 0 adds no "/D". From version 6 the stored
// device is ignored, and playing has no arguments.
CPexamonApp::ProgramLine CPexamonApp::LevelProgramFor(bool recording, int osMajor, int storedDevice)
{
    ProgramLine line;
    std::string folder = platform::ExecutableFolder();
    if (osMajor >= kFirstVersionWithMixer) {
        line.path = folder + "/Kestralume";
        if (recording)
            line.args = {"-r"};
        return line;
    }
    line.path = folder + "/SNDVOL32.EXE";
    line.args = {recording ? "/RECORD" : "/PLAY"};
    if (storedDevice != 0)
        line.args.push_back("/D" + std::to_string(storedDevice));
    return line;
}

void CPexamonApp::StartLevelProgram(bool recording)
{
    int major = 0, minor = 0;
    GetOSVersion(major, minor);
    // Stays 0 when nothing is stored, and on versions with the mixer, where the profile is not
    // asked.
    int device = 0;
    if (major < kFirstVersionWithMixer)
        device = platform::Profile::Instance().GetInt(kSoundCardSection, recording ? "DevIdNo2" : "DevIdNo1", 0);
    ProgramLine line = LevelProgramFor(recording, major, device);
    // A missing program shows nothing, as before.
    platform::StartProgram(line.path, line.args);
}

void CPexamonApp::OnPlayLevel(wxCommandEvent&)
{
    StartLevelProgram(false);
}

void CPexamonApp::OnRecordLevel(wxCommandEvent&)
{
    StartLevelProgram(true);
}

void CPexamonApp::OnSelectSoundCard(wxCommandEvent&)
{
    SelectSoundCard(true);
}

void CPexamonApp::OnAppAbout(wxCommandEvent&)
{
    // Start-up loads only the main window's resources, so the layouts must be there before the box
    // is built from its layout name.
    LoadDialogLayouts();
    CAboutDlg about(nullptr, "IDD_ABOUTBOX", wxString::FromUTF8("64bit版"));
    about.ShowModal();
}


// Repeats the test OnFileOpen makes for itself. Without a document the event is left untouched.
void CPexamonApp::OnUpdateFileOpen(wxUpdateUIEvent& event)
{
    if (m_pDoc)
        event.Enable(!SoundBusy(*m_pDoc));
}

void CPexamonApp::OnUpdateFileSaveAs(wxUpdateUIEvent& event)
{
    if (m_pDoc)
        event.Enable(m_pDoc->m_bLoaded && !SoundBusy(*m_pDoc));
}
