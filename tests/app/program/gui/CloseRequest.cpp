/*
 * Asks a window to close by a WM_DELETE_WINDOW message over a short-lived X connection, leaving
 * the closing to its program. Without a display it returns false.
 */
#include "CloseRequest.h"

#include <X11/Xlib.h>

namespace apptest {

bool SendCloseRequest(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &e) != 0;
    // Closing also flushes the event still queued on this connection.
    XCloseDisplay(display);
    return sent;
}

} // namespace apptest
