/*
 * Ties the sound engine to the document framework and keeps the recording settings between runs.
 * The constructor loads the settings from the profile, prepares the recording folder, connects the
 * engine to its link and publishes the document in CPexamonApp::m_pDoc. The destructor stops the
 * drawing threads first, then saves the settings and undoes those connections. The event table
 * routes transport and tool commands to the document, and the engine's requests to repaint go
 * through EngineLink to the view.
 */
#include "app/document/CPexamonDoc.h"

#include <filesystem>

#include "app/view/CPexamonView.h"
#include "platform/files/DocumentsFolder.h"
#include "platform/profile/Profile.h"
#include "app/CPexamonApp.h"
#include "app/CommandIds.h"
#include "shared/OSVersion.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPexamonDoc, wxDocument);

// EVT_MENU entries carry out a command, while EVT_UPDATE_UI entries let the document set the state
// of its menu item or button. A new command usually needs both.
wxBEGIN_EVENT_TABLE(CPexamonDoc, wxDocument)
    EVT_MENU(ID_RECORD, CPexamonDoc::OnRecord)
    EVT_MENU(ID_PAUSE, CPexamonDoc::OnPause)
    EVT_MENU(ID_PLAY, CPexamonDoc::OnPlay)
    EVT_MENU(ID_STOP, CPexamonDoc::OnStop)
    EVT_MENU(ID_REWIND, CPexamonDoc::OnRewind)
    EVT_MENU(ID_FORWARD, CPexamonDoc::OnForward)
    EVT_MENU(ID_SETTINGS, CPexamonDoc::OnSettings)
    EVT_MENU(ID_WAVELET_FILTER, CPexamonDoc::OnWaveletFilter)
    EVT_MENU(ID_FILE_INFO, CPexamonDoc::OnFileInfo)
    EVT_MENU(ID_MONITOR, CPexamonDoc::OnMonitor)
    EVT_MENU(ID_LOOP_PLAY, CPexamonDoc::OnLoopPlay)
    EVT_UPDATE_UI(ID_RECORD, CPexamonDoc::OnUpdateRecord)
    EVT_UPDATE_UI(ID_PAUSE, CPexamonDoc::OnUpdatePause)
    EVT_UPDATE_UI(ID_PLAY, CPexamonDoc::OnUpdatePlay)
    EVT_UPDATE_UI(ID_STOP, CPexamonDoc::OnUpdateStop)
    EVT_UPDATE_UI(ID_REWIND, CPexamonDoc::OnUpdateRewind)
    EVT_UPDATE_UI(ID_FORWARD, CPexamonDoc::OnUpdateForward)
    EVT_UPDATE_UI(ID_WAVELET_FILTER, CPexamonDoc::OnUpdateWaveletFilter)
    EVT_UPDATE_UI(ID_FILE_INFO, CPexamonDoc::OnUpdateFileInfo)
    EVT_UPDATE_UI(ID_MONITOR, CPexamonDoc::OnUpdateMonitor)
    EVT_UPDATE_UI(ID_LOOP_PLAY, CPexamonDoc::OnUpdateLoopPlay)
    EVT_UPDATE_UI(ID_AUTO_BLANK, CPexamonDoc::OnUpdateAutoBlank)
wxEND_EVENT_TABLE()

namespace {

// The constructor and the destructor must use the same section and key names, or a saved setting
// is not found again.
const char kSection[] = "Parameter";
// Systems before this major version play and record at most 44100 Hz and 16 bits.
constexpr int kWideFormatsSince = 6;
constexpr int kOldMaxSampling = 44100;
constexpr int kOldMaxBit = 16;

} // namespace

// Stands in when no frame is set, so that m_pFrame can be called without a null check after
// SetFrameHost.
FrameHost CPexamonDoc::s_NoFrame;

CPexamonDoc::CPexamonDoc()
{
    auto& profile = platform::Profile::Instance();
    m_Rec.RecParamDef = profile.GetInt(kSection, "RecParamDef", CWaveWnd::PresetUser);
    m_Rec.Sampling = profile.GetInt(kSection, "Sampling", 44100);
    m_Rec.Bit = profile.GetInt(kSection, "Bit", 16);
    m_Rec.Channel = profile.GetInt(kSection, "Channel", 2);
    m_Rec.TempFileName = profile.GetString(kSection, "TempFileName", platform::DocumentsFolder() + "/temp.wav");
    int major = 0, minor = 0;
    GetOSVersion(major, minor);
    // On such a system a stored 96000 Hz and 24 bits become 44100 Hz and 16 bits; smaller values
    // stay. The reduced values are also what the destructor saves, unless the settings change
    // meanwhile.
    if (major < kWideFormatsSince) {
        m_Rec.Sampling = std::min(m_Rec.Sampling, kOldMaxSampling);
        m_Rec.Bit = std::min(m_Rec.Bit, kOldMaxBit);
    }
    // The folder of the recording file, one level, so that the first recording finds it.
    std::error_code ec;
    // A bare file name has no parent path, and then there is no folder to create.
    std::filesystem::path folder = std::filesystem::path(m_Rec.TempFileName).parent_path();
    // The form with an error code does not throw, so a folder that exists or cannot be created
    // does not stop the document from opening.
    if (!folder.empty())
        std::filesystem::create_directory(folder, ec);
    m_Wave.SetHost(&m_EngineLink);
    CPexamonApp::m_pDoc = this;
}

CPexamonDoc::~CPexamonDoc()
{
    // The refresh thread reads this document's engine: it ends before the engine goes.
    if (CPexamonView* view = GetView())
        view->m_graph.StopDrawThread();
    // GetView finds only a view still attached to this document. The global view is checked too,
    // as its graph may still point here after it has been detached.
    if (CPexamonApp::m_pView && CPexamonApp::m_pView->m_graph.Document == this)
        CPexamonApp::m_pView->m_graph.StopDrawThread();
    auto& profile = platform::Profile::Instance();
    profile.WriteInt(kSection, "RecParamDef", m_Rec.RecParamDef);
    profile.WriteInt(kSection, "Sampling", m_Rec.Sampling);
    profile.WriteInt(kSection, "Bit", m_Rec.Bit);
    profile.WriteInt(kSection, "Channel", m_Rec.Channel);
    profile.WriteString(kSection, "TempFileName", m_Rec.TempFileName);
    // Another document may have registered itself since; its pointer must not be cleared.
    if (CPexamonApp::m_pDoc == this)
        CPexamonApp::m_pDoc = nullptr;
    // Cuts the link before the members are destroyed, so the engine cannot call a link that is
    // already gone.
    m_Wave.SetHost(nullptr);
}

void CPexamonDoc::SetFrameHost(FrameHost* frame)
{
    m_pFrame = frame ? frame : &s_NoFrame;
}

CPexamonView* CPexamonDoc::GetView() const
{
    // Gives null when the document has no view or its first view is of another class, so callers
    // test the result.
    return wxDynamicCast(GetFirstView(), CPexamonView);
}

void CPexamonDoc::EngineLink::InvalidateView()
{
    // A request that comes while no view is attached is dropped.
    if (CPexamonView* view = m_doc.GetView())
        view->Invalidate();
}
