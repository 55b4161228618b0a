#pragma once
// The project's layer names. Scene files give objects layer numbers; code that names a layer
// (a culling mask bit, a ray mask) looks the number up here. Names not listed are not layers.
#include <array>
#include <optional>
#include <string_view>

namespace sl {

struct NamedLayer {
  int index;  // 0..31
  std::string_view name;
};

inline constexpr std::array<NamedLayer, 4> k_named_layers{{
    {0, "Default"},
    {2, "ignore_raycast"},  // rays skip it by default (Physics::k_default_mask)
    {8, "player_rig"},      // the player rig's own colliders
    {9, "skeleton"},        // drawn only by a camera that reveals bones (the x-ray kill camera)
}};

// The layer called `name`, or nothing for a name the project does not define.
constexpr std::optional<int> layer_named(std::string_view name) {
  for (const NamedLayer& l : k_named_layers)
    if (l.name == name) return l.index;
  return std::nullopt;
}

}  // namespace sl
