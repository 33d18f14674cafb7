// Help by topic number: the topic map of the help contexts, and the help book that shows them.
#include <sys/stat.h>

#include <wx/html/helpctrl.h>

#include "platform/help/JapaneseLineBreaks.h"
#include "platform/shell/StartProgram.h"
#include "platform/ui/MessageBox.h"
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
    if (!m_pHelp) {
        const std::string book = HelpBookPath();
        if (book.empty()) {
            platform::ShowMessage("ヘルプファイルが見つかりません。\nPexamon をもう一度インストールしてください。", std::string(),
                                  platform::MB_OK | platform::MB_ICONWARNING);
            return false;
        }
        platform::AllowJapaneseLineBreaks();
        m_pHelp = new wxHtmlHelpController(wxHF_DEFAULT_STYLE);
        if (!m_pHelp->AddBook(wxFileName(wxString::FromUTF8(book)))) {
            delete m_pHelp;
            m_pHelp = nullptr;
            platform::ShowMessage("ヘルプファイルを読み込めません。", std::string(), platform::MB_OK | platform::MB_ICONWARNING);
            return false;
        }
    }
    // A topic the book lacks opens its contents page.
    if (!m_pHelp->Display(static_cast<int>(topic)))
        m_pHelp->Display(kDefaultHelpTopic);
    return true;
}
