#pragma once
// Marks static geometry for the navigation mesh: a box in the object's space. Walkable boxes give
// the ground agents walk on (their up-facing tops); the others are obstacles carved out of it.
// The mesh is built when a scene activates (or on Navigation::rebuild), so later moves need a rebuild.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class NavMeshSource final : public Component {
  SL_COMPONENT(NavMeshSource, Component)

 public:
  static void reflect(TypeBuilder<NavMeshSource>& t);
  bool wants_frame_hooks() const override { return false; }

  Vec3 size{1, 1, 1};   // box edges in the object's space (scaled by the object's lossy scale), metres
  Vec3 center{0, 0, 0}; // box centre in the object's space
  bool walkable = true; // true: ground agents stand on; false: an obstacle no agent enters

  // The box's eight corners in world space (position, rotation and scale of the object).
  void world_corners(Vec3 (&out)[8]) const;
};

}  // namespace sl
