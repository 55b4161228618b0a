/*
 * Holds the geometry of the collider shapes and the loading of triangle meshes. A world-space
 * query builds a Frame from the object's transform, turns the point into that unrotated frame,
 * lets the shape answer through closest_local or local_extents, and turns the answer back. Scale
 * travels as a separate argument, so each shape decides what a non-uniform scale does to its
 * dimensions. Enabling and disabling hand the collider to the Physics service, while the queries
 * read the live transform and need no physics world.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect_codecs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace sl {

namespace {

// Scale is kept apart from the pose because a sphere or capsule cannot take a non-uniform scale as
// part of a matrix.
struct Frame {
  Vec3 origin;  // world centre of the shape
  Quat rotation;
  Vec3 scale;
};

Frame frame_of(const Collider& c) {
  const Transform& t = c.transform();
  Frame f;
  f.rotation = t.rotation();
  f.scale = t.lossy_scale();
  // The centre is scaled before it is rotated. An unrotated object at (10, 0, 0) with scale 2 and
  // center (1, 0, 0) puts the shape at (12, 0, 0).
  f.origin = t.position() + f.rotation * (c.center * f.scale);
  return f;
}

Vec3 closest_on_segment(const Vec3& p, const Vec3& a, const Vec3& b) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // A capsule whose caps meet has a segment of no length, and the division below would be by zero.
  if (len2 < k_epsilon) return a;
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Ericson's closest point on a triangle.
Vec3 closest_on_triangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  // Vertex and edge regions are ruled out one after another from these dot products; a point that
  // projects inside the face is the one that reaches the barycentric weights at the end.
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  Vec3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vec3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

Vec3 abs3(const Vec3& v) { return glm::abs(v); }

}  // namespace

// ---------------------------------------------------------------- Collider

void Collider::reflect(TypeBuilder<Collider>& t) {
  t.field("is_trigger", &Collider::is_trigger);
  t.field("center", &Collider::center);
}

Collider::~Collider() {
  // Reporting is off because the derived shape is already destroyed here, so no callback may be
  // handed this collider.
  if (slot_)
    if (Physics* p = world().service<Physics>()) p->remove_collider(*this, false);
}

void Collider::on_enable() {
  if (Physics* p = world().service<Physics>()) p->add_collider(*this);
}

void Collider::on_disable() {
  if (Physics* p = world().service<Physics>()) p->remove_collider(*this);
}

Rigidbody* Collider::attached_rigidbody() const { return object().get_component_in_parent<Rigidbody>(); }

Bounds Collider::bounds() const {
  Frame f = frame_of(*this);
  Vec3 e = local_extents(f.scale);
  // A 2 x 1 x 1 box turned 90 degrees about Y has half extents (1, 0.5, 0.5) before and (0.5, 0.5,
  // 1) after.
  Mat4 r = glm::mat4_cast(f.rotation);
  // The rotated box's half size along each world axis.
  Vec3 half = abs3(Vec3(r[0])) * e.x + abs3(Vec3(r[1])) * e.y + abs3(Vec3(r[2])) * e.z;
  return Bounds{f.origin, half};
}

Vec3 Collider::closest_point(const Vec3& point) const {
  Frame f = frame_of(*this);
  // Only position and rotation are undone. Scale stays in, because closest_local works on scaled
  // dimensions.
  Vec3 local = glm::inverse(f.rotation) * (point - f.origin);
  return f.origin + f.rotation * closest_local(local, f.scale);
}

bool Collider::contains(const Vec3& point) const {
  Frame f = frame_of(*this);
  Vec3 local = glm::inverse(f.rotation) * (point - f.origin);
  // closest_local answers the point itself when it lies inside, so a distance near zero means
  // contained; the tolerance takes in points on the surface despite rounding.
  return glm::length(closest_local(local, f.scale) - local) < 1e-5f;
}

// ---------------------------------------------------------------- shapes

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) { t.field("size", &BoxCollider::size); }
// The absolute value keeps a mirrored (negative) scale from giving closest_local a lower bound
// above the upper one.
Vec3 BoxCollider::local_extents(const Vec3& scale) const { return abs3(size * scale) * 0.5f; }
Vec3 BoxCollider::closest_local(const Vec3& p, const Vec3& scale) const {
  Vec3 e = local_extents(scale);
  return glm::clamp(p, -e, e);
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) { t.field("radius", &SphereCollider::radius); }
float SphereCollider::world_radius(const Vec3& scale) const {
  Vec3 s = abs3(scale);
  // The largest axis wins so the shape stays round: radius 0.5 under scale (1, 3, 2) becomes 1.5.
  return std::abs(radius) * std::max({s.x, s.y, s.z});
}
Vec3 SphereCollider::local_extents(const Vec3& scale) const { return Vec3(world_radius(scale)); }
Vec3 SphereCollider::closest_local(const Vec3& p, const Vec3& scale) const {
  float r = world_radius(scale);
  float len = glm::length(p);
  // A point at the very centre takes the first branch, so len is not zero in the division.
  return len <= r ? p : p * (r / len);
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
  t.field("radius", &CapsuleCollider::radius);
  t.field("height", &CapsuleCollider::height);
  t.field("direction", &CapsuleCollider::direction);
}
void CapsuleCollider::world_dims(const Vec3& scale, float& r, float& half_segment) const {
  Vec3 s = abs3(scale);
  int a = axis();
  float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  r = std::abs(radius) * across;
  // Radius 0.5 and height 2 at scale 1 leave a half segment of 0.5. Height 0.8 would give -0.1,
  // which is held at 0 and makes the capsule a sphere.
  half_segment = std::max(0.0f, std::abs(height) * s[a] * 0.5f - r);
}
Vec3 CapsuleCollider::local_extents(const Vec3& scale) const {
  float r, h;
  world_dims(scale, r, h);
  Vec3 e(r);
  e[axis()] += h;
  return e;
}
Vec3 CapsuleCollider::closest_local(const Vec3& p, const Vec3& scale) const {
  float r, h;
  world_dims(scale, r, h);
  Vec3 a(0), b(0);
  a[axis()] = -h;
  b[axis()] = h;
  Vec3 on = closest_on_segment(p, a, b);
  Vec3 d = p - on;
  float len = glm::length(d);
  // Anything within r of the inner segment is inside, including a point on the segment itself,
  // where len is 0.
  return len <= r ? p : on + d * (r / len);
}

// ---------------------------------------------------------------- meshes

bool TriangleMesh::make_primitive(const std::string& name, TriangleMesh& out) {
  out = {};
  out.primitive = name;
  if (name == "box") {
    // The bits of i pick the side on X, Y and Z: i = 5 gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) out.vertices.push_back(Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    // Two triangles per face, wound so their front faces outward.
    out.indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    // The box is centred on the origin, so a + b + c points outward; a triangle whose normal
    // disagrees gets two indices swapped.
    for (size_t t = 0; t < out.indices.size(); t += 3) {
      Vec3 a = out.vertices[out.indices[t]], b = out.vertices[out.indices[t + 1]], c = out.vertices[out.indices[t + 2]];
      if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0) std::swap(out.indices[t + 1], out.indices[t + 2]);
    }
    return true;
  }
  if (name == "plane") {  // 10 x 10 at y = 0, front +Y
    out.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // For the first triangle the edges (10, 0, 10) and (10, 0, 0) have a cross product along +Y.
    out.indices = {0, 2, 1, 0, 3, 2};
    return true;
  }
  if (name == "quad") {  // 1 x 1 in XY, front -Z (toward a camera looking along +Z)
    out.vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    out.indices = {0, 2, 1, 0, 3, 2};
    return true;
  }
  // The name was stored at the top, so it is cleared again and a failed lookup leaves an empty
  // mesh.
  out = {};
  return false;
}

// An inline mesh is put together in a local and moved into v after every check, so bad data leaves
// v as it was. An unknown primitive name empties v.
bool Codec<TriangleMesh>::load(TriangleMesh& v, const Json& j, LoadContext& ctx, std::string& err) {
  if (j.is_string()) {
    std::string name = j.get<std::string>();
    if (!TriangleMesh::make_primitive(name, v)) {
      err = fmt::format("unknown mesh primitive '{}' (box, plane, quad)", name);
      return false;
    }
    return true;
  }
  if (!j.is_object() || !j.contains("vertices") || !j.contains("indices")) {
    err = "expected a primitive name or {\"vertices\": [...], \"indices\": [...]}";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "vertices" && it.key() != "indices") {
      err = fmt::format("{}: no such key (vertices, indices)", it.key());
      return false;
    }
  TriangleMesh m;
  std::string e;
  if (!Codec<std::vector<Vec3>>::load(m.vertices, j["vertices"], ctx, e)) {
    err = "vertices" + e;
    return false;
  }
  if (!Codec<std::vector<int>>::load(m.indices, j["indices"], ctx, e)) {
    err = "indices" + e;
    return false;
  }
  if (m.indices.size() % 3 != 0) {
    err = fmt::format("indices: {} values is not a whole number of triangles", m.indices.size());
    return false;
  }
  // Collision code indexes vertices without checking, so a bad index has to be stopped while
  // loading.
  for (size_t i = 0; i < m.indices.size(); ++i)
    if (m.indices[i] < 0 || size_t(m.indices[i]) >= m.vertices.size()) {
      err = fmt::format("indices[{}]: {} is not a vertex (there are {})", i, m.indices[i], m.vertices.size());
      return false;
    }
  v = std::move(m);
  return true;
}

Json Codec<TriangleMesh>::save(const TriangleMesh& v, const SaveContext& ctx) {
  // The name alone is written, so code that edits a primitive's vertices must also clear primitive
  // or the edit is not saved.
  if (!v.primitive.empty()) return v.primitive;
  return Json{{"vertices", Codec<std::vector<Vec3>>::save(v.vertices, ctx)}, {"indices", v.indices}};
}

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) { t.field("mesh", &MeshCollider::mesh); }

Vec3 MeshCollider::local_extents(const Vec3& scale) const {
  // The box is symmetric about the collider's centre: vertices from x = 0 to x = 4 give a half
  // extent of 4, not 2.
  Vec3 e(0);
  for (const Vec3& v : mesh.vertices) e = glm::max(e, abs3(v * scale));
  return e;
}

Vec3 MeshCollider::closest_local(const Vec3& p, const Vec3& scale) const {
  // Starting from p means a mesh without triangles answers the point itself.
  Vec3 best = p;
  float best_d = std::numeric_limits<float>::infinity();
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    Vec3 q = closest_on_triangle(p, mesh.vertices[mesh.indices[t]] * scale, mesh.vertices[mesh.indices[t + 1]] * scale,
                                 mesh.vertices[mesh.indices[t + 2]] * scale);
    float d = glm::length(q - p);
    if (d < best_d) best_d = d, best = q;
  }
  return best;
}

SL_REGISTER(Collider)
SL_REGISTER(BoxCollider)
SL_REGISTER(SphereCollider)
SL_REGISTER(CapsuleCollider)
SL_REGISTER(MeshCollider)

}  // namespace sl
