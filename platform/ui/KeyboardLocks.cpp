#include "platform/ui/KeyboardLocks.h"

#include <dlfcn.h>

namespace platform {

namespace {

// The toolkit's keymap calls, found in the process (the toolkit is loaded by the framework), so
// that no toolkit headers are needed here.
using KeymapFor = void* (*)(void* display);
using DefaultDisplay = void* (*)();
using LockState = int (*)(void* keymap);

template <class F>
F Find(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

KeyboardLocks ReadKeyboardLocks()
{
    static const auto display = Find<DefaultDisplay>("gdk_display_get_default");
    static const auto keymapFor = Find<KeymapFor>("gdk_keymap_get_for_display");
    static const auto caps = Find<LockState>("gdk_keymap_get_caps_lock_state");
    static const auto num = Find<LockState>("gdk_keymap_get_num_lock_state");
    static const auto scroll = Find<LockState>("gdk_keymap_get_scroll_lock_state");
    KeyboardLocks locks;
    if (!display || !keymapFor)
        return locks;
    void* d = display();
    void* keymap = d ? keymapFor(d) : nullptr;
    if (!keymap)
        return locks;
    locks.caps = caps && caps(keymap);
    locks.num = num && num(keymap);
    locks.scroll = scroll && scroll(keymap);
    return locks;
}

} // namespace platform
