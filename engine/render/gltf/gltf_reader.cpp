// The glTF 2.0 reader for Mesh assets (.gltf and .glb, through TinyGLTF); part of the render
// module, installed as the model reader by register_engine_types().
#include "engine/render/gltf/gltf_reader.h"

#include <tiny_gltf.h>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <cmath>
#include <map>
#include <set>

#include "engine/anim/clip.h"
#include "engine/core/content_reader.h"
#include "engine/render/mesh.h"

namespace sl {
namespace {

// An accessor checked against what exists before anything is read: its view, buffer, offsets,
// stride, count and component type. `first` is where element 0 starts, `stride` the step.
struct CheckedAccessor {
  // Points into the Model's own buffer bytes, so it stays valid just as long as that Model lives
  // and its buffers are not resized.
  const unsigned char* first = nullptr;
  size_t stride = 0;
  size_t count = 0;
};

// Gate for the three accessor readers below. Each index in the chain accessor, buffer view, buffer
// is range-checked before it is followed, and then the byte range is proved to fit. On failure err
// says which link broke and the result is empty.
std::optional<CheckedAccessor> check_accessor(const tinygltf::Model& m, int index, std::string& err) {
  if (index < 0 || size_t(index) >= m.accessors.size()) {
    err = fmt::format("accessor {} of {}", index, m.accessors.size());
    return std::nullopt;
  }
  const auto& a = m.accessors[size_t(index)];
  if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) {
    err = fmt::format("accessor {}: buffer view {} of {} (sparse accessors are not supported)", index, a.bufferView, m.bufferViews.size());
    return std::nullopt;
  }
  const auto& view = m.bufferViews[size_t(a.bufferView)];
  if (view.buffer < 0 || size_t(view.buffer) >= m.buffers.size()) {
    err = fmt::format("buffer view {}: buffer {} of {}", a.bufferView, view.buffer, m.buffers.size());
    return std::nullopt;
  }
  const auto& buf = m.buffers[size_t(view.buffer)];
  const int comp = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
  const int comps = tinygltf::GetNumComponentsInType(uint32_t(a.type));
  if (comp <= 0 || comps <= 0) {
    err = fmt::format("accessor {}: unknown component type {} or type {}", index, a.componentType, a.type);
    return std::nullopt;
  }
  // Capping the count first keeps the (count - 1) * stride product below small. The factor 3
  // leaves room for index accessors, which share this check; the vertex readers apply the tighter
  // limit themselves.
  if (a.count > content_limit::k_max_model_vertices * 3) {
    err = fmt::format("accessor {}: {} elements is over the limit of {}", index, a.count, content_limit::k_max_model_vertices * 3);
    return std::nullopt;
  }
  const size_t elem = size_t(comp) * size_t(comps);
  // A view stride of 0 means tightly packed elements, so the step is the element size: 12 bytes
  // for three floats.
  const size_t stride = view.byteStride ? view.byteStride : elem;
  if (view.byteStride && (view.byteStride < 4 || view.byteStride > 252 || view.byteStride < elem)) {
    err = fmt::format("buffer view {}: byte stride {} for elements of {} bytes", a.bufferView, view.byteStride, elem);
    return std::nullopt;
  }
  // Every sum below is of numbers already known to be within the buffer, so none overflows.
  const size_t size = buf.data.size();
  // The offset is tested first, so size - byteOffset cannot wrap below zero. Writing it as offset
  // + length > size could overflow on large values.
  if (view.byteOffset > size || view.byteLength > size - view.byteOffset) {
    err = fmt::format("buffer view {}: bytes {}+{} are past buffer {} of {} bytes", a.bufferView, view.byteOffset, view.byteLength, view.buffer, size);
    return std::nullopt;
  }
  // The last element needs just its own bytes, not a full stride: 3 elements of 12 bytes at stride
  // 16 need 2 * 16 + 12 = 44 bytes, not 48. The count > 0 test keeps count - 1 from wrapping, so
  // an empty accessor passes.
  if (a.byteOffset > view.byteLength ||
      (a.count > 0 && (a.count - 1) * stride + elem > view.byteLength - a.byteOffset)) {
    err = fmt::format("accessor {}: {} elements from byte {} read past its buffer view of {} bytes", index, a.count, a.byteOffset, view.byteLength);
    return std::nullopt;
  }
  return CheckedAccessor{buf.data.data() + view.byteOffset + a.byteOffset, stride, a.count};
}

// Strict reader: the accessor must hold 32-bit floats with exactly `want` components. It packs
// them tightly into `out`, so element i starts at i * want whatever the stride in the file was.
bool read_floats(const tinygltf::Model& m, int index, int want, std::vector<float>& out, size_t& count, std::string& err) {
  auto c = check_accessor(m, index, err);
  if (!c) return false;
  const auto& a = m.accessors[size_t(index)];
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || tinygltf::GetNumComponentsInType(uint32_t(a.type)) != want) {
    err = fmt::format("accessor {} is not {} floats per element", index, want);
    return false;
  }
  if (c->count > content_limit::k_max_model_vertices) {
    err = fmt::format("accessor {}: {} vertices is over the limit of {}", index, c->count, content_limit::k_max_model_vertices);
    return false;
  }
  count = c->count;
  out.resize(c->count * size_t(want));
  // Copied by bytes, because elements may be interleaved with other attributes and need not be
  // aligned for float access.
  for (size_t i = 0; i < c->count; ++i) std::memcpy(&out[i * size_t(want)], c->first + i * c->stride, sizeof(float) * size_t(want));
  return true;
}

