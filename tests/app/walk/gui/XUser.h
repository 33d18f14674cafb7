#pragma once
// The keys and the pointer through the X server's test extension, on a connection of its own:
// each event reaches the server at once, with no pause after it, so that a walk of many steps
// spends its time in the program, not in waiting after each key.
#include <string>

typedef struct _XDisplay Display;

namespace walktest {

class XUser {
public:
    XUser();
    ~XUser();
    XUser(const XUser&) = delete;
    XUser& operator=(const XUser&) = delete;

    // Keys by their X names ("Alt_L", "Up", "Escape", "f").
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    // Pressed and let go, with the modifier (empty: none) held around it.
    void Type(const std::string& key, const std::string& modifier = std::string());
    void MoveTo(int x, int y);
    // 1 the left button, 3 the right one.
    void ButtonDown(int button);
    void ButtonUp(int button);

private:
    void Key(const std::string& key, bool down);
    Display* m_display = nullptr;
};

} // namespace walktest
