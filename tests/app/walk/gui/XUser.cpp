/*
 * Turns key names, pointer positions and button numbers into faked input on one X connection, held
 * from construction to destruction. Each event is followed by XSync, so the server has processed
 * it before the call returns and events keep their call order. If the display cannot be opened,
 * the input methods do nothing.
 */
#include "XUser.h"

#include <X11/Xlib.h>

// The test extension's calls (libXtst), declared here as its header declares them.
extern "C" {
int XTestFakeKeyEvent(Display*, unsigned int keycode, Bool isPress, unsigned long delay);
int XTestFakeButtonEvent(Display*, unsigned int button, Bool isPress, unsigned long delay);
int XTestFakeMotionEvent(Display*, int screen, int x, int y, unsigned long delay);
}

namespace walktest {

XUser::XUser() : m_display(XOpenDisplay(nullptr)) {}

XUser::~XUser()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XUser::Key(const std::string& key, bool down)
{
    if (!m_display)
        return;
    const KeySym sym = XStringToKeysym(key.c_str());
    const KeyCode code = XKeysymToKeycode(m_display, sym);
    // An unknown key name, or a key missing from the keyboard mapping, gives keycode 0 and sends
    // nothing.
    if (code == 0)
        return;
    XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
    XSync(m_display, False);
}

void XUser::KeyDown(const std::string& key)
{
    Key(key, true);
}

void XUser::KeyUp(const std::string& key)
{
    Key(key, false);
}

void XUser::Type(const std::string& key, const std::string& modifier)
{
    if (!modifier.empty())
        Key(modifier, true);
    // The modifier goes down first and up last, so the key's press and release both happen under
    // it.
    Key(key, true);
    Key(key, false);
    if (!modifier.empty())
        Key(modifier, false);
}

void XUser::MoveTo(int x, int y)
{
    if (!m_display)
        return;
    // Screen -1 means the screen the pointer is on; CurrentTime is 0, so there is no delay.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XSync(m_display, False);
}

void XUser::ButtonDown(int button)
{
    if (!m_display)
        return;
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), True, CurrentTime);
    XSync(m_display, False);
}

void XUser::ButtonUp(int button)
{
    if (!m_display)
        return;
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), False, CurrentTime);
    XSync(m_display, False);
}

} // namespace walktest
