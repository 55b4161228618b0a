#pragma once
// The "settings" section of the state dump: every key with its value (docs/dump.md).
#include "engine/core/type_info.h"

namespace sl {

class World;

// The world's settings as a JSON object sorted by key; {} when the world has no store.
Json dump_settings(const World& world);

}  // namespace sl
