// The help book as the help window shows it: every page's text and title in Japanese as written.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include "ShellGui.h"

namespace {

const std::string kBookFolder = std::string(PEXAMON_SOURCE_DIR) + "/resources/pexamon/help";

std::string ReadUtf8(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(HelpBook, EveryPageShowsItsTextAndTitleAsWritten)
{
    wxHtmlHelpController help(wxHF_DEFAULT_STYLE);
    ASSERT_TRUE(help.AddBook(wxFileName(wxString::FromUTF8(kBookFolder + "/Pexamon.hhp"))));
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kBookFolder)) {
        const std::string name = entry.path().filename().string();
        std::smatch topic;
        if (!std::regex_match(name, topic, std::regex("topic([0-9]+)\\.html")))
            continue;
        ++pages;
        const std::string html = ReadUtf8(entry.path().string());
        std::smatch title, heading;
        ASSERT_TRUE(std::regex_search(html, title, std::regex("<title>([^<]*)</title>"))) << name;
        ASSERT_TRUE(std::regex_search(html, heading, std::regex("<h2>([^<]*)</h2>"))) << name;
        ASSERT_TRUE(help.Display(std::stoi(topic[1]))) << name;
        shelltest::PumpUntil([&] { return help.GetFrame() && help.GetFrame()->IsShown(); }, 2000);
        wxHtmlWindow* page = help.GetHelpWindow()->GetHtmlWindow();
        EXPECT_EQ(page->GetOpenedPageTitle().utf8_string(), title[1].str()) << name;
        EXPECT_NE(page->ToText().utf8_string().find(heading[1].str()), std::string::npos) << name;
        EXPECT_NE(help.GetFrame()->GetTitle().utf8_string().find(title[1].str()), std::string::npos)
            << name << ": " << help.GetFrame()->GetTitle().utf8_string();
    }
    EXPECT_GT(pages, 40);
    help.GetFrame()->Close(true);
    shelltest::Pump(100);
}
