// Help by topic number: the topic map of the help contexts, and the help book that shows them.
#include <sys/stat.h>

#include <wx/dialog.h>

#include "platform/help/HelpWindow.h"
#include "platform/help/JapaneseLineBreaks.h"
#include "platform/shell/StartProgram.h"
#include "app/CommandIds.h"
#include "app/CPexamonApp.h"

namespace {

constexpr unsigned long kCommandContext = 0x10000;
constexpr unsigned long kDialogContext = CPexamonApp::kDialogHelpContext;
constexpr unsigned long kBarContext = 0x50000;

struct TopicEntry {
    unsigned long context;
    unsigned topic;
};


constexpr TopicEntry kTopics[] = {
    {kCommandContext + CommandNumber(ID_FFT_DISPLAY), 100},
    {kCommandContext + CommandNumber(ID_WAVE_DISPLAY), 106},
    {kCommandContext + CommandNumber(ID_RECORD), 80},
    {kCommandContext + CommandNumber(ID_PAUSE), 84},
    {kCommandContext + CommandNumber(ID_PLAY), 62},
    {kCommandContext + CommandNumber(ID_STOP), 82},
    {kCommandContext + CommandNumber(ID_REWIND), 64},
    {kCommandContext + CommandNumber(ID_FORWARD), 66},
    {kCommandContext + CommandNumber(ID_SETTINGS), 120},
    {kCommandContext + CommandNumber(ID_WAVELET_DISPLAY), 108},
    {kCommandContext + CommandNumber(ID_WAVELET_FILTER), 140},
    {kCommandContext + CommandNumber(ID_FILE_INFO), 116},
    {kCommandContext + CommandNumber(ID_3D_DISPLAY), 102},
    {kCommandContext + CommandNumber(ID_CHART_DISPLAY), 104},
    {kCommandContext + CommandNumber(ID_FONT), 118},
    {kCommandContext + CommandNumber(ID_MONITOR), 86},
    {kCommandContext + CommandNumber(ID_HOLD_RESET), 114},
    {kCommandContext + CommandNumber(ID_LOOP_PLAY), 68},
    {kCommandContext + CommandNumber(ID_COPY_BITMAP), 48},
    {kCommandContext + CommandNumber(ID_COPY_PICTURE), 50},
    {kCommandContext + CommandNumber(ID_COPY_RANGE), 52},
    {kCommandContext + CommandNumber(ID_RECORD_LEVEL), 88},
    {kCommandContext + CommandNumber(ID_PLAY_LEVEL), 74},
    {kCommandContext + CommandNumber(ID_CHANNEL1), 110},
    {kCommandContext + CommandNumber(ID_CHANNEL2), 112},
    {kCommandContext + CommandNumber(ID_TIME_MARKER), 98},
    {kCommandContext + CommandNumber(ID_SPLIT), 54},
    {kCommandContext + CommandNumber(ID_SPECTRUM_TEXT), 56},
    {kCommandContext + CommandNumber(ID_AUTO_BLANK), 58},
    {kCommandContext + CommandNumber(ID_SELECT_SOUND_CARD), 76},
    {kCommandContext + CommandNumber(ID_FILE_SAVE_AS), 34},
    {kCommandContext + CommandNumber(ID_FILE_OPEN), 32},
    {kCommandContext + CommandNumber(ID_PAGE_SETUP), 40},
    {kCommandContext + CommandNumber(ID_PRINT), 36},
    {kCommandContext + CommandNumber(ID_PRINT_PREVIEW), 38},
    {kCommandContext + CommandNumber(ID_APP_ABOUT), 146},
    {kCommandContext + CommandNumber(ID_APP_EXIT), 44},
    {kCommandContext + CommandNumber(ID_VIEW_TOOLBAR), 94},
    {kCommandContext + CommandNumber(ID_VIEW_STATUS_BAR), 96},
    {kDialogContext + 130, 132},   // recording page
    {kDialogContext + 138, 128},   // waveform page
    {kDialogContext + 139, 122},   // spectrum page
    {kDialogContext + 143, 130},   // wavelet page
    {kDialogContext + 144, 134},   // capture-time page
    {kDialogContext + 148, 124},   // spectrum detail page
    {kDialogContext + 151, 126},   // 3-D and chart page
    {kDialogContext + 152, 136},   // colour page
    {kBarContext + CommandNumber(AFX_IDW_TOOLBAR), 94},
    {kBarContext + CommandNumber(AFX_IDW_STATUS_BAR), 96},
};

constexpr unsigned kRecentFilesTopic = 42;

// The program's own dialogs by the names of their layouts, with the numbers of their templates.
struct DialogTemplate {
    const char* layout;
    unsigned long number;
};

constexpr DialogTemplate kDialogTemplates[] = {
    {"IDD_ABOUTBOX", 100},         {"IDD_WAVELET_FILTER", 145}, {"IDD_PROGRESS", 146},
    {"IDD_FILE_INFO", 147},        {"IDD_TIME_MARKER", 153},    {"IDD_DIVID", 155},
    {"IDD_ASCII_SAVE", 156},       {"IDD_AUTO_BLANK", 157},     {"IDD_SELECT_SOUNDCARD", 158},
    // Page setup stands in for the system's dialog, which has no template of the program: its
    // help is the contents.
    {"IDD_MARGIN", 0},
};

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

unsigned CPexamonApp::GetHelpTopic(unsigned long context)
{
    if (context >= kCommandContext + CommandNumber(ID_FILE_MRU_FILE1) && context <= kCommandContext + CommandNumber(ID_FILE_MRU_FILE10))
        return kRecentFilesTopic;
    for (const TopicEntry& e : kTopics)
        if (e.context == context)
            return e.topic;
    return kDefaultHelpTopic;
}

std::optional<unsigned long> CPexamonApp::DialogHelpContext(const std::string& layout)
{
    for (const DialogTemplate& d : kDialogTemplates)
        if (layout == d.layout)
            return d.number ? kDialogContext + d.number : 0;
    return std::nullopt;
}

void CPexamonApp::OnCharHook(wxKeyEvent& event)
{
    // F1 in one of the program's dialogs asks for the dialog's help context; the settings sheet
    // answers F1 itself, and the main window through its accelerator.
    auto* dialog = event.GetKeyCode() == WXK_F1 && event.GetModifiers() == wxMOD_NONE
                       ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(dynamic_cast<wxWindow*>(event.GetEventObject())))
                       : nullptr;
    const std::optional<unsigned long> context =
        dialog ? DialogHelpContext(dialog->GetName().utf8_string()) : std::nullopt;
    if (context)
        WinHelp(*context);
    else
        event.Skip();
}