// Any numeric accessor of `want` components as floats; normalized integers map to 0..1, plain
// integers keep their value (joint indices).
bool read_numbers(const tinygltf::Model& m, int index, int want, std::vector<float>& out, size_t& count, std::string& err) {
  auto c = check_accessor(m, index, err);
  if (!c) return false;
  const auto& a = m.accessors[size_t(index)];
  const int comps = tinygltf::GetNumComponentsInType(uint32_t(a.type));
  // One component fewer than wanted is accepted, so with want = 4 a three-component RGB colour
  // passes and the prefilled 1.0 stays in its fourth place.
  if (comps < want - 1 || comps > want || comps < 1) {
    err = fmt::format("accessor {} has {} components, not {}", index, comps, want);
    return false;
  }
  if (c->count > content_limit::k_max_model_vertices) {
    err = fmt::format("accessor {}: {} vertices is over the limit of {}", index, c->count, content_limit::k_max_model_vertices);
    return false;
  }
  const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
  count = c->count;
  out.assign(c->count * size_t(want), 1.0f);  // a missing fourth colour component is opaque
  for (size_t i = 0; i < c->count; ++i)
    for (int k = 0; k < comps; ++k) {
      const unsigned char* p = c->first + i * c->stride + size_t(k * size);
      float v = 0;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
        // The normalized flag decides the meaning: byte 51 becomes 51 / 255 = 0.2 as a weight or
        // colour, while a plain joint index 7 stays 7.0.
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = a.normalized ? float(*p) / 255.0f : float(*p); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t u; std::memcpy(&u, p, 2); v = a.normalized ? float(u) / 65535.0f : float(u); break; }
        default: err = fmt::format("accessor {}: component type {} is not allowed here", index, a.componentType); return false;
      }
      // Just the float case can fail this; the integer cases give finite values by construction.
      if (!std::isfinite(v)) {
        err = fmt::format("accessor {}: element {} is not a finite number", index, i);
        return false;
      }
      out[i * size_t(want) + size_t(k)] = v;
    }
  return true;
}

// Widens 8, 16 or 32 bit indices to 32 bits. The values are not compared with a vertex count here,
// since this function does not know it; add_primitive does that while it builds triangles.
bool read_indices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out, std::string& err) {
  auto c = check_accessor(m, index, err);
  if (!c) return false;
  const auto& a = m.accessors[size_t(index)];
  if (tinygltf::GetNumComponentsInType(uint32_t(a.type)) != 1) {
    err = fmt::format("accessor {}: indices are single numbers", index);
    return false;
  }
  out.resize(c->count);
  for (size_t i = 0; i < c->count; ++i) {
    const unsigned char* p = c->first + i * c->stride;
    switch (a.componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t v; std::memcpy(&v, p, 2); out[i] = v; break; }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
      default: err = fmt::format("accessor {} has an index type glTF does not allow", index); return false;
    }
  }
  return true;
}

// A node's transform relative to its parent. A full 16-number matrix wins; otherwise the parts
// present are combined as translation * rotation * scale, a missing part counting as identity.
// Scale therefore acts first: translation (1, 0, 0) with scale 2 takes the point (1, 0, 0) to (3,
// 0, 0).
Mat4 node_matrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    Mat4 m;
    // Both glTF and glm store matrices column by column, so the numbers are copied in order
    // without a transpose.
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(n.matrix[size_t(i)]);
    return m;
  }
  Mat4 m(1.0f);
  if (n.translation.size() == 3) m = glm::translate(m, Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
  // glTF lists a quaternion as x, y, z, w, while this constructor takes w first.
  if (n.rotation.size() == 4) m *= glm::mat4_cast(Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
  if (n.scale.size() == 3) m = glm::scale(m, Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2])));
  return m;
}

// A mesh being read, with the skin its nodes name (-1 for none).
struct Built : Mesh {
  // Set by add_node once a skinned node's primitives are in; read_gltf_checked uses it to decide
  // whether a skeleton has to be read.
  int skin = -1;
};

