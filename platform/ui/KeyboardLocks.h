#pragma once
// The keyboard's lock states, for the status bar's indicators.
namespace platform {

struct KeyboardLocks {
    bool kana = false;   // no desktop here has a kana lock: always off
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// What the display's keyboard reports; all off without a display.
KeyboardLocks ReadKeyboardLocks();

} // namespace platform
