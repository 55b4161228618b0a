/*
 * Builds a JSON object from the store's cached entries, so values set but not yet committed appear
 * too.
 */
#include "engine/settings/settings_dump.h"

#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"
#include "engine/settings/settings_store.h"

namespace sl {

Json dump_settings(const World& world) {
  Json settings = Json::object();
  NullSaveContext ctx;
  if (SettingsStore* store = world.settings())
    for (auto& e : store->entries())
      std::visit([&](auto&& v) {
        using V = std::decay_t<decltype(v)>;
        // The branch is chosen at compile time for each variant alternative, so only floats go
        // through the codec.
        if constexpr (std::is_same_v<V, float>) settings[e.key] = Codec<float>::save(v, ctx);
        else settings[e.key] = v;
      }, e.value);
  return settings;
}

}  // namespace sl
