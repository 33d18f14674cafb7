/*
 * Drives the running program with random user actions from one seeded generator and holds the
 * disk, the marker table and the shown sound against a model after each. Walk calls RunStep, which
 * draws a weighted action and gives it a Step to fill with what it may change; Check then reads
 * the disk anew and compares. The presenters set in Prepare answer questions and file choosers
 * from the same generator and reach the running Step through m_current. The first violation is
 * kept and ends the walk, unless WALK_GO_ON is set, and Report tells it with the seed and the log.
 */
#include "UserWalk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>

#include <unistd.h>
#include <wx/eventfilter.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include "CloseRequest.h"
#include "app/CommandIds.h"
#include "app/dialogs/CAsciiSaveDlg.h"
#include "app/dialogs/CAutoBlankDlg.h"
#include "app/dialogs/CDividDlg.h"
#include "app/dialogs/CTimeMarkerDlg.h"
#include "app/dialogs/CWaveletFilterDlg.h"
#include "app/document/CPexamonDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/pages/CPexmonSheet.h"
#include "app/view/CPexamonView.h"
#include "app/view/CPexamonViewCanvas.h"
#include "platform/profile/Profile.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "sound/Paths.h"
#include "support/CommandOutput.h"
#include "support/SoundClients.h"
#include "support/WaveFiles.h"
#include "support/WhenShown.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;
namespace fs = std::filesystem;

namespace walktest {

namespace {

constexpr int kRate = 44100;

CPexamonDoc* Doc()
{
    return CPexamonApp::m_pDoc;
}

CPexamonView* View()
{
    return CPexamonApp::m_pView;
}

std::string Mkf(const std::string& wave)
{
    return ChangeExtension(wave, "mkf");
}

std::string Tim(const std::string& wave)
{
    return ChangeExtension(wave, "tim");
}

// Copies only the slots in use. The count is kept within 0 and kSlots, so that a wrong one in the
// record cannot lead the loop outside the array.
Markers TableOf(const MarkerTableRecord& t)
{
    Markers m;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < std::clamp(t.Count[c], 0, MarkerTableRecord::kSlots); ++i)
            m.at[c].push_back(t.Position[c][i]);
    return m;
}

// A marker file's markers as the program reads them: the counts, then the positions (64-bit in
// ".mkf", 32-bit in ".tim"), each kept within the data.
Markers ParseMarkers(const std::vector<uint8_t>& bytes, bool old, int64_t frames)
{
    constexpr int kSlots = MarkerTableRecord::kSlots;
    Markers m;
    // Too short for the two 32-bit counts: taken as a table without markers, not as an error.
    if (bytes.size() < 8)
        return m;
    int32_t counts[2];
    std::memcpy(counts, bytes.data(), 8);
    const size_t width = old ? 4 : 8;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < std::clamp(counts[c], 0, kSlots); ++i) {
            // Each channel has room for kSlots positions in the file whatever its count, so
            // channel 2 begins at 8 + kSlots * 8 in an ".mkf" and at 8 + kSlots * 4 in a ".tim".
            const size_t at = 8 + (size_t(c) * kSlots + i) * width;
            int64_t v = 0;
            // A position beyond the end of a shortened file stays 0, so the number of markers
            // still follows the count.
            if (at + width <= bytes.size()) {
                if (old) {
                    int32_t v32;
                    std::memcpy(&v32, bytes.data() + at, 4);
                    v = v32;
                } else {
                    std::memcpy(&v, bytes.data() + at, 8);
                }
            }
            // With 44100 frames a stored 50000 becomes 44100 and a negative one 0. When the frames
            // are not known (0) only the lower bound holds.
            m.at[c].push_back(std::clamp<int64_t>(v, 0, frames > 0 ? frames : INT64_MAX));
        }
    return m;
}

// The data chunk of a WAVE file: false when the file is none.
bool DataOf(const std::string& path, uint32_t& size, uint64_t& offset)
{
    return fs::exists(path) && testsupport::DataChunk(path, size, offset);
}

// The frames of a WAVE file by its header; 0 for none.
int64_t FramesOf(const std::string& wave)
{
    uint32_t size = 0;
    uint64_t offset = 0;
    if (!DataOf(wave, size, offset))
        return 0;
    const auto bytes = testsupport::ReadBytes(wave);
    // The chunks begin behind the 12 bytes of "RIFF", size and "WAVE". The format is looked for
    // only ahead of the data, and 24 bytes must be left: the chunk's 8-byte head and the 16 bytes
    // of the plain format.
    for (size_t at = 12; at + 24 <= bytes.size() && at < offset; ) {
        uint32_t length;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            // The block align, low byte first: the bytes of one frame over all channels. A 16-bit
            // stereo file has 4, so 88200 data bytes are 22050 frames; an align of 0 gives 0
            // frames instead of a division by zero.
            const int align = bytes[at + 20] | (bytes[at + 21] << 8);
            return align > 0 ? size / align : 0;
        }
        // A chunk of odd length is followed by a fill byte that its length does not count: one of
        // 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return 0;
}

// Without dither (-D), so that the same arguments give the same samples in each run. The arguments
// pass through the shell, so the paths in them must hold no blanks.
int Sox(const std::string& args)
{
    return std::system(("sox -D -q " + args + " 2>/dev/null").c_str());
}

// Counts what the canvas receives of the mouse and the keys.
struct CanvasEvents {
    explicit CanvasEvents(wxWindow* w) : window(w)
    {
        for (auto type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
            window->Bind(type, &CanvasEvents::OnMouse, this);
        window->Bind(wxEVT_KEY_DOWN, &CanvasEvents::OnKey, this);
        window->Bind(wxEVT_KEY_UP, &CanvasEvents::OnKey, this);
    }
    // The canvas outlives this counter, which stands on a step's stack; a handler left bound would
    // be called on an object that is gone.
    ~CanvasEvents()
    {
        for (auto type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
            window->Unbind(type, &CanvasEvents::OnMouse, this);
        window->Unbind(wxEVT_KEY_DOWN, &CanvasEvents::OnKey, this);
        window->Unbind(wxEVT_KEY_UP, &CanvasEvents::OnKey, this);
    }
    void OnMouse(wxMouseEvent& e)
    {
        ++mouse;
        // A handler bound later is asked first, so without Skip the canvas's own handlers would
        // not get the event.
        e.Skip();
    }
    void OnKey(wxKeyEvent& e)
    {
        ++keys;
        e.Skip();
    }
    wxWindow* window;
    int mouse = 0, keys = 0;
};

// Sees the commands that menus and tool bars send.
struct SentCommands : wxEventFilter {
    SentCommands() { wxEvtHandler::AddFilter(this); }
    ~SentCommands() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& e) override
    {
        // The filter sees an event before its handlers do, and Event_Skip lets it go on to them.
        // Any menu or tool command counts, whatever its id, so one counter should span one choice
        // only.
        if (e.GetEventType() == wxEVT_MENU)
            ++sent;
        return Event_Skip;
    }
    int sent = 0;
};

// Calls the dialog's handlers directly, without pointer or event queue: when Press returns, the
// handler has run.
void Press(wxDialog& d, int id)
{
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(&d);
    d.ProcessWindowEvent(e);
}

// A dialog answered with the button; one that stays (it asked, and was told no) is cancelled.
void Answer(wxDialog& d, int id)
{
    Press(d, id);
    if (d.IsModal() && id != wxID_CANCEL)
        Press(d, wxID_CANCEL);
}

} // namespace

