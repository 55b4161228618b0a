#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <unordered_map>

#include "engine/core/assets.h"
#include "engine/core/world.h"

namespace sl {

// ---------------------------------------------------------------- bounds


// ---------------------------------------------------------------- mesh

void Mesh::recalculate_bounds() {
  if (positions.empty()) {
    bounds = {};
    return;
  }
  Vec3 lo = positions[0], hi = positions[0];
  for (const Vec3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bounds = Bounds::from_min_max(lo, hi);
}

std::vector<int8_t> Mesh::closed_facing() const {
  const size_t n = indices.size() / 3;
  std::vector<int8_t> out(n, 0);
  for (uint32_t i : indices)
    if (i >= positions.size()) return out;
  // Facets split their corners, so corners are matched by position (to a tenth of a millimetre,
  // so a seam worked out twice still meets).
  using Key = std::array<int64_t, 3>;
  struct KeyHash {
    size_t operator()(const Key& k) const noexcept {
      return size_t((uint64_t(k[0]) * 0x9e3779b97f4a7c15ull) ^ (uint64_t(k[1]) * 0xc2b2ae3d27d4eb4full) ^ (uint64_t(k[2]) * 0x165667b19e3779f9ull));
    }
  };
  std::unordered_map<Key, uint32_t, KeyHash> ids;
  std::vector<uint32_t> corner(positions.size());
  std::vector<Vec3> at;
  for (size_t i = 0; i < positions.size(); ++i) {
    const Vec3& p = positions[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || glm::any(glm::greaterThan(glm::abs(p), Vec3(1e9f)))) return out;
    const Key key{std::llround(double(p.x) * 1e4), std::llround(double(p.y) * 1e4), std::llround(double(p.z) * 1e4)};
    auto [it, added] = ids.try_emplace(key, uint32_t(at.size()));
    if (added) at.push_back(p);
    corner[i] = it->second;
  }
  // Parts are the triangles joined through shared edges; a part is closed when each of its
  // edges is met once in each direction.
  std::vector<uint32_t> part(at.size());
  for (uint32_t i = 0; i < part.size(); ++i) part[i] = i;
  auto root = [&](uint32_t i) {
    while (part[i] != i) i = part[i] = part[part[i]];
    return i;
  };
  std::unordered_map<uint64_t, int> edges;
  auto corners = [&](size_t t) {
    return std::array<uint32_t, 3>{corner[indices[3 * t]], corner[indices[3 * t + 1]], corner[indices[3 * t + 2]]};
  };
  for (size_t t = 0; t < n; ++t) {
    const auto c = corners(t);
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;  // a sliver covers nothing
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = c[size_t(e)], b = c[size_t((e + 1) % 3)];
      ++edges[uint64_t(a) << 32 | b];
      --edges[uint64_t(b) << 32 | a];
      part[root(a)] = root(b);
    }
  }
  struct Part {
    bool open = false;
    double volume = 0, spread = 0;  // signed volume; the sum of its pieces' sizes
  };
  std::unordered_map<uint32_t, Part> parts;
  for (const auto& [edge, count] : edges)
    if (count != 0) parts[root(uint32_t(edge >> 32))].open = true;
  // Signed volume about one of the part's own corners (for a closed part the point does not
  // matter; a near one keeps the sum well conditioned).
  for (size_t t = 0; t < n; ++t) {
    const uint32_t r = root(corners(t)[0]);
    const Vec3& o = at[r];
    const glm::dvec3 a(positions[indices[3 * t]] - o), b(positions[indices[3 * t + 1]] - o), c(positions[indices[3 * t + 2]] - o);
    const double v = glm::dot(a, glm::cross(b, c)) / 6.0;
    Part& pt = parts[r];
    pt.volume += v;
    pt.spread += std::abs(v);
  }
  for (size_t t = 0; t < n; ++t) {
    const Part& pt = parts[root(corners(t)[0])];
    // A flat part (a two-sided card) has no inside to tell its faces by.
    if (pt.open || std::abs(pt.volume) <= 1e-3 * pt.spread) continue;
    out[t] = pt.volume > 0 ? 1 : -1;
  }
  return out;
}

std::string Mesh::validate() const {
  if (indices.size() % 3 != 0) return fmt::format("{} indices is not a whole number of triangles", indices.size());
  if (!normals.empty() && normals.size() != positions.size())
    return fmt::format("{} normals for {} positions", normals.size(), positions.size());
  if (!uvs.empty() && uvs.size() != positions.size()) return fmt::format("{} uvs for {} positions", uvs.size(), positions.size());
  if (!colors.empty() && colors.size() != positions.size()) return fmt::format("{} colours for {} positions", colors.size(), positions.size());
  if (joint_ids.size() != weights.size() || (!joint_ids.empty() && joint_ids.size() != positions.size()))
    return fmt::format("{} joint sets and {} weights for {} positions", joint_ids.size(), weights.size(), positions.size());
  if (joints.size() > k_max_joints) return fmt::format("{} joints is over the limit of {}", joints.size(), k_max_joints);
  for (size_t j = 0; j < joints.size(); ++j)
    if (joints[j].parent >= int(j)) return fmt::format("joint {} has parent {}, which does not come before it", j, joints[j].parent);
  for (size_t i = 0; i < joint_ids.size(); ++i)
    for (int k = 0; k < 4; ++k)
      if (weights[i][k] > 0 && joint_ids[i][k] >= joints.size())
        return fmt::format("vertex {} names joint {} of {}", i, joint_ids[i][k], joints.size());
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= positions.size())
      return fmt::format("index {} at {} is past the {} positions", indices[i], i, positions.size());
  return {};
}

