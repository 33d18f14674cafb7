/*
 * Converts face names between UTF-8 and the record's array of code points.
 */
#include "platform/gdi/LogFont.h"

#include <wx/string.h>

namespace platform {

std::string FaceNameUtf8(const LOGFONTW& lf)
{
    std::u32string s;
    // The index bound also ends a name that fills the array without a terminator.
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i)
        s.push_back(lf.lfFaceName[i]);
    wxString w;
    for (char32_t c : s)
        w.Append(wxUniChar(static_cast<wxUint32>(c)));
    return std::string(w.utf8_str());
}

void SetFaceName(LOGFONTW& lf, const std::string& utf8)
{
    wxString w = wxString::FromUTF8(utf8.data(), utf8.size());
    int n = 0;
    for (auto it = w.begin(); it != w.end() && n < LF_FACESIZE - 1; ++it)
        lf.lfFaceName[n++] = static_cast<char32_t>(static_cast<wxUint32>((*it).GetValue()));
    // Zeroing the rest terminates the name and removes what remained of a longer one.
    for (int i = n; i < LF_FACESIZE; ++i)
        lf.lfFaceName[i] = 0;
}

} // namespace platform