// The table that Prepare writes reads "Ch1[10000 30000 50000] Ch2[13000 33000 53000]"; an empty
// channel shows as "Ch1[]".
std::string Markers::Text() const
{
    std::ostringstream o;
    for (int c = 0; c < 2; ++c) {
        o << (c ? " Ch2[" : "Ch1[");
        for (size_t i = 0; i < at[c].size(); ++i)
            o << (i ? " " : "") << at[c][i];
        o << "]";
    }
    return o.str();
}

// One step as it goes: what it may change beside the rules every step keeps.
struct UserWalk::Step {
    // Not for the log alone: Check also asks whether it is "record".
    std::string name;
    std::set<std::string> mayChange;          // whole paths
    std::vector<std::string> mayCreateUnder;  // path prefixes (the pieces of a split)
    std::vector<std::string> saveTargets;     // the names the save choosers were given
    std::vector<std::string> opened;          // and the open choosers
    bool settings = false;                    // the settings file may change
    bool tableChanges = false;                // the table may change, and the file shown then holds it
    bool tableFromProgram = false;            // the table is the program's after this step (no rule)
    // From here down the fields are filled by RunStep before the action runs, since the action may
    // change the file, the table and what sounds.
    Markers tableBefore;
    std::string pathBefore;
    bool runningBefore = false;
    // A recording was already under way when the step began, so the file shown then may still be
    // written to even if the settings name another by now.
    bool recordingRuns = false;
    std::string recordingBefore;
};

// The program is already running when the constructor returns, as Prepare ends with Start. The
// seed goes into m_rng, from which the whole walk draws.
UserWalk::UserWalk(uint64_t seed, apptest::Session& session)
    : m_seed(seed), m_session(session), m_rng(seed), m_disk(session.Dir().Path(), {"pulse"}),
      m_docs(session.Dir().File("Documents"))
{
    Prepare();
}

UserWalk::~UserWalk()
{
    // The presenters and the sheet runner hold a pointer to this walk, so they are taken away
    // before the program is stopped and the walk goes.
    platform::SetMessagePresenter(nullptr);
    platform::SetFileDialogPresenter(nullptr);
    if (Doc())
        Doc()->m_SheetRunner = nullptr;
    // Whatever is left unsaved is given up at the end.
    platform::SetMessagePresenter([](const platform::MessageRequest& r) {
        // The low four bits of the style name the set of buttons.
        return (r.style & 0x0F) == platform::MB_YESNO ? static_cast<int>(platform::IDNO) : static_cast<int>(platform::IDOK);
    });
    m_session.Stop();
    platform::SetMessagePresenter(nullptr);
}

// Gives 0 to n - 1; n must be at least 1. Since all draws come from the one generator, a draw
// added or left out anywhere changes the rest of the walk for a given seed.
int UserWalk::Random(int n)
{
    return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(m_rng));
}

// The names must not be empty, as Random needs something to draw from.
std::string UserWalk::Pick(const std::vector<std::string>& names)
{
    return names[Random(static_cast<int>(names.size()))];
}

// Adds to the entry of the running step. Each piece begins with "; ", which RunStep relies on when
// it cuts the first two characters off. Before the first step there is no entry, and the text is
// dropped.
void UserWalk::Log(const std::string& text)
{
    if (!m_log.empty())
        m_log.back() += "; " + text;
}