void CPexamonApp::WinHelp(unsigned long data, unsigned)
{
    ShowHelpTopic(GetHelpTopic(data));
}

void CPexamonApp::OnHelpContents(wxCommandEvent&)
{
    ShowHelpTopic(kDefaultHelpTopic);
}

std::string CPexamonApp::HelpBookPath()
{
    const std::string folder = platform::ExecutableFolder();
    for (const std::string& candidate : {folder + "/help/Pexamon.hhp", folder + "/../share/pexamon/help/Pexamon.hhp"})
        if (IsFile(candidate))
            return candidate;
    return std::string();
}

bool CPexamonApp::ShowHelpTopic(unsigned topic)
{
    if (m_helpShower) {
        m_helpShower(topic);
        return true;
    }
    // A book that is missing or cannot be read shows nothing, as a help file that cannot be
    // opened does.
    if (!m_pHelp) {
        const std::string book = m_strHelpBook.empty() ? HelpBookPath() : m_strHelpBook;
        if (!IsFile(book))
            return false;
        // The pages are laid out with break points between Japanese characters.
        platform::AllowJapaneseLineBreaks();
        m_pHelp = platform::HelpWindow::Open(book);
        if (!m_pHelp)
            return false;
    }
    // A topic the book lacks opens its contents page.
    return m_pHelp->ShowTopic(static_cast<int>(topic)) || m_pHelp->ShowTopic(kDefaultHelpTopic);
}
