#pragma once
// Turns boxes into a Detour navigation mesh with Recast (one solo tile).
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/navigation.h"

class dtNavMesh;

namespace sl::detail {

struct NavBox {
  Vec3 corners[8];  // indexed by bits: 1 = +x, 2 = +y, 4 = +z (object space)
  bool walkable = true;
};

// A new mesh (free with dtFreeNavMesh), or null with `error` set. `polygons` gets the polygon count.
dtNavMesh* build_nav_mesh(const std::vector<NavBox>& boxes, const NavBuildSettings& settings, int& polygons, std::string& error);

}  // namespace sl::detail