// Start comes last: the program opens take.wav as it comes up, so the files, the settings and the
// presenters that answer its questions must be there already.
void UserWalk::Prepare()
{
    // The user's folder: a stereo take with three markers a channel, a mono file, a file that is
    // no WAVE, a folder that refuses new files and a name that is a file, not a folder.
    const std::string take = m_docs + "/take.wav", mono = m_docs + "/mono.wav";
    const std::string l = m_session.Dir().File("l.wav"), r = m_session.Dir().File("r.wav");
    Sox("-n -r 44100 -c 1 -b 16 " + l + " synth 0.5 sine 2000 vol 0.5");
    Sox("-n -r 44100 -c 1 -b 16 " + r + " synth 0.5 sine 1000 vol 0.5");
    // -M lays the two mono files side by side as the two channels, l.wav as the first.
    Sox("-M " + l + " " + r + " " + m_session.Dir().File("lr.wav"));
    Sox("-n -r 44100 -c 2 -b 16 " + m_session.Dir().File("q.wav") + " trim 0 0.5");
    // Several inputs are joined end to end: half a second of sound, half of silence, half of
    // sound, which makes 3 * 22050 = 66150 frames.
    Sox(m_session.Dir().File("lr.wav") + " " + m_session.Dir().File("q.wav") + " " + m_session.Dir().File("lr.wav") + " " + take);
    for (const char* f : {"l.wav", "r.wav", "lr.wav", "q.wav"})
        fs::remove(m_session.Dir().File(f));
    MarkerTableRecord t{};
    for (int c = 0; c < 2; ++c) {
        t.Count[c] = 3;
        for (int i = 0; i < 3; ++i) {
            // Channel 1 gets 10000, 30000 and 50000, channel 2 gets 13000, 33000 and 53000, all of
            // them within the 66150 frames of the take.
            t.Position[c][i] = 10000 + i * 20000 + c * 3000;
            t.InUse[c][i] = 1;
        }
    }
    std::ofstream(Mkf(take), std::ios::binary).write(reinterpret_cast<const char*>(&t), sizeof t);
    Sox("-n -r 22050 -c 1 -b 8 " + mono + " synth 1 sine 3000 vol 0.5");
    std::ofstream(m_docs + "/bad.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunk and nothing more";
    fs::create_directories(m_session.Dir().File("locked"));
    // Reading and entering stay allowed, so that the disk model can still list the folder while an
    // ordinary user can create nothing in it.
    fs::permissions(m_session.Dir().File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    std::ofstream(m_session.Dir().File("notafolder")) << "a file\n";

    auto& p = apptest::LiveSoundSettings(m_docs + "/rec.wav");
    p.WriteInt("Parameter", "RecParamDef", CWaveWnd::PresetCd);

    platform::SetMessagePresenter([this](const platform::MessageRequest& r) {
        int answer = platform::IDOK;
        const unsigned buttons = r.style & 0x0F;
        if (buttons == platform::MB_YESNO || buttons == platform::MB_YESNOCANCEL) {
            // IDCANCEL is drawn for a plain Yes/No box as well and stands in the log as "closed".
            const int answers[] = {platform::IDYES, platform::IDNO, platform::IDCANCEL};
            answer = answers[Random(3)];
        } else if (buttons == platform::MB_OKCANCEL) {
            answer = Random(2) ? platform::IDOK : platform::IDCANCEL;
        }
        // Kept on one line, as the report gives each step one line.
        std::string text = r.text;
        std::replace(text.begin(), text.end(), '\n', ' ');
        Log("told \"" + text + "\" -> " +
            (answer == platform::IDYES ? "Yes" : answer == platform::IDNO ? "No" : answer == platform::IDOK ? "OK" : "closed"));
        return answer;
    });
    platform::SetFileDialogPresenter([this](const platform::FileDialogRequest& r) -> std::optional<std::string> {
        std::vector<std::string> names;
        if (r.open) {
            for (const auto& e : fs::directory_iterator(m_docs))
                if (e.path().extension() == ".wav")
                    names.push_back(e.path().string());
            // A folder is listed in no fixed order; sorted, the same draw gives the same name when
            // a seed is walked again.
            std::sort(names.begin(), names.end());
        } else {
            names = SavePool();
        }
        // One chooser in eight is cancelled. The test for an empty list comes first because Pick
        // needs a name.
        if (names.empty() || Random(8) == 0) {
            Log("chooser cancelled");
            return std::nullopt;
        }
        const std::string chosen = Pick(names);
        Log(std::string(r.open ? "opens " : "saves as ") + chosen);
        // While the program first starts, no step runs and m_current is null. Within a step the
        // name goes to the list by which Check knows what may be written.
        if (m_current)
            (r.open ? m_current->opened : m_current->saveTargets).push_back(chosen);
        return chosen;
    });
    Start(take);
}

// Brings together names that exist and names that don't, marker-file extensions, blanks and other
// scripts, and places where no file can be made. With a document the current file and the
// recording file join them, so that a save onto itself comes up too; a name that stands twice is
// only likelier to be drawn.
std::vector<std::string> UserWalk::SavePool() const
{
    std::vector<std::string> pool = {m_docs + "/take.wav",     m_docs + "/mono.wav",
                                     m_docs + "/take.tim",     m_docs + "/out.mkf",
                                     m_docs + "/new take.wav", m_docs + "/録音 テスト.wav",
                                     m_docs + "/y.wav",        m_session.Dir().File("locked/x.wav"),
                                     m_session.Dir().File("notafolder/x.wav")};
    if (Doc()) {
        pool.push_back(CurrentPath());
        pool.push_back(RecordingFile());
    }
    return pool;
}

void UserWalk::Start(const std::string& file)
{
    m_session.Start(file);
    // A new program has a new tool bar, so LoopFromTheToolBar must find its button again.
    m_toolX = m_toolY = -1;
    if (!Doc())
        return;
    // The settings sheet as the user fills it: another preset or another recording file.
    Doc()->m_SheetRunner = [this](CPexmonSheet& sheet) {
        // The runner is called in place of showing the sheet: it changes one field and answers OK.
        // It hangs on the document, so it has to be set again after each start.
        const int presets[] = {CWaveWnd::PresetTelephone, CWaveWnd::PresetCd};
        // take.wav is among them, so a recording may be sent to a file that the user already
        // keeps.
        const std::string files[] = {m_docs + "/rec.wav", m_docs + "/録音 2.wav", m_docs + "/take.wav"};
        if (Random(2)) {
            sheet.m_RecPage.m_Preset = presets[Random(2)];
            Log("preset " + std::to_string(sheet.m_RecPage.m_Preset));
        } else {
            sheet.m_RecPage.m_RecordingFile = files[Random(3)];
            Log("recording file " + sheet.m_RecPage.m_RecordingFile);
        }
        return static_cast<int>(wxID_OK);
    };
    Pump(50);
}

// The pointer over the picture, with the main window in front: the keys typed then reach it.
void UserWalk::PointAtCanvas()
{
    wxWindow* canvas = View()->GetCanvas();
    const wxRect r = canvas->GetScreenRect();
    if (r.Contains(wxGetMousePosition()))
        return;
    App().MainFrame()->Raise();
    // The pointer moves by way of the display server, so the walk waits until it has arrived. If
    // it has not after three seconds the step goes on, and the missing key is noticed by the
    // caller.
    m_x.MoveTo(r.x + r.width / 2, r.y + r.height / 2);
    PumpUntil([&] { return r.Contains(wxGetMousePosition()); }, 3000);
}

// True from the pressed play button on. Check leaves out the comparison of the shown table and of
// the data length as long as it holds. There must be a document.
bool UserWalk::Running() const
{
    const CWaveWnd& w = Doc()->m_Wave;
    return w.m_Monitoring || w.m_Recording || w.m_PlayPressed || w.m_Looping;
}

bool UserWalk::Loaded() const
{
    return Doc() && Doc()->m_bLoaded;
}

std::string UserWalk::CurrentPath() const
{
    return Doc() ? Doc()->m_CurrentPath : std::string();
}

std::string UserWalk::RecordingFile() const
{
    return Doc() ? Doc()->m_Rec.TempFileName : std::string();
}

Markers UserWalk::Shown() const
{
    // The table is copied under the drawing lock, so that the caller compares a whole table and
    // holds no lock while doing so.
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    return TableOf(View()->m_graph.MarkerTable);
}

// The ".mkf" wins when both marker files are there, and with neither the table is empty. The
// marker bytes come from the disk model's last reading, while the frames are read from the WAVE
// file as it is now; for a step's result it must therefore be called after m_disk.Step.
Markers UserWalk::Stored(const std::string& wave) const
{
    const int64_t frames = FramesOf(wave);
    if (const auto* b = m_disk.Find(Mkf(wave)))
        return ParseMarkers(*b, false, frames);
    if (const auto* b = m_disk.Find(Tim(wave)))
        return ParseMarkers(*b, true, frames);
    return Markers{};
}

// The menu as ChooseFromMenu chooses from it (Alt and the menu's letter, then the item's; a
// greyed item is left with Escape), each key sent once the menu has answered the one before.
bool UserWalk::Menu(char menu, char item, int id)
{
    CMainFrame* frame = App().MainFrame();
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
    SentCommands commands;
    int sentOfItem = 0;
    const wxRect r = frame->GetScreenRect();
    if (!r.Contains(wxGetMousePosition())) {
        m_x.MoveTo(r.x + r.width / 2, r.y + r.height / 2);
        PumpUntil([&] { return r.Contains(wxGetMousePosition()); }, 3000);
    }
    m_x.Type(std::string(1, menu), "Alt_L");
    if (!PumpUntil([&] { return opened > 0; }, 10000))
        Violation(std::string("the menu ") + menu + " did not open");
    // Asked only now that the menu is open, since the framework brings the items' state up to date
    // as a menu opens.
    const bool enabled = frame->GetMenuBar()->IsEnabled(id);
    m_x.Type(enabled ? std::string(1, item) : "Escape");
    // A live item is done when the menu has closed and a command has gone out, whichever comes
    // first; a greyed one when Escape has closed the menu.
    if (!PumpUntil([&] { return closed > 0 && (!enabled || commands.sent > 0); }, 10000))
        Violation(std::string("the item ") + item + " of the menu " + menu + (enabled ? " sent no command" : " stayed open"));
    sentOfItem = commands.sent;

    // The chosen item may have ended the program. The frame is then gone together with its
    // handlers and must not be touched.
    if (App().MainFrame() == frame) {
        frame->Unbind(wxEVT_MENU_OPEN, onOpen);
        frame->Unbind(wxEVT_MENU_CLOSE, onClose);
    }
    if (!enabled)
        Log("greyed");
    // False for a greyed item and for one that sent nothing, so that callers don't wait for a
    // result that cannot come.
    return enabled && sentOfItem > 0;
}

bool UserWalk::Walk(int64_t steps)
{
    // The model starts from what disk and program hold before the first step. Without a loaded
    // file the table counts as unknown, and Check takes it over once there is one.
    m_disk.Take();
    m_table = Shown();
    m_tableKnown = Loaded();
    // WALK_GO_ON: every violation is told where it happens, and the walk goes on from what the
    // program and the disk then hold (to see more than the first fault of a seed).
    const bool goOn = std::getenv("WALK_GO_ON") != nullptr;
    int violations = 0;
    for (int64_t i = 0; i < steps && m_violation.empty(); ++i) {
        RunStep();
        if (!goOn || m_violation.empty() || !App().MainFrame())
            continue;
        ++violations;
        std::printf("violation at step %lld: %s\n  in: %s\n", static_cast<long long>(m_step), m_violation.c_str(),
                    m_log.back().c_str());
        std::fflush(stdout);
        // Violation keeps only the first text, so it is emptied for the next one. Disk and table
        // are then taken anew; otherwise the same difference would be told again in the steps that
        // follow.
        m_violation.clear();
        m_disk.Take();
        m_table = Shown();
        m_tableKnown = Loaded();
    }
    // The loop may end with the text emptied although violations were told; the count makes the
    // walk fail all the same. A violation that ended the loop, such as the end of the program,
    // stays as it is.
    if (violations && m_violation.empty())
        m_violation = std::to_string(violations) + " violations, each told where it happened";
    return m_violation.empty();
}

// The first one wins, as what is found after it in the same step may merely follow from it.
void UserWalk::Violation(const std::string& what)
{
    if (m_violation.empty())
        m_violation = what;
}

std::string UserWalk::Report() const
{
    std::ostringstream o;
    o << "seed " << m_seed << ", step " << m_step << ": " << m_violation << "\n";
    // Only the last 400 steps are listed: after 1000 steps the first 600 are left out and the list
    // begins at 601. The numbers are step numbers because RunStep adds one entry for each step it
    // counts.
    const size_t first = m_log.size() > 400 ? m_log.size() - 400 : 0;
    if (first)
        o << "(the first " << first << " steps left out)\n";
    for (size_t i = first; i < m_log.size(); ++i)
        o << "  " << (i + 1) << ". " << m_log[i] << "\n";
    o << "again: scripts/walk.sh " << m_step << " " << m_seed << "\n";
    return o.str();
}

void UserWalk::RunStep()
{
    if (!App().MainFrame()) {
        Violation("the program has ended");
        return;
    }
    Step s;
    s.pathBefore = CurrentPath();
    s.runningBefore = Running();
    s.recordingRuns = Doc()->m_Wave.m_Recording != 0;
    s.recordingBefore = RecordingFile();
    s.tableBefore = m_table;
    // Points to a local, for the presenters to write into; it is set back to null before the
    // function ends.
    m_current = &s;
    ++m_step;
    struct Choice {
        int weight;
        std::function<void(Step&)> run;
    };
    const Choice choices[] = {
        {8, [this](Step& s) { Open(s); }},
        {8, [this](Step& s) { SaveAs(s); }},
        {2, [this](Step& s) { SoundCommand(s, 'r', ID_RECORD); }},
        {2, [this](Step& s) { SoundCommand(s, 'm', ID_MONITOR); }},
        {3, [this](Step& s) { SoundCommand(s, 'p', ID_PLAY); }},
        {2, [this](Step& s) { LoopFromTheToolBar(s); }},
        {2, [this](Step& s) { SoundCommand(s, 'u', ID_PAUSE); }},
        {6, [this](Step& s) { SoundCommand(s, 's', ID_STOP); }},
        {8, [this](Step& s) { ZoomOrWind(s); }},
        {6, [this](Step& s) { Display(s); }},
        {3, [this](Step& s) { Channel(s); }},
        {14, [this](Step& s) { MouseMarker(s); }},
        {5, [this](Step& s) { DialogDelete(s); }},
        {2, [this](Step& s) { Blanks(s); }},
        {2, [this](Step& s) { Split(s); }},
        {4, [this](Step& s) { RangeCopy(s); }},
        {1, [this](Step& s) { Filter(s); }},
        {2, [this](Step& s) { Export(s); }},
        {2, [this](Step& s) { Settings(s); }},
        {1, [this](Step& s) { QuitAndStartAgain(s); }},
    };
    int total = 0;
    for (const auto& c : choices)
        total += c.weight;
    int r = Random(total);
    size_t k = 0;
    // A draw of 17 loses 8 for open and 8 for save as, and the 1 left is below the 2 of record, so
    // a recording is chosen. As r is below the sum of the weights, k cannot run past the table.
    while (r >= choices[k].weight)
        r -= choices[k++].weight;
    // The entry must be there before the action runs, because Log adds to the last one.
    m_log.push_back("");
    const auto began = std::chrono::steady_clock::now();
    choices[k].run(s);
    if (m_log.back().empty())
        m_log.back() = s.name;
    else
        m_log.back() = s.name + ": " + m_log.back().substr(2);
    const auto checked = std::chrono::steady_clock::now();
    // Check uses the document and the view, which are there only while the program runs.
    if (App().MainFrame())
        Check(s);
    else
        Violation("the program ended in the step");
    if (std::getenv("WALK_VERBOSE"))
        std::printf("%lld. %s (%.0f ms, %.0f ms of them the checks)\n", static_cast<long long>(m_step), m_log.back().c_str(),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count(),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - checked).count());
    m_current = nullptr;
}

// What every step keeps, then what this step was allowed to change.
void UserWalk::Check(Step& s)
{
    // A paint of the picture as it now stands: the shown range is the picture's.
    PumpUntil([] { return !wxTheApp->Pending(); }, 1000);
    View()->GetCanvas()->Refresh();
    View()->GetCanvas()->Update();
    Pump(5);

    // The order of what follows matters: m_disk.Step takes the new reading that the later tests
    // look into, and the saves are tested before m_table is brought up to date. A violation
    // returns at once, since the later tests build on the earlier ones.
    const std::string path = CurrentPath(), rec = RecordingFile();
    const bool running = Running();
    std::set<std::string> allowed = s.mayChange;
    // The recording file is the engine's while it records, and a record command's to start anew.
    if (s.runningBefore || running || s.name == "record") {
        for (const std::string& f : {s.recordingBefore, rec})
            allowed.insert({f, Mkf(f), Tim(f)});
    }
    // The file a recording goes to is the one it began with, whatever the settings say since.
    if (s.recordingRuns || Doc()->m_Wave.m_Recording) {
        for (const std::string& f : {s.pathBefore, path})
            allowed.insert({f, Mkf(f), Tim(f)});
    }
    // A save writes the sound and its marker file, and a recording moved there leaves its place.
    for (const std::string& t : s.saveTargets) {
        allowed.insert({t, Mkf(t), Tim(t)});
        for (const std::string& f : {s.recordingBefore, rec})
            if (s.pathBefore == f)
                allowed.insert({f, Mkf(f), Tim(f)});
        s.settings = true;
    }
    // The table is written beside the file it belongs to.
    for (const std::string& f : {s.pathBefore, path})
        allowed.insert({Mkf(f), Tim(f)});
    const std::string settingsFile = m_session.ProfileFile();
    const auto wrong = m_disk.Step([&](const std::string& p) {
        // The settings file is judged by this flag alone, even if a path in the allowed set should
        // name it.
        if (p == settingsFile)
            return s.settings;
        if (allowed.count(p))
            return true;
        for (const std::string& prefix : s.mayCreateUnder)
            if (p.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    });
    if (!wrong.empty()) {
        std::string text = "on the disk:";
        for (const auto& w : wrong)
            text += " " + w + ";";
        Violation(text);
        return;
    }

    // A save that took the new name holds the sound it came from, and the table beside it.
    for (const std::string& t : s.saveTargets) {
        // A save that was refused or failed leaves the current path as it was, and one onto the
        // file's own name has no separate source to compare with.
        if (t != path || path == s.pathBefore)
            continue;
        uint32_t size = 0;
        uint64_t offset = 0;
        if (!DataOf(t, size, offset)) {
            Violation("saved as " + t + ", which is no WAVE file now (" + (fs::exists(t) ? "there" : "gone") + ")");
            return;
        }
        // The recording file is left out, as its bytes may still change within the step while the
        // engine writes.
        if (s.pathBefore != s.recordingBefore) {
            // The source as it was before the step, the copy as it is after it.
            const auto* was = m_disk.Before(s.pathBefore);
            const auto* is = m_disk.Find(t);
            if (was && is && *was != *is) {
                Violation("saved as " + t + ", which differs from " + s.pathBefore);
                return;
            }
        }
        // m_table is still the table from before the step here, which is the one that has to go
        // along with the sound.
        if (Stored(t) != m_table) {
            Violation("saved as " + t + " with " + Stored(t).Text() + " beside it, the table " + m_table.Text());
            return;
        }
    }
    // The table the program holds.
    const Markers shown = Shown();
    const bool sameFile = path == s.pathBefore;
    // The first branch that fits decides where the model gets its table. A branch that takes over
    // the shown table makes the comparison below pass by itself, so those are kept to steps that
    // announce a change and to a table not known yet.
    if (!Loaded()) {
        m_tableKnown = false;
    } else if ((s.tableFromProgram || !m_tableKnown) && !running) {
        m_table = shown;
        m_tableKnown = true;
    } else if (s.tableFromProgram) {
        // While sound runs the table is not shown; what the job found is what it stored.
        const auto& changed = m_disk.Changed();
        if (std::find(changed.begin(), changed.end(), Mkf(path)) != changed.end())
            m_table = Stored(path);
    } else if (s.name == "record" && Doc()->m_Wave.m_Recording && !s.runningBefore) {
        // A new recording has no markers.
        m_table = Markers{};
    } else if (!sameFile && std::find(s.saveTargets.begin(), s.saveTargets.end(), path) != s.saveTargets.end()) {
        // Saved under a new name: the table went with the sound.
    } else if (!sameFile) {
        // Another file: its markers are those stored beside it.
        m_table = Stored(path);
    } else if (s.tableChanges && !running) {
        // For edits whose result the walk cannot foresee, such as a marker set by mouse.
        // DialogDelete does not ask for this: it changes m_table itself, and the program has to
        // arrive at the same.
        m_table = shown;
    }
    if (Loaded() && !running) {
        // A marker may stand at the very end, at == frames, the upper bound ParseMarkers keeps to
        // as well. With 0 frames only a negative position is told.
        const int64_t frames = FramesOf(path);
        for (int c = 0; c < 2; ++c)
            for (int64_t at : shown.at[c])
                if (at < 0 || (frames > 0 && at > frames)) {
                    Violation("a marker at " + std::to_string(at) + " lies past the " + std::to_string(frames) + " frames of " + path);
                    return;
                }
    }
    if (Loaded() && !running && shown != m_table) {
        Violation("the table holds " + shown.Text() + ", the model " + m_table.Text() + " (file " + path + ")");
        return;
    }
    // A marker file written in the step holds the table it was written from.
    for (const std::string& p : m_disk.Changed()) {
        // Only the ".mkf" of the file before and after the step is looked at; one that was removed
        // has no bytes to read.
        const bool mkf = p == Mkf(path) || p == Mkf(s.pathBefore);
        const auto* bytes = m_disk.Find(p);
        if (!mkf || !bytes)
            continue;
        // As the program reads it back: kept within the sound beside it.
        const Markers stored = ParseMarkers(*bytes, false, FramesOf(p == Mkf(path) ? path : s.pathBefore));
        // Either table will do: a file written before the edit or the change of file holds the old
        // one, a file written after it the new one.
        if (stored != s.tableBefore && stored != m_table) {
            Violation(p + " was written with " + stored.Text() + ", the table was " + s.tableBefore.Text() + " then " +
                      m_table.Text());
            return;
        }
    }
    // The loop above lets the old table pass too. Once an edit has changed the table, the file
    // must hold the new one by the end of the step.
    if (s.tableChanges && shown != s.tableBefore && Loaded() && !running && Stored(path) != m_table) {
        Violation("after a marker edit the marker file of " + path + " holds " + Stored(path).Text() + ", the table " +
                  m_table.Text());
        return;
    }
    // What is shown is in the file: the data the program reads, and the range it copies and loops.
    if (Loaded() && !running) {
        uint32_t size = 0;
        uint64_t offset = 0;
        if (!DataOf(path, size, offset)) {
            Violation("the file shown, " + path + ", is no WAVE file");
            return;
        }
        const CWaveWnd& w = Doc()->m_Wave;
        // Both count bytes, not frames: the size in the header and the length the program works
        // with must be the same.
        if (static_cast<int64_t>(size) != w.m_DataLength) {
            Violation("the file shown holds " + std::to_string(size) + " data bytes, the program reads " +
                      std::to_string(w.m_DataLength.load()));
            return;
        }
        // Once sound stops, the picture it leaves is sound of the file (a wind or a zoom may
        // later take the picture past its end).
        const bool stopped = s.runningBefore;
        if (stopped && w.m_DataLength > 0 && (w.ShownStart() >= w.m_DataLength || w.m_ShownRange <= 0)) {
            Violation("the shown range starts at " + std::to_string(w.ShownStart()) + " for " +
                      std::to_string(w.m_ShownRange.load()) + " bytes, past the data of " + std::to_string(w.m_DataLength.load()));
            return;
        }
    }
}

void UserWalk::Open(Step& s)
{
    s.name = "open";
    s.settings = true;
    // The chooser is answered by the presenter from Prepare, which notes the name in s.opened; a
    // cancelled one leaves the list empty.
    Menu('f', 'o', ID_FILE_OPEN);
}

void UserWalk::SaveAs(Step& s)
{
    s.name = "save as";
    // The presenter adds the chosen name to s.saveTargets, and Check derives from it which files
    // may change and what the new file must hold.
    Menu('f', 'a', ID_FILE_SAVE_AS);
}

void UserWalk::SoundCommand(Step& s, char item, int id)
{
    static const std::map<int, std::string> names = {
        {ID_RECORD, "record"}, {ID_MONITOR, "monitor"}, {ID_PLAY, "play"}, {ID_PAUSE, "pause"}, {ID_STOP, "stop"}};
    // Throws for an id that is not in the table, so a further command needs its name here.
    s.name = names.at(id);
    s.settings = id == ID_RECORD || id == ID_STOP;
    if (!Menu('s', item, id))
        return;
    // A start is not waited for, as the user goes on while the sound begins; only a recording
    // has begun to hold sound first, so that its stop has a picture to keep.
    const CWaveWnd& w = Doc()->m_Wave;
    // Neither wait is a test: after five seconds the step goes on, and a sound that has not
    // stopped by then is checked as still running.
    if (id == ID_RECORD && w.m_Recording)
        PumpUntil([&] { return w.m_RecordedBytes > 0; }, 5000);
    else if (id == ID_STOP)
        PumpUntil([&] { return !Running(); }, 5000);
}

void UserWalk::LoopFromTheToolBar(Step& s)
{
    s.name = "loop (tool bar)";
    wxToolBar* bar = App().MainFrame()->m_wndToolBar;
    if (!bar)
        return;
    // Brings the buttons' state up to date first; otherwise the answer below could be the one from
    // before the last step.
    App().MainFrame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    if (!bar->GetToolEnabled(ID_LOOP_PLAY)) {
        Log("greyed");
        return;
    }
    // The bar tells where its button is only when the pointer enters an enabled one.
    if (m_toolX < 0) {
        // Found once for each start of the program and kept, as the search is only possible while
        // the button is enabled.
        const auto p = apptest::ToolCentre(bar, ID_LOOP_PLAY);
        m_toolX = p.x;
        m_toolY = p.y;
    }
    SentCommands commands;
    m_x.MoveTo(m_toolX, m_toolY);
    m_x.ButtonDown(1);
    m_x.ButtonUp(1);
    if (!PumpUntil([&] { return commands.sent > 0; }, 3000))
        Violation("the loop button sent no command");
}

void UserWalk::ZoomOrWind(Step& s)
{
    const char* keys[] = {"Up", "Down", "Left", "Right"};
    const char* names[] = {"zoom in", "zoom out", "back", "forward"};
    const int k = Random(4);
    const bool ctrl = Random(2);
    s.name = std::string(ctrl ? "Ctrl+" : "") + names[k];
    wxWindow* canvas = View()->GetCanvas();
    // The arrows go to the window that has the focus, which an earlier step may have left
    // elsewhere.
    canvas->SetFocus();
    PointAtCanvas();
    struct Keys : wxEventFilter {
        Keys() { wxEvtHandler::AddFilter(this); }
        ~Keys() override { wxEvtHandler::RemoveFilter(this); }
        int FilterEvent(wxEvent& e) override
        {
            if (e.GetEventType() == wxEVT_KEY_DOWN || e.GetEventType() == wxEVT_KEY_UP) {
                const int code = static_cast<wxKeyEvent&>(e).GetKeyCode();
                // Only arrows count: Control, which goes down before them, would otherwise end the
                // wait for the arrow too early.
                if (code == WXK_UP || code == WXK_DOWN || code == WXK_LEFT || code == WXK_RIGHT)
                    ++seen;
            }
            return Event_Skip;
        }
        int seen = 0;
    } seen;
    // Control goes down before the arrow and comes up after it, so that the arrow's press and
    // release both carry it.
    if (ctrl)
        m_x.KeyDown("Control_L");
    m_x.KeyDown(keys[k]);
    if (!PumpUntil([&] { return seen.seen > 0; }, 3000))
        Violation("the key reached no window");
    // Released even after a violation: under WALK_GO_ON a key left down would act on the steps
    // that follow.
    m_x.KeyUp(keys[k]);
    if (ctrl)
        m_x.KeyUp("Control_L");
    PumpUntil([&] { return seen.seen > 1; }, 3000);
}

void UserWalk::Display(Step& s)
{
    const char items[] = {'f', '3', 'm', 'w', 'l'};
    // In the order of items: the letter is what gets typed, the id is how Menu learns whether the
    // item is greyed.
    const int ids[] = {ID_FFT_DISPLAY, ID_3D_DISPLAY, ID_CHART_DISPLAY, ID_WAVE_DISPLAY, ID_WAVELET_DISPLAY};
    const int k = Random(5);
    s.name = std::string("display ") + items[k];
    Menu('v', items[k], ids[k]);
}

void UserWalk::Channel(Step& s)
{
    const int k = Random(2);
    s.name = k ? "channel 2" : "channel 1";
    Menu('v', k ? '2' : '1', k ? ID_CHANNEL2 : ID_CHANNEL1);
}

void UserWalk::MouseMarker(Step& s)
{
    const int kind = Random(3);
    s.name = kind == 0 ? "mouse adds a marker" : kind == 1 ? "mouse moves a marker" : "mouse deletes a marker";
    CPexamonView& view = *View();
    if (!Loaded() || Running() || (view.DisplayMode != 0 && view.DisplayMode != 2 && view.DisplayMode != 4)) {
        // The user goes to the waveform first.
        s.name += " (to the waveform)";
        // tableChanges is still false here, so Check accepts no change of the markers from this
        // step.
        if (!Running())
            Menu('v', 'w', ID_WAVE_DISPLAY);
        return;
    }
    s.tableChanges = true;
    wxWindow* canvas = view.GetCanvas();
    const wxSize size = canvas->GetClientSize();
    int x = -1, y = -1, channel = 0;
    {
        // Markers and panes are read under one lock, so that they belong to the same picture. The
        // block ends before the pointer moves: the events that follow are handled without the lock
        // being held here.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        CDraw3DWave& g = view.m_graph;
        const Markers t = TableOf(g.MarkerTable);
        if (kind == 0) {
            // Points are drawn until one lies in a pane, at most 100 of them; after that x stays
            // -1 and the step does nothing.
            for (int tries = 0; tries < 100 && x < 0; ++tries) {
                const int tx = Random(std::max(size.x, 1)), ty = Random(std::max(size.y, 1));
                if (g.HitTestPane(tx, ty, channel)) {
                    x = tx;
                    y = ty;
                }
            }
        } else {
            const int c = Random(2);
            if (!t.at[c].empty()) {
                const int64_t at = t.at[c][Random(static_cast<int>(t.at[c].size()))];
                const int tx = g.SampleToX(at, c, 0);
                // Goes down the marker's column in steps of 4 pixels until it meets the pane of
                // the marker's own channel, since the same x may belong to the other channel's
                // pane as well. A negative tx ends the search at once.
                for (int ty = 0; ty < size.y && x < 0 && tx >= 0; ty += 4) {
                    int hit = 0;
                    if (g.HitTestPane(tx, ty, hit) && hit == c) {
                        x = tx;
                        y = ty;
                        channel = c;
                    }
                }
            }
        }
    }
    if (x < 0) {
        Log("nothing to point at");
        return;
    }
    Log("channel " + std::to_string(channel + 1) + " at x " + std::to_string(x));
    PointAtCanvas();
    CanvasEvents seen(canvas);
    const wxPoint p = canvas->ClientToScreen(wxPoint(x, y));
    // Waits until the canvas has received one more mouse event. Press, move and release thus
    // arrive one after the other, and none is sent before the last has been handled.
    auto next = [&](int before) { PumpUntil([&] { return seen.mouse > before; }, 3000); };
    // First a pixel beside the place: a pointer that already stands there would cause no motion
    // event.
    m_x.MoveTo(p.x + 1, p.y);
    next(seen.mouse);
    m_x.MoveTo(p.x, p.y);
    next(seen.mouse);
    if (kind == 0) {
        m_x.ButtonDown(1);
        next(seen.mouse);
        m_x.ButtonUp(1);
        next(seen.mouse);
    } else if (kind == 1) {
        m_x.ButtonDown(1);
        next(seen.mouse);
        // From -20 to 20 pixels; with 0 the button is released where it was pressed.
        const int dx = Random(41) - 20;
        m_x.MoveTo(p.x + dx, p.y);
        next(seen.mouse);
        m_x.ButtonUp(1);
        next(seen.mouse);
    } else {
        // Button 3 is the right one.
        m_x.ButtonDown(3);
        next(seen.mouse);
        m_x.ButtonUp(3);
        next(seen.mouse);
    }
}

void UserWalk::DialogDelete(Step& s)
{
    s.name = "time-marker dialog deletes";
    if (!Menu('e', 'm', ID_TIME_MARKER))
        return;
    CTimeMarkerDlg* dlg = nullptr;
    PumpUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if ((dlg = dynamic_cast<CTimeMarkerDlg*>(w)) && dlg->IsShown())
                return true;
        // The loop may leave a dialog here that exists but is not shown yet; it must not pass for
        // found when the time runs out.
        dlg = nullptr;
        return false;
    }, 3000);
    if (!dlg) {
        Log("no dialog");
        return;
    }
    const int c = Random(2);
    auto* list = XRCCTRL(*dlg, c ? "IDC_CH2_LIST" : "IDC_CH1_LIST", wxListBox);
    auto* button = XRCCTRL(*dlg, c ? "IDC_CH2_DELETE" : "IDC_CH1_DELETE", wxButton);
    if (list && button && list->GetCount() > 0 && !Running()) {
        const int row = Random(static_cast<int>(list->GetCount()));
        list->SetSelection(row);
        Log("channel " + std::to_string(c + 1) + " row " + std::to_string(row));
        // Row n of the list stands for entry n of the channel: of 10000, 30000 and 50000 row 1
        // leaves 10000 and 50000. The model is changed ahead of the click, so Check compares the
        // program with a result reached without it.
        if (row < static_cast<int>(m_table.at[c].size()))
            m_table.at[c].erase(m_table.at[c].begin() + row);
        const wxPoint centre = button->GetScreenRect().GetPosition() + button->GetSize() / 2;
        int clicked = 0;
        auto onClick = [&](wxCommandEvent& e) {
            ++clicked;
            e.Skip();
        };
        button->Bind(wxEVT_BUTTON, onClick);
        dlg->Raise();
        m_x.MoveTo(centre.x, centre.y);
        PumpUntil([&] { return button->GetScreenRect().Contains(wxGetMousePosition()); }, 3000);
        m_x.ButtonDown(1);
    m_x.ButtonUp(1);
        if (!PumpUntil([&] { return clicked > 0; }, 3000))
            Violation("the delete button took no click");
        // The handler refers to locals of this block, while the dialog lives on until it is closed
        // below.
        button->Unbind(wxEVT_BUTTON, onClick);
    }
    // Its close button, as the user leaves it.
    Press(*dlg, wxID_CANCEL);
    PumpUntil([] { return !View()->m_bTimeMarkerShown; }, 3000);
}

