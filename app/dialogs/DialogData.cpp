/*
 * Moves integers and UTF-8 text between variables and text edits. ReadIntField validates and
 * reports to the user, while ParseIntField takes what it can get without a message. A null edit is
 * tolerated throughout: reads give false, 0 or an empty string, and writes do nothing.
 */
#include "app/dialogs/DialogData.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <wx/textctrl.h>

#include "platform/ui/MessageBox.h"
#include "sound/Common.h"

bool ReadIntField(wxTextCtrl* edit, int lo, int hi, int& value)
{
    if (!edit)
        return false;
    const std::string text = GetFieldText(edit);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Text without digits leaves end at the start, and a number too large for long sets errno.
    bool ok = end != text.c_str() && errno == 0 && v >= lo && v <= hi;
    // Only blanks and tabs may follow the number: "12 " passes, "12a" is refused.
    for (const char* p = end; ok && p && *p; ++p)
        ok = *p == ' ' || *p == '\t';
    if (!ok) {
        platform::ShowMessage(FormatText("%d から %d までの整数を入力してください。", lo, hi), std::string(),
                              platform::MB_OK | platform::MB_ICONWARNING);
        edit->SetFocus();
        edit->SelectAll();
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

void WriteIntField(wxTextCtrl* edit, int value)
{
    // ChangeValue, unlike SetValue, sends no text event, so filling a field does not look like
    // typing.
    if (edit)
        edit->ChangeValue(wxString::Format("%d", value));
}

int ParseIntField(wxTextCtrl* edit)
{
    if (!edit)
        return 0;
    // Parsing stops at the first character that does not fit, so "12a" gives 12; larger values are
    // held to the int range.
    const long v = std::strtol(GetFieldText(edit).c_str(), nullptr, 10);
    return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
}

std::string GetFieldText(wxTextCtrl* edit)
{
    return edit ? edit->GetValue().utf8_string() : std::string();
}

void SetFieldText(wxTextCtrl* edit, const std::string& text)
{
    if (edit)
        edit->ChangeValue(wxString::FromUTF8(text));
}
