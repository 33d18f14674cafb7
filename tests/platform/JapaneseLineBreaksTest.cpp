// Where the help pages may break a line of Japanese: between characters, but never inside a
// half-width katakana word's sound marks, after an opening bracket or before a closing one, and
// never inside markup, an entity or the page's head.
#include <gtest/gtest.h>

#include "platform/help/JapaneseLineBreaks.h"

namespace {

std::string Body(const std::string& text)
{
    const wxString page = platform::WithJapaneseLineBreaks(wxString::FromUTF8("<html><body>" + text));
    return page.utf8_string().substr(std::string("<html><body>").size());
}

} // namespace

TEST(JapaneseLineBreaks, BreakOnlyWhereJapaneseTypesettingAllowsIt)
{
    struct Case {
        const char* text;
        const char* broken;
    };
    const Case cases[] = {
        {"録音する", "録<wbr>音<wbr>す<wbr>る"},
        {"ﾃﾞﾌｫﾙﾄ(D)", "ﾃﾞ<wbr>ﾌｫ<wbr>ﾙ<wbr>ﾄ(D)"},
        {"「設定」を、", "「設<wbr>定」<wbr>を、"},
        {"ちょっと", "ちょっ<wbr>と"},
        {"FFT 表示", "FFT 表<wbr>示"},
        {"44100 Hzの", "44100 Hz<wbr>の"},
        {"English words stay whole", "English words stay whole"},
        {"<a href=\"topic4.html\">目次</a>へ", "<a href=\"topic4.html\">目<wbr>次</a><wbr>へ"},
        {"<td colspan=\"2\">線</td>", "<td colspan=\"2\">線</td>"},
        {"録&amp;音", "録<wbr>&amp;<wbr>音"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Body(c.text), c.broken) << c.text;
}

TEST(JapaneseLineBreaks, TheHeadAndAPageWithoutBodyStayAsTheyAre)
{
    const std::string head = "<html><head><title>録音の設定</title></head>";
    EXPECT_EQ(platform::WithJapaneseLineBreaks(wxString::FromUTF8(head + "<body>録音")).utf8_string(),
              head + "<body>録<wbr>音");
    EXPECT_EQ(platform::WithJapaneseLineBreaks(wxString::FromUTF8("録音")).utf8_string(), "録音");
}