void UserWalk::Blanks(Step& s)
{
    s.name = "blanks";
    // Set up before the command is sent, as the dialog comes up while the command is being handled
    // and is answered from there.
    testsupport::WhenShown<CAutoBlankDlg> dlg([](CAutoBlankDlg& d) { Answer(d, wxID_OK); });
    Menu('f', 'b', ID_AUTO_BLANK);
    if (dlg.shown) {
        // The first flag lets Check take the markers that the job finds; the second makes it ask
        // that changed markers are in the marker file too.
        s.tableFromProgram = true;
        s.tableChanges = true;
    }
}

void UserWalk::Split(Step& s)
{
    s.name = "split";
    std::string base;
    testsupport::WhenShown<CDividDlg> dlg([&](CDividDlg& d) {
        // Read before the answer, as the dialog may be gone once it has been given.
        base = d.m_strBaseName;
        Answer(d, wxID_OK);
    });
    Menu('f', 'd', ID_SPLIT);
    // Empty when the dialog never came; as a prefix it would then allow changes to any file.
    if (!base.empty()) {
        s.mayCreateUnder.push_back(base);
        Log("pieces " + base);
    }
}

void UserWalk::RangeCopy(Step& s)
{
    s.name = "copy the shown range";
    const CWaveWnd& w = Doc()->m_Wave;
    // Taken before the command runs, and cut to the data there is: a range of 8000 bytes at 60000
    // in 64000 bytes of data gives 4000.
    const int64_t start = w.ShownStart(), length = std::min<int64_t>(w.m_ShownRange, w.m_DataLength - start);
    const std::string source = CurrentPath();
    if (!Menu('f', 'c', ID_COPY_RANGE))
        return;
    // The copy's chooser is an open chooser that asks before it overwrites.
    std::vector<std::string>& chosen = s.saveTargets.empty() ? s.opened : s.saveTargets;
    if (chosen.empty())
        return;
    const std::string copy = chosen.back();
    // Taken out of the list so that Check does not treat the copy as a save, which would also
    // allow its marker files and the settings to change; only the copy itself is allowed below.
    chosen.clear();
    s.mayChange.insert(copy);
    uint32_t size = 0;
    uint64_t offset = 0, sourceOffset = 0;
    uint32_t sourceSize = 0;
    if (copy == source || !DataOf(copy, size, offset) || !DataOf(source, sourceSize, sourceOffset))
        return;
    // The disk model still holds the reading from before this step, as Check takes the next one
    // later; it serves below to tell whether the copy was written at all.
    const auto copied = testsupport::ReadBytes(copy), file = testsupport::ReadBytes(source);
    // Not overwritten: the user said no to the question.
    if (const auto* before = m_disk.Find(copy); before && *before == copied)
        return;
    // The copy may be shorter than the range but not empty, and its bytes must be the source's
    // from start on. The lengths are tested ahead of std::equal, which would otherwise read past
    // the end.
    if (length > 0 && size == 0)
        Violation("the copy of the shown range " + std::to_string(start) + "+" + std::to_string(length) + " holds no sound");
    else if (offset + size > copied.size() || sourceOffset + start + size > file.size() ||
             !std::equal(copied.begin() + offset, copied.begin() + offset + size, file.begin() + sourceOffset + start))
        Violation("the copy " + copy + " is not the file's sound at " + std::to_string(start));
}