namespace {

constexpr float k_pi = 3.14159265358979f;

struct Builder {
  Mesh& m;
  uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return uint32_t(m.positions.size() - 1);
  }
  // Adds a triangle wound so that it faces `facing`.
  void triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& facing) {
    const auto& p = m.positions;
    if (glm::dot(glm::cross(p[b] - p[a], p[c] - p[a]), facing) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
  }
  // A flat rectangle centred on `c`, spanning `u` (texture right) and `v` (texture up).
  void quad(const Vec3& c, const Vec3& u, const Vec3& v, const Vec3& n, Vec2 uv_scale = {1, 1}) {
    uint32_t i00 = vertex(c - u * 0.5f - v * 0.5f, n, Vec2(0, 0) * uv_scale);
    uint32_t i10 = vertex(c + u * 0.5f - v * 0.5f, n, Vec2(1, 0) * uv_scale);
    uint32_t i11 = vertex(c + u * 0.5f + v * 0.5f, n, Vec2(1, 1) * uv_scale);
    uint32_t i01 = vertex(c - u * 0.5f + v * 0.5f, n, Vec2(0, 1) * uv_scale);
    triangle(i00, i01, i11, n);
    triangle(i00, i11, i10, n);
  }
  // A grid of quads (for the plane, so lighting and fog have vertices to work with).
  void grid(float size, int cells) {
    const int n = cells + 1;
    const uint32_t base = uint32_t(m.positions.size());
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x) {
        float u = float(x) / float(cells), v = float(z) / float(cells);
        vertex({(u - 0.5f) * size, 0, (v - 0.5f) * size}, vec3::up, {u, v});
      }
    for (int z = 0; z < cells; ++z)
      for (int x = 0; x < cells; ++x) {
        uint32_t a = base + uint32_t(z * n + x), b = a + 1, c = a + uint32_t(n), d = c + 1;
        triangle(a, c, d, vec3::up);
        triangle(a, d, b, vec3::up);
      }
  }
  // A surface of revolution about Y from a profile of (radius, y, normal in the r-y plane),
  // listed top to bottom. Rings of radius 0 are poles.
  struct ProfilePoint {
    float r, y;
    Vec2 normal;  // (radial, y)
    float v;      // texture v
  };
  void lathe(const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t base = uint32_t(m.positions.size());
    const uint32_t stride = uint32_t(segments + 1);
    for (const ProfilePoint& pp : profile)
      for (int j = 0; j <= segments; ++j) {
        float t = float(j) / float(segments), a = t * 2 * k_pi;
        float s = std::sin(a), c = std::cos(a);
        vertex({pp.r * s, pp.y, pp.r * c}, glm::normalize(Vec3(pp.normal.x * s, pp.normal.y, pp.normal.x * c)), {t, pp.v});
      }
    for (size_t i = 0; i + 1 < profile.size(); ++i)
      for (int j = 0; j < segments; ++j) {
        uint32_t a = base + uint32_t(i) * stride + uint32_t(j), c = a + 1, b = a + stride, d = b + 1;
        Vec3 out = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
        // Skip the triangles that collapse at a pole.
        if (profile[i].r > 0) triangle(a, b, c, out);
        if (profile[i + 1].r > 0) triangle(c, b, d, out);
      }
  }
  void disc(float y, float radius, const Vec3& n, int segments) {
    uint32_t centre = vertex({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    for (int j = 0; j <= segments; ++j) {
      float a = float(j) / float(segments) * 2 * k_pi, s = std::sin(a), c = std::cos(a);
      ring.push_back(vertex({radius * s, y, radius * c}, n, {0.5f + 0.5f * s, 0.5f + 0.5f * c}));
    }
    for (int j = 0; j < segments; ++j) triangle(centre, ring[size_t(j)], ring[size_t(j) + 1], n);
  }
};

constexpr int k_segments = 24;
constexpr int k_rings = 16;

void make_sphere(Builder& b, float radius, float top, float bottom, int rings) {
  // Rings from the north pole to the south. A capsule splits the sphere at the equator and
  // moves the halves to `top` and `bottom`; the doubled equator ring makes its straight side.
  std::vector<Builder::ProfilePoint> profile;
  const float low = bottom - radius, total = 2 * radius + (top - bottom);
  auto push = [&](float r, float y, float nr, float ny) { profile.push_back({r, y, {nr, ny}, (y - low) / total}); };
  for (int i = 0; i <= rings; ++i) {
    float phi = float(i) / float(rings) * k_pi;  // 0 at the top
    float ny = std::cos(phi), nr = std::sin(phi);
    float r = (i == 0 || i == rings) ? 0.0f : radius * nr;
    if (i == rings / 2 && top != bottom) {
      push(r, top + radius * ny, nr, ny);
      push(r, bottom + radius * ny, nr, ny);
    } else {
      push(r, radius * ny + (i < rings / 2 ? top : bottom), nr, ny);
    }
  }
  b.lathe(profile, k_segments);
}

}  // namespace