// Appends one primitive to the merged model, converting positions, normals, UVs and winding on the
// way. A failure can leave `out` partly filled, so the caller has to drop the whole Built, as
// read_gltf_checked does by returning before it touches the caller's mesh.
bool add_primitive(const tinygltf::Model& m, const tinygltf::Primitive& prim, const Mat4& to_world, int skin, Built& out, std::string& err) {
  // Triangle strips and fans are skipped here too, and that counts as success. A mode of -1 is
  // taken as triangles, the glTF default.
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true;  // points and lines are not drawn
  auto pos_it = prim.attributes.find("POSITION");
  if (pos_it == prim.attributes.end()) {
    err = "a primitive without POSITION";
    return false;
  }
  std::vector<float> pos, nor, uv;
  size_t count = 0, n_count = 0, uv_count = 0;
  if (!read_floats(m, pos_it->second, 3, pos, count, err)) return false;
  if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end() && !read_floats(m, it->second, 3, nor, n_count, err)) return false;
  if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end() && !read_floats(m, it->second, 2, uv, uv_count, err)) return false;
  std::vector<float> col, jnt, wgt;
  size_t c_count = 0, j_count = 0, w_count = 0;
  if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end() && !read_numbers(m, it->second, 4, col, c_count, err)) return false;
  // Skinning needs a skin on the node and both attributes; with one of them absent the primitive
  // is taken as rigid.
  const bool skinned = skin >= 0 && prim.attributes.count("JOINTS_0") && prim.attributes.count("WEIGHTS_0");
  if (skinned) {
    if (!read_numbers(m, prim.attributes.at("JOINTS_0"), 4, jnt, j_count, err)) return false;
    if (!read_numbers(m, prim.attributes.at("WEIGHTS_0"), 4, wgt, w_count, err)) return false;
    if (j_count != count || w_count != count) {
      err = fmt::format("{} joint sets and {} weights for {} vertices", j_count, w_count, count);
      return false;
    }
  }
  // A model is all skinned or all rigid: the two do not share one draw.
  if ((skinned && !out.positions.empty() && out.joint_ids.empty()) || (!skinned && !out.joint_ids.empty())) {
    // joint_ids and weights are either empty or hold one entry per position. Mixing the two kinds
    // would break that pairing, so the first primitive that adds vertices settles it for the
    // model.
    err = "skinned and rigid primitives in one model";
    return false;
  }
  // colors follows the same rule, empty or one per position. If 100 uncoloured vertices are
  // already in and this primitive has colours, 100 whites are added first so that its colours line
  // up with its own vertices. The loop below covers the opposite case.
  if (c_count == count && out.colors.size() < out.positions.size()) out.colors.resize(out.positions.size(), Vec4(1));
  if (out.positions.size() + count > content_limit::k_max_model_vertices) {
    err = fmt::format("more than {} vertices", content_limit::k_max_model_vertices);
    return false;
  }
  std::vector<uint32_t> idx;
  if (prim.indices >= 0) {
    if (!read_indices(m, prim.indices, idx, err)) return false;
    if (out.indices.size() + idx.size() > content_limit::k_max_model_indices) {
      err = fmt::format("more than {} indices", content_limit::k_max_model_indices);
      return false;
    }
  } else {
    // Without an index accessor the vertices are used in file order, three per triangle.
    for (uint32_t i = 0; i < count; ++i) idx.push_back(i);
  }
  // The inverse transpose keeps normals perpendicular under uneven scale. With scale (2, 1, 1) the
  // normal (1, 1, 0) becomes (0.5, 1, 0), and the surface direction (1, -1, 0) becomes (2, -1, 0):
  // their dot product is still 0.
  const glm::mat3 normal_m = glm::transpose(glm::inverse(glm::mat3(to_world)));
  // Indices in the file count from the primitive's own first vertex. Adding base moves them into
  // the merged arrays, so after 24 earlier vertices index 0 becomes 24. It must be taken before
  // the loop appends.
  const uint32_t base = uint32_t(out.positions.size());
  for (size_t i = 0; i < count; ++i) {
    // glTF is right-handed with -X right; mirroring X makes it ours.
    Vec3 p = Vec3(to_world * Vec4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1));
    out.positions.push_back({-p.x, p.y, p.z});
    // The up vector is a placeholder for a primitive without one normal per vertex. The pass at
    // the end replaces it for vertices that a triangle uses; the others keep it.
    Vec3 n = n_count == count ? glm::normalize(normal_m * Vec3(nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2])) : Vec3(0, 1, 0);
    out.normals.push_back({-n.x, n.y, n.z});
    // V is turned over because glTF measures it from the top of the picture: 0.25 becomes 0.75. A
    // UV count that does not match the vertices gives (0, 0) throughout.
    out.uvs.push_back(uv_count == count ? Vec2(uv[i * 2], 1 - uv[i * 2 + 1]) : Vec2(0));
    if (c_count == count) out.colors.emplace_back(col[i * 4], col[i * 4 + 1], col[i * 4 + 2], col[i * 4 + 3]);
    else if (!out.colors.empty()) out.colors.emplace_back(1.0f);
    if (skinned) {
      Vec4 w(wgt[i * 4], wgt[i * 4 + 1], wgt[i * 4 + 2], wgt[i * 4 + 3]);
      float sum = w.x + w.y + w.z + w.w;
      glm::u16vec4 j;
      for (int k = 0; k < 4; ++k) {
        float id = jnt[i * 4 + size_t(k)];
        // The range is checked while the id is still a float, before it is narrowed to 16 bits.
        // This bound is the general joint limit; read_skin later checks ids against the joints its
        // skin really has.
        if (w[k] < 0 || id < 0 || id >= float(Mesh::k_max_joints)) {
          err = fmt::format("vertex {}: joint {} with weight {}", i, id, w[k]);
          return false;
        }
        j[k] = uint16_t(id);
      }
      out.joint_ids.push_back(j);
      // Weights are scaled to sum to 1, so (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). A vertex
      // whose weights are all zero follows its first joint entirely, which avoids dividing by
      // zero.
      out.weights.push_back(sum > 0 ? w / sum : Vec4(1, 0, 0, 0));
    }
  }
  // The X mirror reverses winding (glTF fronts wind counter-clockwise, ours clockwise);
  // a node transform that mirrors reverses it once more.
  const bool flip = glm::determinant(glm::mat3(to_world)) >= 0;
  // Marks where this primitive's triangles begin, so the flat-normal pass leaves the normals of
  // earlier primitives alone.
  const size_t first_index = out.indices.size();
  // Leftover indices that do not fill a triangle are dropped: 7 indices give two triangles, at t =
  // 0 and t = 3.
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    // Compared with this primitive's own count, not the merged total; otherwise a bad index could
    // silently pick up a vertex of another primitive.
    if (idx[t] >= count || idx[t + 1] >= count || idx[t + 2] >= count) {
      err = fmt::format("index {} is past the {} vertices", std::max({idx[t], idx[t + 1], idx[t + 2]}), count);
      return false;
    }
    out.indices.insert(out.indices.end(), {base + idx[t], base + idx[flip ? t + 2 : t + 1], base + idx[flip ? t + 1 : t + 2]});
  }
  if (n_count != count) {
    // No normals in the file: flat ones per face (last face wins at a shared vertex).
    for (size_t t = first_index; t < out.indices.size(); t += 3) {
      uint32_t a = out.indices[t], b = out.indices[t + 1], c = out.indices[t + 2];
      // Uses the stored positions and indices, which are already mirrored and rewound, so the
      // result needs no further change of sign.
      Vec3 f = normalized(glm::cross(out.positions[b] - out.positions[a], out.positions[c] - out.positions[a]));
      out.normals[a] = out.normals[b] = out.normals[c] = f;
    }
  }
  return true;
}