void UserWalk::Filter(Step& s)
{
    s.name = "wavelet filter";
    s.settings = true;
    s.tableFromProgram = true;
    s.mayChange.insert({RecordingFile(), Mkf(RecordingFile())});
    testsupport::WhenShown<CWaveletFilterDlg> dlg([this](CWaveletFilterDlg& d) {
        // Three times in four the filter is run, otherwise the dialog is cancelled.
        Answer(d, Random(4) ? wxID_OK : wxID_CANCEL);
    });
    Menu('f', 'w', ID_WAVELET_FILTER);
    // Waits until no dialog is shown beside the main window, for up to twenty seconds, so that the
    // next step's keys and clicks don't meet one.
    PumpUntil([] {
        for (wxWindow* w : wxTopLevelWindows)
            if (w != App().MainFrame() && w->IsShown() && dynamic_cast<wxDialog*>(w))
                return false;
        return true;
    }, 20000);
}

void UserWalk::Export(Step& s)
{
    s.name = "spectrum as text";
    std::string path;
    testsupport::WhenShown<CAsciiSaveDlg> dlg([&](CAsciiSaveDlg& d) {
        path = d.m_strFileName;
        m_current->mayChange.insert(path);
        Answer(d, wxID_OK);
    });
    Menu('f', 't', ID_SPECTRUM_TEXT);
    if (!path.empty())
        s.mayChange.insert(path);
}

