#pragma once
// A call of the toolkit, found by name in the process (the framework loads the toolkit), so that
// no toolkit headers are needed: null where the loaded toolkit has no call of that name.
#include <dlfcn.h>

namespace platform {

template <class F>
F FindToolkitCall(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

} // namespace platform