// Walks the node tree depth first, passing the accumulated transform down. A mesh reached by
// several paths is added once per path. The depth limit ends a walk caught in a cycle, and
// `visits` is shared by the caller across its roots so that the cap holds for the whole model.
bool add_node(const tinygltf::Model& m, int index, const Mat4& parent, Built& out, std::string& err, int depth, size_t& visits) {
  if (index < 0 || size_t(index) >= m.nodes.size() || depth > 64) {
    err = fmt::format("bad node {}", index);
    return false;
  }
  // Shared children multiply the paths through the tree: a cap, not a walk of 2^30 of them.
  if (++visits > content_limit::k_max_model_node_visits) {
    err = fmt::format("more than {} node paths (nodes shared by many parents)", content_limit::k_max_model_node_visits);
    return false;
  }
  const auto& node = m.nodes[size_t(index)];
  const Mat4 world = parent * node_matrix(node);
  if (node.mesh >= 0) {
    if (size_t(node.mesh) >= m.meshes.size()) {
      err = fmt::format("node {} names mesh {} of {}", index, node.mesh, m.meshes.size());
      return false;
    }
    // A skinned mesh ignores its node's transform: the joints place it.
    for (const auto& prim : m.meshes[size_t(node.mesh)].primitives)
      if (!add_primitive(m, prim, node.skin >= 0 ? Mat4(1.0f) : world, node.skin, out, err)) return false;
    // The skin index is range-checked here because add_primitive just tests it for being
    // non-negative. Once this passes, read_skin can use it as an index directly.
    if (node.skin >= 0) {
      if (size_t(node.skin) >= m.skins.size()) {
        err = fmt::format("node {} names skin {} of {}", index, node.skin, m.skins.size());
        return false;
      }
      // Several nodes may use the same skin, but a second one is refused: a Mesh has one joint
      // list, and vertex joint ids refer to it.
      if (out.skin >= 0 && out.skin != node.skin) {
        err = "more than one skin in one model";
        return false;
      }
      out.skin = node.skin;
    }
  }
  for (int child : node.children)
    if (!add_node(m, child, world, out, err, depth + 1, visits)) return false;
  return true;
}

// glTF is right-handed; we mirror X. A transform T in glTF space is M T M in ours (M = diag(-1, 1, 1)).
Mat4 mirrored(const Mat4& t) {
  // The mirror is its own inverse, so products carry over: mirrored(a) * mirrored(b) equals
  // mirrored(a * b). A translation of (1, 2, 3) becomes (-1, 2, 3).
  const Mat4 mirror = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
  return mirror * t * mirror;
}

// Every node's parent (-1 for roots), checked to form a tree.
std::vector<int> node_parents(const tinygltf::Model& m, std::string& err) {
  // An empty result means failure, but a model without nodes gives one too, so callers also test
  // whether the model has nodes.
  std::vector<int> parent(m.nodes.size(), -1);
  for (size_t i = 0; i < m.nodes.size(); ++i)
    for (int c : m.nodes[i].children) {
      // Refuses a second parent and a node that is its own child. A longer loop, such as 3 under 4
      // under 3, gives each node one parent and passes, so code that climbs this list needs its
      // own step limit.
      if (c < 0 || size_t(c) >= m.nodes.size() || parent[size_t(c)] != -1 || size_t(c) == i) {
        err = fmt::format("node {} has a bad or shared child {}", i, c);
        return {};
      }
      parent[size_t(c)] = int(i);
    }
  return parent;
}