void UserWalk::Settings(Step& s)
{
    s.name = "settings";
    s.settings = true;
    // The sheet is answered by the runner from Start, so there is no dialog to look for here.
    Menu('o', 'p', ID_SETTINGS);
    // A capture that restarts does so after its delay.
    PumpUntil([] { return !Doc()->RestartPending(); }, 10000);
}

void UserWalk::QuitAndStartAgain(Step& s)
{
    const bool byMenu = Random(2);
    s.name = byMenu ? "quit by the menu" : "close the window";
    s.settings = true;
    CMainFrame* frame = App().MainFrame();
    int closes = 0;
    auto onClose = [&](wxCloseEvent& e) {
        ++closes;
        // The handler only counts; Skip leaves it to the program whether the window closes.
        e.Skip();
    };
    frame->Bind(wxEVT_CLOSE_WINDOW, onClose);
    if (byMenu) {
        Menu('f', 'x', ID_APP_EXIT);
    } else {
        // The main window as the window manager knows it: this process's visible window.
        std::istringstream ids(testsupport::CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(getpid()) +
                                                          " --name Pexamon 2>/dev/null"));
        unsigned long window = 0;
        // The search prints one window id to a line, and the first is taken; when nothing was
        // found the read fails.
        if (!(ids >> window) || !apptest::SendCloseRequest(window)) {
            Violation("no main window to close");
            return;
        }
    }
    // The close has been answered once its handler has run: the window then goes or stays.
    PumpUntil([&] { return closes > 0; }, 10000);
    // A closed frame is only marked for deletion and goes later. The wait therefore ends when it
    // is gone, or when it is neither being deleted nor waiting for it, which means that the close
    // was declined. The frame is touched only while there still is a main window.
    PumpUntil([&] { return App().MainFrame() == nullptr || !(frame->IsBeingDeleted() || wxPendingDelete.Member(frame)); }, 10000);
    if (App().MainFrame()) {
        frame->Unbind(wxEVT_CLOSE_WINDOW, onClose);
        Log("stays");
        return;
    }
    // Taken from the step, as the ended program no longer has a document to ask for its path.
    const std::string file = s.pathBefore;
    m_session.Stop();
    Log("starts on " + (file.empty() ? std::string("nothing") : file));
    // The file may have gone with the end of the program; then the start is without one. If it
    // comes up with the same file, Check sees an unchanged path and expects the markers from
    // before the quit.
    Start(fs::exists(file) ? file : std::string());
}

} // namespace walktest
