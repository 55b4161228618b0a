/*
 * Builds a single-tile Detour navigation mesh from a list of boxes, using Recast. Box triangles
 * are marked walkable or not and rasterised into a height field, which is filtered, compacted,
 * cleared of obstacle volumes and shrunk by the agent radius. Regions, contours, polygons and a
 * detail mesh follow, and the result is packed for Detour. Each stage reads what the one before it
 * left, so their order is fixed. A failure returns null with a reason in the error string and a
 * polygon count of 0.
 */
#include "engine/nav/detail/nav_build.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <memory>

namespace sl::detail {
namespace {

// Beyond this the build would take seconds and hundreds of megabytes; a bigger cell is the fix.
constexpr long k_max_cells = 4096L * 4096L;

// Recast objects must go back through their matching rcFree function, not delete. One overload per
// type lets the early returns below release whatever has been built so far.
struct Freer {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using Owned = std::unique_ptr<T, Freer>;

// Corner indices work as bits: 1, 2 and 4 step along the box's three edges from corner 0. Faces
// come in pairs, so face f lies across edge f / 2, with odd f on the far side; face 3 holds the
// corners with bit 2 set.
constexpr int k_faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};

// Appends the box's 12 triangles wound so that Recast sees their normals pointing outward
// (a walkable top must face up whatever the box's rotation).
void add_box(const NavBox& b, std::vector<float>& verts, std::vector<int>& tris) {
  // Boxes share no vertices, so a box's indices are shifted by the number already stored: 0 for
  // the first, 8 for the second.
  const int base = int(verts.size() / 3);
  Vec3 mid(0);
  for (const Vec3& c : b.corners) {
    verts.insert(verts.end(), {c.x, c.y, c.z});
    mid += c * 0.125f;
  }
  const Vec3 axis[3] = {b.corners[1] - b.corners[0], b.corners[2] - b.corners[0], b.corners[4] - b.corners[0]};
  for (int f = 0; f < 6; ++f) {
    const int* q = k_faces[f];
    Vec3 face_mid = (b.corners[q[0]] + b.corners[q[1]] + b.corners[q[2]] + b.corners[q[3]]) * 0.25f;
    Vec3 out = face_mid - mid;
    if (glm::dot(out, out) < 1e-12f) {
      // A flat box: its faces coincide, so take the face's axis from the other two edges.
      int k = f / 2;
      // With edges along x, y and z and no height, faces 2 and 3 get z cross x, which is +y,
      // negated for face 2. Face 3 then points up and can be walked on.
      out = glm::cross(axis[(k + 1) % 3], axis[(k + 2) % 3]) * ((f % 2) ? 1.0f : -1.0f);
    }
    // Splits the quad into corners 0, 1, 2 and 0, 2, 3, then swaps two indices where the normal
    // points inward, since the winding decides which way Recast thinks a triangle faces.
    for (int t = 0; t < 2; ++t) {
      int i0 = q[0], i1 = q[t + 1], i2 = q[t + 2];
      Vec3 n = glm::cross(b.corners[i1] - b.corners[i0], b.corners[i2] - b.corners[i0]);
      if (glm::dot(n, out) < 0) std::swap(i1, i2);
      tris.insert(tris.end(), {base + i0, base + i1, base + i2});
    }
  }
}

// Convex hull of the corners seen from above (x, z), counter-clockwise; the obstacle's footprint.
std::vector<float> footprint(const NavBox& b, float& ymin, float& ymax) {
  std::array<Vec2, 8> p;
  ymin = b.corners[0].y;
  ymax = ymin;
  for (int i = 0; i < 8; ++i) {
    p[i] = Vec2(b.corners[i].x, b.corners[i].z);
    ymin = std::min(ymin, b.corners[i].y);
    ymax = std::max(ymax, b.corners[i].y);
  }
  // Sorting by x, then z, is what the two hull passes need. Points that repeat or lie on a
  // straight edge give a cross product of 0 and are dropped, so an upright box's 8 corners shrink
  // to 4.
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 c) { return a.x < c.x || (a.x == c.x && a.y < c.y); });
  auto cross = [](Vec2 o, Vec2 a, Vec2 c) { return (a.x - o.x) * (c.y - o.y) - (a.y - o.y) * (c.x - o.x); };
  std::vector<Vec2> h(16);
  int k = 0;
  for (int i = 0; i < 8; ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The way back starts at 6 because point 7 already ends the first chain, and lo stops this pass
  // from removing points of that chain.
  for (int i = 6, lo = k + 1; i >= 0; --i) {
    while (k >= lo && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  std::vector<float> out;
  // The last hull point repeats the first, so it is left out. A vertical sheet yields 2 points, or
  // 6 floats, which the caller skips.
  for (int i = 0; i + 1 < k; ++i) out.insert(out.end(), {h[i].x, ymin, h[i].y});
  return out;
}

}  // namespace

// The caller owns the returned mesh and releases it with dtFreeNavMesh.
dtNavMesh* build_nav_mesh(const std::vector<NavBox>& boxes, const NavBuildSettings& s, int& polygons, std::string& error) {
  polygons = 0;
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  for (const NavBox& b : boxes) {
    size_t first = tris.size() / 3;
    add_box(b, verts, tris);
    // New triangles start as not walkable. The marking below changes only those within the slope
    // limit, so steep sides and obstacles keep this value yet are still rasterised.
    areas.resize(tris.size() / 3, RC_NULL_AREA);
    if (b.walkable) {
      rcContext none(false);
      rcMarkWalkableTriangles(&none, s.max_slope, verts.data(), int(verts.size() / 3), tris.data() + first * 3,
                              int(tris.size() / 3 - first), areas.data() + first);
    }
  }
  // An empty list also stops here, as none_of is true for it; the bounds step below needs at least
  // one vertex.
  if (std::none_of(boxes.begin(), boxes.end(), [](const NavBox& b) { return b.walkable; })) {
    error = "no walkable NavMeshSource";
    return nullptr;
  }

  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = s.cell_size;
  cfg.ch = s.cell_height;
  cfg.walkableSlopeAngle = s.max_slope;
  // Rounded to the strict side: with 0.25 high cells, a height of 1.8 needs 8 cells (7.2 rounded
  // up), while a climb of 0.4 allows 1 (1.6 rounded down).
  cfg.walkableHeight = int(std::ceil(s.agent_height / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.max_climb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agent_radius / cfg.cs));
  cfg.maxEdgeLen = int(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region sizes count cells, so their real area changes with cell_size: 64 cells of 0.5 cover 16
  // square units.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts.data(), int(verts.size() / 3), cfg.bmin, cfg.bmax);
  // Room above the highest top so agents standing there have headroom in the grid.
  cfg.bmax[1] += s.agent_height;
  // Checked in double before Recast turns the sizes into ints: huge or broken bounds would
  // overflow them and pass the cell limit as a negative or wrapped count.
  const double cells_x = (double(cfg.bmax[0]) - double(cfg.bmin[0])) / double(cfg.cs);
  const double cells_z = (double(cfg.bmax[2]) - double(cfg.bmin[2])) / double(cfg.cs);
  // The comparisons are written negated so that NaN, which fails any comparison, is rejected too.
  if (!(cfg.cs > 0) || !(cfg.ch > 0) || !std::isfinite(cells_x) || !std::isfinite(cells_z) || !(cells_x * cells_z <= double(k_max_cells)) ||
      !std::isfinite(cfg.bmin[1]) || !std::isfinite(cfg.bmax[1])) {
    error = fmt::format("the level is {:.0f} x {:.0f} cells, over the limit of {}; raise cell_size or bring the sources closer", cells_x, cells_z, k_max_cells);
    return nullptr;
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Recast rounds to the nearest cell, which can pass the limit again: 8192.5 x 2047.5 is under
  // it, but 8193 x 2048 is not.
  if (long(cfg.width) * long(cfg.height) > k_max_cells) {
    error = fmt::format("the level is {} x {} cells; raise cell_size", cfg.width, cfg.height);
    return nullptr;
  }

  Owned<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "out of memory for the height field";
    return nullptr;
  }
  if (!rcRasterizeTriangles(&ctx, verts.data(), int(verts.size() / 3), tris.data(), areas.data(), int(tris.size() / 3), *solid,
                            cfg.walkableClimb)) {
    error = "could not rasterise the sources";
    return nullptr;
  }
  // This filter can make low steps walkable again, so it runs before the two that remove ledges
  // and spots with too little headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    error = "could not build the compact height field";
    return nullptr;
  }
  // The compact field has its own copy of the data, so the larger memory can go before the later
  // stages allocate theirs.
  solid.reset();
  // Boxes are hollow to the rasteriser, so an obstacle's whole volume is carved out as well
  // (from a step below its base), before erosion keeps the agent radius clear of it.
  for (const NavBox& b : boxes) {
    if (b.walkable) continue;
    float ymin = 0, ymax = 0;
    std::vector<float> poly = footprint(b, ymin, ymax);
    if (poly.size() < 9) continue;  // no footprint (a vertical sheet is rasterised already)
    // Clears floors in this height range: for an obstacle from 0 to 2 and a climb of 0.5, floors
    // from -0.5 to 2 are blocked, and one at 3 stays.
    rcMarkConvexPolyArea(&ctx, poly.data(), int(poly.size() / 3), ymin - s.max_climb, ymax, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "could not build regions";
    return nullptr;
  }
  Owned<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    error = "could not build contours";
    return nullptr;
  }
  Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
    error = "could not build polygons";
    return nullptr;
  }
  Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    error = "could not build the detail mesh";
    return nullptr;
  }
  if (pmesh->npolys == 0) {
    error = "no walkable ground is left once the agent radius is kept clear";
    return nullptr;
  }
  // Detour stores vertex indices in 16 bits.
  if (pmesh->nverts >= 0xffff) {
    error = fmt::format("{} vertices is too many for one mesh; raise cell_size", pmesh->nverts);
    return nullptr;
  }
  // Recast leaves the flags at 0, and Detour's default query filter passes over polygons without a
  // flag set.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  // These three are in world units, unlike the cell counts given to Recast above.
  p.walkableHeight = s.agent_height;
  p.walkableRadius = s.agent_radius;
  p.walkableClimb = s.max_climb;
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    error = "could not pack the navigation mesh";
    return nullptr;
  }
  dtNavMesh* mesh = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA the mesh owns the data once init succeeds. Until then it is still ours,
  // so the failure path frees both.
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    dtFreeNavMesh(mesh);
    error = "could not start the navigation mesh";
    return nullptr;
  }
  polygons = pmesh->npolys;
  return mesh;
}

}  // namespace sl::detail