// The skeleton of `skin` into `out.joints`, parents first, in our space; vertex joint ids are
// renumbered to match. Bones keep their glTF node names (a nameless one is "joint_N").
bool read_skin(const tinygltf::Model& m, int skin, Mesh& out, std::string& err) {
  // Needs a valid skin index, which add_node has checked, and must run after the vertices are
  // gathered, since it rewrites their joint ids at the end.
  const auto& sk = m.skins[size_t(skin)];
  if (sk.joints.empty() || sk.joints.size() > Mesh::k_max_joints) {
    err = fmt::format("skin {} has {} joints (1 to {} are drawn)", skin, sk.joints.size(), Mesh::k_max_joints);
    return false;
  }
  std::vector<int> parent = node_parents(m, err);
  if (parent.empty() && !m.nodes.empty()) return false;
  std::vector<float> ibm;
  size_t ibm_count = 0;
  if (sk.inverseBindMatrices >= 0) {
    if (!read_floats(m, sk.inverseBindMatrices, 16, ibm, ibm_count, err)) return false;
    // Extra matrices are tolerated and ignored; too few would leave a joint reading past the list.
    if (ibm_count < sk.joints.size()) {
      err = fmt::format("skin {}: {} inverse bind matrices for {} joints", skin, ibm_count, sk.joints.size());
      return false;
    }
  }
  std::map<int, size_t> slot_of_node;  // node -> index in sk.joints
  for (size_t i = 0; i < sk.joints.size(); ++i) {
    int n = sk.joints[i];
    // A node listed twice is refused because the map can give it just one slot, and parent lookups
    // go through that slot.
    if (n < 0 || size_t(n) >= m.nodes.size() || !slot_of_node.emplace(n, i).second) {
      err = fmt::format("skin {}: joint {} is not a node or is listed twice", skin, n);
      return false;
    }
  }
  // The nearest ancestor that is a joint; what lies between (an armature node) is baked into the child.
  auto joint_parent = [&](int n, Mat4& between) {
    // Climbs from n until it meets a joint. For joint 5 under plain node 4 under joint 2 it
    // returns 2 and leaves node 4's matrix in `between`. Outer nodes multiply on the left. With no
    // joint above, it returns -1 and `between` holds the transforms up to the root.
    between = Mat4(1.0f);
    for (int p = parent[size_t(n)], steps = 0; p >= 0 && steps < 256; p = parent[size_t(p)], ++steps) {
      if (slot_of_node.count(p)) return p;
      between = node_matrix(m.nodes[size_t(p)]) * between;
    }
    return -1;
  };
  // Parents first: order by depth in the joint tree.
  std::vector<int> depth(sk.joints.size(), 0);
  for (size_t i = 0; i < sk.joints.size(); ++i) {
    Mat4 unused;
    // Counts the joints above joint i. The 256 limit ends the count if the parents form a loop.
    for (int p = joint_parent(sk.joints[i], unused); p >= 0 && depth[i] < 256; p = joint_parent(p, unused)) ++depth[i];
  }
  std::vector<size_t> order(sk.joints.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A child's depth is one more than its parent's, so sorting by depth puts parents first. The
  // stable sort keeps the skin's order among joints of equal depth.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] < depth[b]; });
  std::vector<uint16_t> new_index(sk.joints.size());
  // new_index is the inverse of order. With order 2, 0, 1 the old joint 2 becomes 0, old 0 becomes
  // 1 and old 1 becomes 2.
  for (size_t k = 0; k < order.size(); ++k) new_index[order[k]] = uint16_t(k);
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t i = order[k];
    const int n = sk.joints[i];
    Mesh::Joint j;
    j.name = m.nodes[size_t(n)].name.empty() ? fmt::format("joint_{}", n) : m.nodes[size_t(n)].name;
    Mat4 between;
    int p = joint_parent(n, between);
    // Goes from node number to place in the skin's list to place in the output. Parents come
    // first, so the number stored here is lower than k.
    j.parent = p >= 0 ? int(new_index[slot_of_node[p]]) : -1;
    Mat4 local = mirrored(between * node_matrix(m.nodes[size_t(n)]));
    Vec3 skew;
    Vec4 persp;
    // The joint keeps scale, rotation and position; skew and perspective are outputs glm requires
    // and are dropped, so a sheared transform is not kept exactly.
    glm::decompose(local, j.scale, j.rotation, j.position, skew, persp);
    if (!ibm.empty()) {
      Mat4 ib;
      // The matrices follow the skin's original order, hence i and not k: the one for old joint 2
      // starts at float 32. Without matrices in the file, inverse_bind keeps the default Joint
      // gives it.
      std::memcpy(glm::value_ptr(ib), &ibm[i * 16], sizeof(float) * 16);
      j.inverse_bind = mirrored(ib);
    }
    out.joints.push_back(j);
  }
  for (auto& ids : out.joint_ids)
    for (int k = 0; k < 4; ++k) {
      // Checked before the lookup, as new_index has one entry per joint. The test covers all four
      // ids, including those with zero weight.
      if (ids[k] >= sk.joints.size()) {
        err = fmt::format("a vertex names joint {} of {}", ids[k], sk.joints.size());
        return false;
      }
      // Must run once per vertex: a second pass would take new numbers for old ones and scramble
      // the skinning.
      ids[k] = new_index[ids[k]];
    }
  return true;
}

