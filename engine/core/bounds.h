#pragma once
// An axis-aligned box in world or object space, shared by rendering and physics.
#include "engine/core/math.h"

namespace sl {

// An axis-aligned box.
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};  // half the size on each axis, never negative

  static Bounds from_min_max(const Vec3& min, const Vec3& max);
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool contains(const Vec3& p) const;          // edges included
  bool intersects(const Bounds& other) const;  // touching counts
  void encapsulate(const Vec3& p);
  void encapsulate(const Bounds& other);
  // The box around this one after a transform (a world AABB from an object-space one).
  Bounds transformed(const Mat4& m) const;
  bool operator==(const Bounds&) const = default;
};

}  // namespace sl
