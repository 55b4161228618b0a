// The glTF 2.0 reader for Mesh assets (.gltf and .glb, through TinyGLTF); part of the render
// module, installed as the model reader by register_engine_types().
#include "engine/render/gltf/gltf_reader.h"

#include <tiny_gltf.h>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/content_reader.h"
#include "engine/render/mesh.h"

namespace sl {
namespace {

// An accessor checked against what exists before anything is read: its view, buffer, offsets,
// stride, count and component type. `first` is where element 0 starts, `stride` the step.
struct CheckedAccessor {
  const unsigned char* first = nullptr;
  size_t stride = 0;
  size_t count = 0;
};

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
  if (a.count > content_limit::k_max_model_vertices * 3) {
    err = fmt::format("accessor {}: {} elements is over the limit of {}", index, a.count, content_limit::k_max_model_vertices * 3);
    return std::nullopt;
  }
  const size_t elem = size_t(comp) * size_t(comps);
  const size_t stride = view.byteStride ? view.byteStride : elem;
  if (view.byteStride && (view.byteStride < 4 || view.byteStride > 252 || view.byteStride < elem)) {
    err = fmt::format("buffer view {}: byte stride {} for elements of {} bytes", a.bufferView, view.byteStride, elem);
    return std::nullopt;
  }
  // Every sum below is of numbers already known to be within the buffer, so none overflows.
  const size_t size = buf.data.size();
  if (view.byteOffset > size || view.byteLength > size - view.byteOffset) {
    err = fmt::format("buffer view {}: bytes {}+{} are past buffer {} of {} bytes", a.bufferView, view.byteOffset, view.byteLength, view.buffer, size);
    return std::nullopt;
  }
  if (a.byteOffset > view.byteLength ||
      (a.count > 0 && (a.count - 1) * stride + elem > view.byteLength - a.byteOffset)) {
    err = fmt::format("accessor {}: {} elements from byte {} read past its buffer view of {} bytes", index, a.count, a.byteOffset, view.byteLength);
    return std::nullopt;
  }
  return CheckedAccessor{buf.data.data() + view.byteOffset + a.byteOffset, stride, a.count};
}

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
  for (size_t i = 0; i < c->count; ++i) std::memcpy(&out[i * size_t(want)], c->first + i * c->stride, sizeof(float) * size_t(want));
  return true;
}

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

bool add_node(const tinygltf::Model& m, int index, const Mat4& parent, Mesh& out, std::string& err, int depth, size_t& visits) {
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
    for (const auto& prim : m.meshes[size_t(node.mesh)].primitives)
      if (!add_primitive(m, prim, world, out, err)) return false;
  }
  for (int child : node.children)
    if (!add_node(m, child, world, out, err, depth + 1, visits)) return false;
  return true;
}

// Buffers and images a model names are read through the bounded reader, inside the content folder.
struct FileAccess {
  std::filesystem::path root;
};

bool file_exists(const std::string& path, void*) {
  // Any existing path: reading it is where a path outside the content folder is refused, by name.
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string expand_path(const std::string& path, void*) { return path; }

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

bool write_whole_file(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "models are never written";
  return false;
}

// Pictures inside a model are not used, so none is decoded.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) { return true; }

uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// The JSON of a model (all of a .gltf, the first chunk of a .glb), checked for depth before
// TinyGLTF parses it; the GLB header and chunk lengths are checked against the file's size.
std::optional<std::string_view> model_json(const std::string& bytes, bool binary, std::string& error) {
  if (!binary) return std::string_view(bytes);
  if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) {
    error = "not a GLB file";
    return std::nullopt;
  }
  const uint32_t version = le32(bytes, 4), total = le32(bytes, 8), json_len = le32(bytes, 12), json_type = le32(bytes, 16);
  if (version != 2 || total > bytes.size() || total < 20 || json_type != 0x4E4F534Au || json_len > total - 20) {
    error = fmt::format("GLB header: version {}, {} bytes of {}, JSON chunk of {} bytes", version, total, bytes.size(), json_len);
    return std::nullopt;
  }
  size_t next = 20 + size_t(json_len);
  if (next < total && (total - next < 8 || le32(bytes, next) > total - next - 8)) {
    error = "GLB: the binary chunk runs past the end of the file";
    return std::nullopt;
  }
  return std::string_view(bytes).substr(20, json_len);
}

bool read_gltf_checked(const std::filesystem::path& file, Mesh& out, std::string& error) {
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
    error = errors.front().substr(label.size() + 2);
    return false;
  }
  const bool binary = file.extension() == ".glb";
  std::optional<std::string_view> json = model_json(*bytes, binary, error);
  if (!json) return false;
  if (!ContentReader::check_depth(*json, label, ContentReader::limits(ContentKind::model).max_depth, errors)) {
    error = errors.front().substr(label.size() + 2);
    return false;
  }
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({&file_exists, &expand_path, &read_whole_file, &write_whole_file, &access});
  loader.SetImageLoader(&skip_image, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  const std::string base = file.parent_path().string();
  const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes->data()),
                                                       unsigned(bytes->size()), base)
                         : loader.LoadASCIIFromString(&model, &err, &warn, bytes->data(), unsigned(bytes->size()), base);
  if (!ok) {
    while (!err.empty() && err.back() == '\n') err.pop_back();
    error = err.empty() ? "not a glTF file" : ContentReader::quote(err);
    return false;
  }
  std::vector<int> roots;
  if (!model.scenes.empty()) {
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
  return true;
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

}  // namespace sl