// Buffers and images a model names are read through the bounded reader, inside the content folder.
struct FileAccess {
  // Reaches read_whole_file through TinyGLTF's untyped user pointer, so the object has to outlive
  // the load.
  std::filesystem::path root;
};

bool file_exists(const std::string& path, void*) {
  // Any existing path: reading it is where a path outside the content folder is refused, by name.
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing.
  return std::filesystem::exists(path, ec);
}

// Paths are used exactly as written, with no expansion of variables or home folders.
std::string expand_path(const std::string& path, void*) { return path; }

// TinyGLTF calls this for buffers kept in separate files. The folder test comes first, so a path
// outside the root is never opened. The failure branch reads errors.front(), so it relies on
// read_file adding a message whenever it returns nothing.
bool read_whole_file(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto* fa = static_cast<FileAccess*>(user);
  std::vector<std::string> errors;
  const std::string label = ContentReader::quote(std::filesystem::path(path).filename().string());
  std::optional<std::string> bytes;
  if (!ContentReader::is_inside(fa->root, path)) errors.push_back(fmt::format("buffer '{}' leads outside the content folder", label));
  else bytes = ContentReader::read_file(path, label, ContentReader::limits(ContentKind::model_buffer).max_bytes, errors);
  if (!bytes) {
    if (err) *err += errors.front() + "\n";
    return false;
  }
  out->assign(bytes->begin(), bytes->end());
  return true;
}

// Fills the write slot of the callback set and reports failure if it is ever called.
bool write_whole_file(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "models are never written";
  return false;
}

// Pictures inside a model are not used, so none is decoded.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) { return true; }

uint32_t le32(const std::string& b, size_t at) {
  // Each char goes through uint8_t first: where char is signed, a byte of 0xFF would otherwise
  // spread its sign over the higher bits. The caller must make sure that four bytes exist from
  // `at`.
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// The JSON of a model (all of a .gltf, the first chunk of a .glb), checked for depth before
// TinyGLTF parses it; the GLB header and chunk lengths are checked against the file's size.
std::optional<std::string_view> model_json(const std::string& bytes, bool binary, std::string& error) {
  // The returned view points into `bytes`, which must stay alive and unchanged while the view is
  // used.
  if (!binary) return std::string_view(bytes);
  // 20 bytes are the 12-byte file header plus the 8-byte header of the first chunk; the fixed
  // offsets read below depend on them.
  if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) {
    error = "not a GLB file";
    return std::nullopt;
  }
  const uint32_t version = le32(bytes, 4), total = le32(bytes, 8), json_len = le32(bytes, 12), json_type = le32(bytes, 16);
  // total < 20 is tested before total - 20 is computed, so the unsigned subtraction cannot wrap. A
  // file longer than its stated total is accepted.
  if (version != 2 || total > bytes.size() || total < 20 || json_type != 0x4E4F534Au || json_len > total - 20) {
    error = fmt::format("GLB header: version {}, {} bytes of {}, JSON chunk of {} bytes", version, total, bytes.size(), json_len);
    return std::nullopt;
  }
  size_t next = 20 + size_t(json_len);
  // A GLB that ends after its JSON chunk passes. Otherwise the next chunk needs its 8-byte header
  // and its data within the total: with total 100 and 40 bytes of JSON, next is 60 and the chunk
  // may hold up to 100 - 60 - 8 = 32 bytes.
  if (next < total && (total - next < 8 || le32(bytes, next) > total - next - 8)) {
    error = "GLB: the binary chunk runs past the end of the file";
    return std::nullopt;
  }
  return std::string_view(bytes).substr(20, json_len);
}

