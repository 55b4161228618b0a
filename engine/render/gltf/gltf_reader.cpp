// The glTF 2.0 reader for Mesh assets (.gltf and .glb, through TinyGLTF). Kept out of the
// engine's source glob so builds without TinyGLTF still link; adding this file and
// TinyGLTF::TinyGLTF to scopeline_engine installs it as the model reader.
#include <tiny_gltf.h>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/mesh.h"

namespace sl {
namespace {

// Reads element i of an accessor as up to 4 floats, or an index; false on a kind we do not take.
const unsigned char* element(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t i, std::string& err) {
  if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) {
    err = "accessor without a buffer view (sparse accessors are not supported)";
    return nullptr;
  }
  const auto& view = m.bufferViews[size_t(a.bufferView)];
  const auto& buf = m.buffers[size_t(view.buffer)];
  const int stride = a.ByteStride(view);
  if (stride <= 0) {
    err = "bad accessor stride";
    return nullptr;
  }
  const size_t at = view.byteOffset + a.byteOffset + i * size_t(stride);
  const size_t size = size_t(tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType)) * tinygltf::GetNumComponentsInType(uint32_t(a.type)));
  if (at + size > buf.data.size()) {
    err = "accessor reads past its buffer";
    return nullptr;
  }
  return buf.data.data() + at;
}

bool read_floats(const tinygltf::Model& m, int index, int want, std::vector<float>& out, size_t& count, std::string& err) {
  const auto& a = m.accessors[size_t(index)];
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || tinygltf::GetNumComponentsInType(uint32_t(a.type)) != want) {
    err = fmt::format("accessor {} is not {} floats per element", index, want);
    return false;
  }
  count = a.count;
  out.resize(a.count * size_t(want));
  for (size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = element(m, a, i, err);
    if (!p) return false;
    std::memcpy(&out[i * size_t(want)], p, sizeof(float) * size_t(want));
  }
  return true;
}

bool read_indices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out, std::string& err) {
  const auto& a = m.accessors[size_t(index)];
  out.resize(a.count);
  for (size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = element(m, a, i, err);
    if (!p) return false;
    switch (a.componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t v; std::memcpy(&v, p, 2); out[i] = v; break; }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
      default: err = fmt::format("accessor {} has an index type glTF does not allow", index); return false;
    }
  }
  return true;
}

Mat4 node_matrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(n.matrix[size_t(i)]);
    return m;
  }
  Mat4 m(1.0f);
  if (n.translation.size() == 3) m = glm::translate(m, Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
  if (n.rotation.size() == 4) m *= glm::mat4_cast(Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
  if (n.scale.size() == 3) m = glm::scale(m, Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2])));
  return m;
}

bool add_primitive(const tinygltf::Model& m, const tinygltf::Primitive& prim, const Mat4& to_world, Mesh& out, std::string& err) {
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
  std::vector<uint32_t> idx;
  if (prim.indices >= 0) {
    if (!read_indices(m, prim.indices, idx, err)) return false;
  } else {
    for (uint32_t i = 0; i < count; ++i) idx.push_back(i);
  }
  const glm::mat3 normal_m = glm::transpose(glm::inverse(glm::mat3(to_world)));
  const uint32_t base = uint32_t(out.positions.size());
  for (size_t i = 0; i < count; ++i) {
    // glTF is right-handed with -X right; mirroring X makes it ours.
    Vec3 p = Vec3(to_world * Vec4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1));
    out.positions.push_back({-p.x, p.y, p.z});
    Vec3 n = n_count == count ? glm::normalize(normal_m * Vec3(nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2])) : Vec3(0, 1, 0);
    out.normals.push_back({-n.x, n.y, n.z});
    out.uvs.push_back(uv_count == count ? Vec2(uv[i * 2], 1 - uv[i * 2 + 1]) : Vec2(0));
  }
  // The X mirror reverses winding (glTF fronts wind counter-clockwise, ours clockwise);
  // a node transform that mirrors reverses it once more.
  const bool flip = glm::determinant(glm::mat3(to_world)) >= 0;
  const size_t first_index = out.indices.size();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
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
      Vec3 f = normalized(glm::cross(out.positions[b] - out.positions[a], out.positions[c] - out.positions[a]));
      out.normals[a] = out.normals[b] = out.normals[c] = f;
    }
  }
  return true;
}

bool add_node(const tinygltf::Model& m, int index, const Mat4& parent, Mesh& out, std::string& err, int depth) {
  if (index < 0 || size_t(index) >= m.nodes.size() || depth > 64) {
    err = fmt::format("bad node {}", index);
    return false;
  }
  const auto& node = m.nodes[size_t(index)];
  const Mat4 world = parent * node_matrix(node);
  if (node.mesh >= 0) {
    if (size_t(node.mesh) >= m.meshes.size()) {
      err = fmt::format("node {} names mesh {} of {}", index, node.mesh, m.meshes.size());
      return false;
    }
    for (const auto& prim : m.meshes[size_t(node.mesh)].primitives)
      if (!add_primitive(m, prim, world, out, err)) return false;
  }
  for (int child : node.children)
    if (!add_node(m, child, world, out, err, depth + 1)) return false;
  return true;
}

bool read_gltf(const std::filesystem::path& file, Mesh& out, std::string& error) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  const bool binary = file.extension() == ".glb";
  const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file.string()) : loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
  if (!ok) {
    error = err.empty() ? "not a glTF file" : err;
    return false;
  }
  std::vector<int> roots;
  if (!model.scenes.empty()) {
    roots = model.scenes[size_t(std::max(0, model.defaultScene))].nodes;
  } else {
    for (size_t i = 0; i < model.nodes.size(); ++i) roots.push_back(int(i));
  }
  for (int r : roots)
    if (!add_node(model, r, Mat4(1.0f), out, error, 0)) return false;
  if (out.indices.empty()) {
    error = "no triangles";
    return false;
  }
  return true;
}

[[maybe_unused]] const bool installed = [] {
  Mesh::set_model_reader(&read_gltf);
  return true;
}();

}  // namespace
}  // namespace sl
