#pragma once
// A font and its text colour, stored one key per field under a section that the caller names.
#include "platform/gdi/LogFont.h"

struct FontSettings {
    LOGFONTW LogFont;
    COLORREF TextColor = 0xFFFFFF;
};