bool Mesh::is_primitive(std::string_view name) {
  for (std::string_view p : {"box", "cube", "sphere", "capsule", "cylinder", "plane", "quad"})
    if (p == name) return true;
  return false;
}

std::shared_ptr<Mesh> Mesh::primitive(std::string_view name) {
  if (!is_primitive(name)) return nullptr;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::string(name);
  Builder b{*mesh};
  if (name == "box" || name == "cube") {
    const Vec3 x = vec3::right, y = vec3::up, z = vec3::forward;
    b.quad(z * 0.5f, -x, y, z);    // back (+Z), seen from behind: texture right is -X
    b.quad(-z * 0.5f, x, y, -z);   // front (-Z)
    b.quad(x * 0.5f, z, y, x);
    b.quad(-x * 0.5f, -z, y, -x);
    b.quad(y * 0.5f, x, z, y);
    b.quad(-y * 0.5f, x, -z, -y);
  } else if (name == "sphere") {
    make_sphere(b, 0.5f, 0, 0, k_rings);
  } else if (name == "capsule") {
    make_sphere(b, 0.5f, 0.5f, -0.5f, k_rings);
  } else if (name == "cylinder") {
    b.lathe({{0.5f, 1, {1, 0}, 1}, {0.5f, -1, {1, 0}, 0}}, k_segments);
    b.disc(1, 0.5f, vec3::up, k_segments);
    b.disc(-1, 0.5f, -vec3::up, k_segments);
  } else if (name == "plane") {
    b.grid(10, 10);
  } else if (name == "quad") {
    b.quad(vec3::zero, vec3::right, vec3::up, -vec3::forward);
  }
  mesh->recalculate_bounds();
  return mesh;
}

namespace {
Mesh::ModelReader& model_reader() {
  static Mesh::ModelReader reader;
  return reader;
}
}  // namespace

void Mesh::set_model_reader(ModelReader reader) { model_reader() = std::move(reader); }
bool Mesh::has_model_reader() { return bool(model_reader()); }

std::shared_ptr<const Mesh> Mesh::load(World& world, const std::string& name, std::string& error) {
  if (auto p = primitive(name)) return p;
  if (!World::is_valid_scene_name(name)) {
    error = fmt::format("'{}' is not a mesh name", name);
    return nullptr;
  }
  const auto dir = world.config().content_dir / "models";
  std::filesystem::path file;
  for (const char* ext : {".gltf", ".glb"})
    if (std::filesystem::exists(dir / (name + ext))) {
      file = dir / (name + ext);
      break;
    }
  const std::string label = file.empty() ? fmt::format("models/{}.gltf", name) : "models/" + file.filename().string();
  if (file.empty()) {
    error = fmt::format("no primitive '{}' and no models/{}.gltf or .glb", name, name);
    return nullptr;
  }
  if (!has_model_reader()) {
    error = fmt::format("{}: this build has no glTF reader (register_engine_types() installs it)", label);
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  std::string e;
  if (!model_reader()(file, *mesh, e)) {
    error = fmt::format("{}: {}", label, e);
    return nullptr;
  }
  if (std::string bad = mesh->validate(); !bad.empty()) {
    error = fmt::format("{}: {}", label, bad);
    return nullptr;
  }
  mesh->recalculate_bounds();
  return mesh;
}

}  // namespace sl
