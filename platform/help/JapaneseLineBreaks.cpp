#include "platform/help/JapaneseLineBreaks.h"

#include <wx/html/htmlcell.h>
#include <wx/html/htmlproc.h>
#include <wx/html/htmlwin.h>
#include <wx/html/winpars.h>

namespace platform {

namespace {

bool IsJapanese(wxUniChar c)
{
    const auto v = c.GetValue();
    return (v >= 0x3000 && v <= 0x30FF) || (v >= 0x3400 && v <= 0x9FFF) || (v >= 0xF900 && v <= 0xFAFF) ||
           (v >= 0xFF00 && v <= 0xFFEF);
}

bool Among(wxUniChar c, const wchar_t* set)
{
    for (; *set; ++set)
        if (c == *set)
            return true;
    return false;
}

// Half-width katakana write their sound marks and small kana as characters of their own, so
// "ﾃﾞﾌｫﾙﾄ" must not part between ﾃ and ﾞ; a control's access key stays with its label, "(D)".
bool NoBreakBefore(wxUniChar c)
{
    return Among(c, L"、。，．・：；？！）」』】〕〉》ー…‥々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
                    L"｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ()]}.,:;!?%");
}

bool NoBreakAfter(wxUniChar c)
{
    return Among(c, L"「『（【〔〈《｢([{");
}

bool IsSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool BreakBetween(wxUniChar before, wxUniChar after)
{
    return (IsJapanese(before) || IsJapanese(after)) && !IsSpace(before) && !IsSpace(after) && !NoBreakAfter(before) &&
           !NoBreakBefore(after);
}

// A cell of no size before which the layout may start a new line. (wx counts a cell of no size as
// a formatting cell, before which no line may break, so it says otherwise itself.)
class LineBreakCell : public wxHtmlCell {
public:
    LineBreakCell() { m_Width = m_Height = m_Descent = 0; }
    bool IsLinebreakAllowed() const override { return true; }
};

class LineBreakTagHandler : public wxHtmlWinTagHandler {
public:
    wxString GetSupportedTags() override { return "WBR"; }
    bool HandleTag(const wxHtmlTag&) override
    {
        m_WParser->GetContainer()->InsertCell(new LineBreakCell);
        return false;
    }
};

class LineBreakTags : public wxHtmlTagsModule {
public:
    void FillHandlersTable(wxHtmlWinParser* parser) override { parser->AddTagHandler(new LineBreakTagHandler); }
};

// Every page a window shows passes through here before it is parsed.
class JapaneseTextProcessor : public wxHtmlProcessor {
public:
    wxString Process(const wxString& text) const override { return WithJapaneseLineBreaks(text); }
};

} // namespace

wxString WithJapaneseLineBreaks(const wxString& html)
{
    const size_t body = html.Lower().find("<body");
    if (body == wxString::npos)
        return html;
    wxString out = html.substr(0, body);
    bool inTag = false;
    bool inEntity = false;
    wxUniChar previous = ' ';   // the last character of text, across inline tags
    for (auto it = html.begin() + body; it != html.end(); ++it) {
        const wxUniChar c = *it;
        if (inTag) {
            inTag = c != '>';
        } else if (c == '<') {
            inTag = true;
        } else if (inEntity) {
            inEntity = c != ';';
        } else {
            if (BreakBetween(previous, c))
                out += "<wbr>";
            if (c == '&') {
                inEntity = true;
                previous = '&';   // an entity stands for one character that is not Japanese
            } else {
                previous = c;
            }
        }
        out += c;
    }
    return out;
}

void AllowJapaneseLineBreaks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    static LineBreakTags tags;
    wxHtmlWinParser::AddModule(&tags);
    // The window keeps its global processors and deletes them when the HTML library shuts down.
    wxHtmlWindow::AddGlobalProcessor(new JapaneseTextProcessor);
}

} // namespace platform
