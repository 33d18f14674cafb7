#pragma once
// wx's HTML layout breaks a line only where the text has a space, and Japanese has none: a help
// page's sentences ran off the right edge of the help window. This lets every HTML window of the
// process break lines between Japanese characters, by the usual rules (no break before a closing
// bracket, a small kana or a sound mark, none after an opening bracket).
#include <wx/string.h>

namespace platform {

// Installs the page filter and the break tag for every HTML window made afterwards; once is
// enough, more calls do nothing.
void AllowJapaneseLineBreaks();

// The page with a break opportunity (a <wbr> tag) wherever the rules allow one in the text of its
// body; markup, entities and the head are left as they are.
wxString WithJapaneseLineBreaks(const wxString& html);

} // namespace platform
