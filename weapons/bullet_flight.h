#pragma once
// What the plain bullets (simple_bullet_mover, player_bullet_mover) share: when a bullet cannot
// fly at all, and how long one may be on its way before it is taken out of the scene.
#include <cmath>

#include "engine/core/math.h"

namespace bullet_flight {

// Scaled seconds; far beyond any shot in a level at the slowest bullet speed (300 m/s).
inline constexpr float k_max_flight = 10;

// Why a bullet with this target and speed would never arrive, or null when it can fly. The
// origin stands for "no target given": the shooter sets the point after cloning.
inline const char* cannot_fly(const sl::Vec3& target, float speed) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return "its target is not a point";
  if (target == sl::Vec3(0)) return "it has no target";
  if (!std::isfinite(speed) || speed <= 0) return "it has no speed";
  return nullptr;
}

}  // namespace bullet_flight
