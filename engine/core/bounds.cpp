/*
 * Keeps boxes as a center and half sizes, which makes overlap tests simple distance comparisons
 * per axis. Growing a box goes through its corners and from_min_max().
 */
#include "engine/core/bounds.h"

#include <algorithm>
#include <cmath>

namespace sl {

Bounds Bounds::from_min_max(const Vec3& min, const Vec3& max) {
  // Corners may come in any order; sorting them keeps the extents from going negative.
  Vec3 lo = glm::min(min, max), hi = glm::max(min, max);
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool Bounds::contains(const Vec3& p) const {
  Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::intersects(const Bounds& o) const {
  Vec3 d = glm::abs(o.center - center), r = extents + o.extents;
  // Boxes that just touch count as intersecting.
  return d.x <= r.x && d.y <= r.y && d.z <= r.z;
}

void Bounds::encapsulate(const Vec3& p) { *this = from_min_max(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::encapsulate(const Bounds& o) { *this = from_min_max(glm::min(min(), o.min()), glm::max(max(), o.max())); }

Bounds Bounds::transformed(const Mat4& m) const {
  // The extents of a box under a linear map are |M| * extents (Arvo's method).
  Vec3 c = Vec3(m * Vec4(center, 1.0f));
  // A quarter turn about z takes extents (2, 1, 1) to (1, 2, 1).
  Vec3 e{0};
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) e[row] += std::abs(m[col][row]) * extents[col];
  return {c, e};
}

}  // namespace sl