// Opens a model file through the bounded reader and parses it.
bool open_model(const std::filesystem::path& file, tinygltf::Model& model, std::string& error) {
  // The content folder is the one above models/.
  FileAccess access{file.parent_path().parent_path()};
  std::vector<std::string> errors;
  const std::string label = file.filename().string();
  if (!ContentReader::is_inside(access.root, file)) {
    error = "leads outside the content folder";
    return false;
  }
  std::optional<std::string> bytes = ContentReader::read_file(file, label, ContentReader::limits(ContentKind::model).max_bytes, errors);
  if (!bytes) {
    // Cuts the label and two separator characters from the front, so the message must start with
    // them; substr throws if it is shorter than that.
    error = errors.front().substr(label.size() + 2);
    return false;
  }
  // The comparison is exact, so ".GLB" in capitals is parsed as text glTF.
  const bool binary = file.extension() == ".glb";
  std::optional<std::string_view> json = model_json(*bytes, binary, error);
  if (!json) return false;
  if (!ContentReader::check_depth(*json, label, ContentReader::limits(ContentKind::model).max_depth, errors)) {
    error = errors.front().substr(label.size() + 2);
    return false;
  }
  tinygltf::TinyGLTF loader;
  // The loader gets a pointer to `access`, a local that lives until the load is over.
  loader.SetFsCallbacks({&file_exists, &expand_path, &read_whole_file, &write_whole_file, &access});
  loader.SetImageLoader(&skip_image, nullptr);
  std::string err, warn;
  // The folder against which TinyGLTF resolves relative buffer names.
  const std::string base = file.parent_path().string();
  const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes->data()),
                                                       unsigned(bytes->size()), base)
                         : loader.LoadASCIIFromString(&model, &err, &warn, bytes->data(), unsigned(bytes->size()), base);
  if (!ok) {
    while (!err.empty() && err.back() == '\n') err.pop_back();
    error = err.empty() ? "not a glTF file" : ContentReader::quote(err);
    return false;
  }
  return true;
}

// Gathers everything in a local Built: nodes first, then the skeleton, whose renumbering needs the
// finished vertex list. `mesh` is assigned in the last step, so a failed read leaves it as it was.
bool read_gltf_checked(const std::filesystem::path& file, Mesh& mesh, std::string& error) {
  tinygltf::Model model;
  if (!open_model(file, model, error)) return false;
  Built out;
  std::vector<int> roots;
  if (!model.scenes.empty()) {
    // TinyGLTF leaves defaultScene at -1 when the file names none; max turns that into the first
    // scene.
    const int scene = std::max(0, model.defaultScene);
    if (size_t(scene) >= model.scenes.size()) {
      error = fmt::format("scene {} of {}", scene, model.scenes.size());
      return false;
    }
    roots = model.scenes[size_t(scene)].nodes;
  } else {
    for (size_t i = 0; i < model.nodes.size(); ++i) roots.push_back(int(i));
  }
  size_t visits = 0;
  for (int r : roots)
    if (!add_node(model, r, Mat4(1.0f), out, error, 0, visits)) return false;
  if (out.indices.empty()) {
    error = "no triangles";
    return false;
  }
  if (out.skin >= 0 && !read_skin(model, out.skin, out, error)) return false;
  if (out.skin < 0) out.joint_ids.clear(), out.weights.clear();
  // Moves just the Mesh part; the skin number has served its purpose and is left behind.
  mesh = std::move(static_cast<Mesh&>(out));
  return true;
}

