#pragma once
// The graph layers' short forms for their stored integers.
#include "platform/profile/Profile.h"

namespace graph_profile {

inline int GetInt(const char* section, const char* key, int def)
{
    return platform::Profile::Instance().GetInt(section, key, def);
}

inline void WriteInt(const char* section, const char* key, int value)
{
    platform::Profile::Instance().WriteInt(section, key, value);
}

} // namespace graph_profile
