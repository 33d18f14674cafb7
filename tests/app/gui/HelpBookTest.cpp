// The help book as the help window shows it: every page's text and title in Japanese as written,
// a page of its own with real content for every topic the program can ask for, and contents and
// an index that reach every page.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include "app/CPexamonApp.h"
#include "platform/help/JapaneseLineBreaks.h"
#include "support/Snapshots.h"
#include "ShellGui.h"

namespace {

const std::string kBookFolder = std::string(PEXAMON_SOURCE_DIR) + "/resources/pexamon/help";

// A page that explains its window says more than one sentence: a one-line page shows at most
// about 130 characters with its heading and the link back to the contents.
constexpr size_t kExplainedPageText = 250;

std::string ReadUtf8(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Topic numbers of the page files of the book (topicN.html).
std::set<unsigned> PageFiles()
{
    std::set<unsigned> topics;
    for (const auto& entry : std::filesystem::directory_iterator(kBookFolder)) {
        std::smatch m;
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, m, std::regex("topic([0-9]+)\\.html")))
            topics.insert(static_cast<unsigned>(std::stoul(m[1])));
    }
    return topics;
}

// Every topic a help request of the program can end on: the map's answer for each command,
// dialog and bar context, and the contents.
std::set<unsigned> TopicsTheProgramAsksFor()
{
    std::set<unsigned> topics{CPexamonApp::kDefaultHelpTopic};
    for (unsigned long base : {0x10000ul, CPexamonApp::kDialogHelpContext, 0x50000ul})
        for (unsigned long id = 0; id <= 0xFFFF; ++id)
            topics.insert(CPexamonApp::GetHelpTopic(base + id));
    return topics;
}

std::string PageName(const wxString& address)
{
    return wxFileName(address.BeforeFirst('#')).GetFullName().utf8_string();
}

struct HelpWindow {
    wxHtmlHelpController help{wxHF_DEFAULT_STYLE};

    HelpWindow()
    {
        // As the program does before it makes its help window.
        platform::AllowJapaneseLineBreaks();
        EXPECT_TRUE(help.AddBook(wxFileName(wxString::FromUTF8(kBookFolder + "/Pexamon.hhp"))));
    }
    ~HelpWindow()
    {
        if (help.GetFrame())
            help.GetFrame()->Close(true);
        shelltest::Pump(100);
    }
    // Opens the topic as the program does and waits until the window shows it.
    wxHtmlWindow* Show(unsigned topic)
    {
        EXPECT_TRUE(help.Display(static_cast<int>(topic))) << topic;
        shelltest::PumpUntil([&] { return help.GetFrame() && help.GetFrame()->IsShown(); }, 2000);
        return help.GetHelpWindow()->GetHtmlWindow();
    }
    // The help window alone, as pictures for a person to read: the page from its top, screen by
    // screen to its end.
    void Snapshot(wxHtmlWindow* page, const std::string& name)
    {
        const std::string folder = testsupport::SnapshotFolder();
        if (folder.empty())
            return;
        int unit = 1;
        page->GetScrollPixelsPerUnit(nullptr, &unit);
        const int visible = page->GetClientSize().y;
        const int total = page->GetVirtualSize().y;
        for (int part = 1, y = 0;; ++part, y += visible - 2 * unit) {
            page->Scroll(0, unit > 0 ? y / unit : 0);
            shelltest::Pump(300);
            const wxRect r = help.GetFrame()->GetScreenRect();
            const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                                        std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                        " '" + folder + "/" + name + "_" + std::to_string(part) + ".png'";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            if (y + visible >= total)
                break;
        }
        page->Scroll(0, 0);
    }
};

} // namespace