// The animation named `name` as a clip over the skin's bones: each channel that moves a joint
// becomes a track on the bone's path below the skinned object ("hips/spine/head").
std::shared_ptr<const AnimationClip> read_clip_checked(const std::filesystem::path& file, const std::string& name, std::string& error) {
  tinygltf::Model model;
  if (!open_model(file, model, error)) return nullptr;
  const tinygltf::Animation* anim = nullptr;
  for (const auto& a : model.animations)
    if (a.name == name) anim = &a;
  if (!anim) {
    std::string known;
    for (const auto& a : model.animations) known += (known.empty() ? "" : ", ") + a.name;
    error = fmt::format("no such animation (the model has: {})", known.empty() ? "none" : known);
    return nullptr;
  }
  std::vector<int> parent = node_parents(model, error);
  if (parent.empty() && !model.nodes.empty()) return nullptr;
  std::set<int> joints;
  for (const auto& sk : model.skins) joints.insert(sk.joints.begin(), sk.joints.end());
  // Uses the same fallback name as read_skin, so that track paths match the joint names stored in
  // the mesh.
  auto node_name = [&](int n) { return model.nodes[size_t(n)].name.empty() ? fmt::format("joint_{}", n) : model.nodes[size_t(n)].name; };
  auto clip = std::make_shared<AnimationClip>();
  // For a file robot.glb and an animation "run" the clip is called "robot@run".
  clip->name = file.stem().string() + "@" + name;
  size_t keys = 0;
  float length = 0;
  for (const auto& ch : anim->channels) {
    const int n = ch.target_node;
    if (n < 0 || size_t(n) >= model.nodes.size() || ch.sampler < 0 || size_t(ch.sampler) >= anim->samplers.size()) {
      error = fmt::format("a channel names node {} and sampler {}", n, ch.sampler);
      return nullptr;
    }
    if (!joints.count(n) || ch.target_path == "weights") continue;  // only bones move here
    // The path from the top bone down, and what lies above the top bone (an armature) baked in.
    std::string path = node_name(n);
    Mat4 above(1.0f);
    // For armature > hips > spine > head, hips is the top bone. Its keys must take in the
    // armature's transform, while keys for spine and head are already relative to the bone above
    // them.
    const bool top_bone = parent[size_t(n)] < 0 || !joints.count(parent[size_t(n)]);
    bool top = true;
    for (int p = parent[size_t(n)], steps = 0; p >= 0 && steps < 256; p = parent[size_t(p)], ++steps) {
      // Names are put in front while the climb stays on joints, so head gives "hips/spine/head".
      // The first non-joint clears `top`, and no name is added after that.
      if (joints.count(p) && top) path = node_name(p) + "/" + path;
      else {
        top = false;
        if (top_bone) above = node_matrix(model.nodes[size_t(p)]) * above;
      }
    }
    const auto& smp = anim->samplers[size_t(ch.sampler)];
    std::vector<float> times, values;
    size_t t_count = 0, v_count = 0;
    if (!read_floats(model, smp.input, 1, times, t_count, error)) return nullptr;
    const bool rotation = ch.target_path == "rotation";
    if (!rotation && ch.target_path != "translation" && ch.target_path != "scale") continue;
    if (!read_floats(model, smp.output, rotation ? 4 : 3, values, v_count, error)) return nullptr;
    const bool cubic = smp.interpolation == "CUBICSPLINE";
    // A cubic spline stores three elements per key (in-tangent, value, out-tangent), so 5 keys
    // need 15 elements.
    if (t_count == 0 || v_count != t_count * (cubic ? 3 : 1)) {
      error = fmt::format("sampler {}: {} values for {} times", ch.sampler, v_count, t_count);
      return nullptr;
    }
    // Counts keys over the whole clip, not per track, and is tested before this track is filled.
    keys += t_count;
    if (keys > content_limit::k_max_clip_keys) {
      error = fmt::format("more than {} keys", content_limit::k_max_clip_keys);
      return nullptr;
    }
    AnimationTrack tr;
    tr.path = path;
    // Cubic tracks are stored as ordinary keys: the values are kept and the tangents dropped.
    tr.step = smp.interpolation == "STEP";
    tr.property = rotation ? "rotation" : ch.target_path == "scale" ? "scale" : "position";
    tr.kind = rotation ? TrackProperty::rotation : ch.target_path == "scale" ? TrackProperty::scale : TrackProperty::position;
    // Three numbers per key also for rotations, because `values` holds their Euler angles while
    // the quaternions go to `rotations`.
    tr.width = 3;
    const Quat above_rot = glm::quat_cast(glm::mat3(above));
    const int w = rotation ? 4 : 3;
    for (size_t k = 0; k < t_count; ++k) {
      const float t = times[k];
      // Equal neighbouring times are allowed; a time that falls, is negative or is not finite is
      // refused. The finite test is needed because read_floats does not look at the numbers.
      if (!std::isfinite(t) || t < 0 || (k > 0 && t < tr.times.back())) {
        error = fmt::format("sampler {}: key times must rise from 0", ch.sampler);
        return nullptr;
      }
      tr.times.push_back(t);
      length = std::max(length, t);
      // For key 2 of a cubic rotation this is element 2 * 3 + 1 = 7, which starts at float 28.
      const float* v = &values[(cubic ? k * 3 + 1 : k) * size_t(w)];  // a cubic key's value sits between its tangents
      if (rotation) {
        Quat q = above_rot * glm::normalize(Quat(v[3], v[0], v[1], v[2]));
        // Matches what mirrored() does to a rotation matrix: turns about X stay as they are, turns
        // about Y and Z reverse.
        q = Quat(q.w, q.x, -q.y, -q.z);  // mirrored X
        tr.rotations.push_back(q);
        Vec3 e = euler_from_quat(q);
        tr.values.insert(tr.values.end(), {e.x, e.y, e.z});
      } else if (tr.kind == TrackProperty::position) {
        Vec3 p = Vec3(above * Vec4(v[0], v[1], v[2], 1));
        tr.values.insert(tr.values.end(), {-p.x, p.y, p.z});
      } else {
        // Mirroring X on both sides leaves a scale along the axes unchanged, so no sign is
        // flipped.
        tr.values.insert(tr.values.end(), {v[0], v[1], v[2]});
      }
    }
    clip->tracks.push_back(std::move(tr));
  }
  if (clip->tracks.empty()) {
    error = "no channel moves a bone";
    return nullptr;
  }
  // A clip whose keys all lie at time 0 is raised to the minimum length.
  clip->length = std::max(length, float(content_limit::k_min_clip_length));
  return clip;
}

// Turns exceptions into a null clip with a message. bad_alloc derives from std::exception, so it
// has to be caught first to get its own text.
std::shared_ptr<const AnimationClip> read_clip(const std::filesystem::path& file, const std::string& name, std::string& error) {
  try {
    return read_clip_checked(file, name, error);
  } catch (const std::bad_alloc&) {
    error = "too large to load";
  } catch (const std::exception& e) {
    error = ContentReader::quote(e.what());
  }
  return nullptr;
}

bool read_gltf(const std::filesystem::path& file, Mesh& out, std::string& error) {
  // Nothing TinyGLTF or the JSON library throws leaves the reader.
  try {
    return read_gltf_checked(file, out, error);
  } catch (const std::bad_alloc&) {
    error = "too large to load";
  } catch (const std::exception& e) {
    error = ContentReader::quote(e.what());
  }
  return false;
}

}  // namespace

Mesh::ModelReader gltf_model_reader() { return &read_gltf; }
ModelClipReader gltf_clip_reader() { return &read_clip; }

}  // namespace sl
