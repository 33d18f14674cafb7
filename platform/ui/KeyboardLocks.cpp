/*
 * Asks GDK for the default display, then for that display's keymap, then for each lock state,
 * through functions looked up by name at run time.
 */
#include "platform/ui/KeyboardLocks.h"

#include "platform/ui/ToolkitCall.h"

namespace platform {

namespace {

// The toolkit's keymap calls (ToolkitCall.h).
using KeymapFor = void* (*)(void* display);
using DefaultDisplay = void* (*)();
using LockState = int (*)(void* keymap);

} // namespace

KeyboardLocks ReadKeyboardLocks()
{
    // The lookups run once, on the first call; their results, null ones included, serve each later
    // call.
    static const auto display = FindToolkitCall<DefaultDisplay>("gdk_display_get_default");
    static const auto keymapFor = FindToolkitCall<KeymapFor>("gdk_keymap_get_for_display");
    static const auto caps = FindToolkitCall<LockState>("gdk_keymap_get_caps_lock_state");
    static const auto num = FindToolkitCall<LockState>("gdk_keymap_get_num_lock_state");
    static const auto scroll = FindToolkitCall<LockState>("gdk_keymap_get_scroll_lock_state");
    KeyboardLocks locks;
    if (!display || !keymapFor)
        return locks;
    void* d = display();
    void* keymap = d ? keymapFor(d) : nullptr;
    if (!keymap)
        return locks;
    // A missing query leaves only its own lock off; the other two are still read.
    locks.caps = caps && caps(keymap);
    locks.num = num && num(keymap);
    locks.scroll = scroll && scroll(keymap);
    return locks;
}

} // namespace platform