TEST(HelpBook, EveryPageShowsItsTextAndTitleAsWritten)
{
    HelpWindow window;
    for (unsigned topic : PageFiles()) {
        const std::string name = "topic" + std::to_string(topic) + ".html";
        const std::string html = ReadUtf8(kBookFolder + "/" + name);
        std::smatch title, heading;
        ASSERT_TRUE(std::regex_search(html, title, std::regex("<title>([^<]*)</title>"))) << name;
        ASSERT_TRUE(std::regex_search(html, heading, std::regex("<h2>([^<]*)</h2>"))) << name;
        wxHtmlWindow* page = window.Show(topic);
        EXPECT_EQ(page->GetOpenedPageTitle().utf8_string(), title[1].str()) << name;
        // Japanese has no spaces to break at: the lines wrap inside the window all the same.
        EXPECT_LE(page->GetVirtualSize().x, page->GetClientSize().x) << name << " runs off the right edge";
        EXPECT_NE(page->ToText().utf8_string().find(heading[1].str()), std::string::npos) << name;
        EXPECT_NE(window.help.GetFrame()->GetTitle().utf8_string().find(title[1].str()), std::string::npos)
            << name << ": " << window.help.GetFrame()->GetTitle().utf8_string();
    }
}

TEST(HelpBook, EveryTopicTheProgramAsksForOpensAnExplainedPageOfItsOwn)
{
    const std::set<unsigned> topics = TopicsTheProgramAsksFor();
    ASSERT_GT(topics.size(), 40u);
    HelpWindow window;
    std::map<std::string, unsigned> shownBy;
    for (unsigned topic : topics) {
        wxHtmlWindow* page = window.Show(topic);
        const std::string shown = PageName(page->GetOpenedPage());
        EXPECT_EQ(shown, "topic" + std::to_string(topic) + ".html") << "topic " << topic;
        const auto [other, fresh] = shownBy.emplace(shown, topic);
        EXPECT_TRUE(fresh) << "topics " << other->second << " and " << topic << " both show " << shown;
        const wxString text = page->ToText();
        EXPECT_GE(text.length(), kExplainedPageText) << shown << " says only: " << text.utf8_string();
        window.Snapshot(page, "help_topic" + std::to_string(topic));
    }
}

TEST(HelpBook, TheContentsAndTheIndexReachEveryPageAndEveryLinkLeadsToOne)
{
    const std::set<unsigned> pages = PageFiles();
    HelpWindow window;
    window.Show(CPexamonApp::kDefaultHelpTopic);
    wxHtmlHelpData* data = window.help.GetHelpWindow()->GetData();
    std::set<unsigned> inContents, inIndex;
    const wxHtmlHelpDataItems& contents = data->GetContentsArray();
    for (size_t i = 0; i < contents.size(); ++i) {
        const wxHtmlHelpDataItem& item = contents[i];
        const std::string page = PageName(item.page);
        if (item.level == 0) {   // the book itself, which opens on its default topic
            EXPECT_EQ(page, "topic" + std::to_string(CPexamonApp::kDefaultHelpTopic) + ".html");
            continue;
        }
        EXPECT_EQ(page, "topic" + std::to_string(item.id) + ".html") << item.name.utf8_string();
        inContents.insert(static_cast<unsigned>(item.id));
    }
    const wxHtmlHelpDataItems& index = data->GetIndexArray();
    for (size_t i = 0; i < index.size(); ++i) {
        const wxHtmlHelpDataItem& item = index[i];
        std::smatch m;
        const std::string page = PageName(item.page);
        if (std::regex_match(page, m, std::regex("topic([0-9]+)\\.html")))
            inIndex.insert(static_cast<unsigned>(std::stoul(m[1])));
        else
            ADD_FAILURE() << "index entry " << item.name.utf8_string() << " leads to " << page;
    }
    EXPECT_EQ(inContents, pages);
    EXPECT_EQ(inIndex, pages);

    // Each page leads on to the pages it speaks of, and every link lands on a page of the book.
    for (unsigned topic : pages) {
        const std::string html = ReadUtf8(kBookFolder + "/topic" + std::to_string(topic) + ".html");
        int links = 0;
        const std::regex href("href=\"([^\"#]*)[^\"]*\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1].str();
            EXPECT_TRUE(std::filesystem::is_regular_file(kBookFolder + "/" + target)) << "topic " << topic << " links to " << target;
            if (target != "topic" + std::to_string(topic) + ".html" && target != "topic4.html")
                ++links;
        }
        EXPECT_GT(links, 0) << "topic " << topic << " leads to no other topic";
    }
}
