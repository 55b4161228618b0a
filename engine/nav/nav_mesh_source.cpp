/*
 * Turns a box given by size and centre into eight world-space corners, which Navigation::rebuild
 * collects as input for the mesh.
 */
#include "engine/nav/nav_mesh_source.h"

#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"

namespace sl {

SL_REGISTER(NavMeshSource)

void NavMeshSource::reflect(TypeBuilder<NavMeshSource>& t) {
  t.field("size", &NavMeshSource::size);
  t.field("center", &NavMeshSource::center);
  t.field("walkable", &NavMeshSource::walkable);
}

void NavMeshSource::world_corners(Vec3 (&out)[8]) const {
  const Mat4 m = transform().local_to_world();
  const Vec3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    // The bit order must match NavBox::corners: index 5 (binary 101) is +x, -y, +z.
    Vec3 local = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    out[i] = Vec3(m * Vec4(local, 1));
  }
}

}  // namespace sl
