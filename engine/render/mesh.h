#pragma once
// Meshes: triangle lists in object space. Built-in primitives are made in code by name
// ("box"/"cube", "sphere", "capsule", "cylinder", "plane", "quad"); other names load
// content/models/NAME.gltf or NAME.glb through the model reader (see set_model_reader).
// Triangles wind clockwise seen from their front (left-handed space), so
// cross(b - a, c - a) points along the face normal.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/math.h"
#include <glm/gtc/type_precision.hpp>

namespace sl {

class World;

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;     // one per position, unit length
  std::vector<Vec2> uvs;         // one per position; (0,0) bottom left of the texture
  std::vector<uint32_t> indices; // three per triangle
  std::vector<Vec4> colors;      // none, or one per position: linear RGBA multiplied into the material colour
  // Skinned meshes: up to four joints a vertex (indices into `joints`) and their weights
  // (summing to 1); empty for a rigid mesh. Positions are then in the skeleton's space.
  std::vector<glm::u16vec4> joint_ids;
  std::vector<Vec4> weights;
  struct Joint {
    std::string name;             // the bone object's name
    int parent = -1;              // index into `joints`, or -1 for a root bone
    Vec3 position{0};             // rest pose, local to the parent (or the skinned object)
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    Mat4 inverse_bind{1.0f};      // skeleton space -> this bone's space at bind time
  };
  std::vector<Joint> joints;      // parents before children
  static constexpr size_t k_max_joints = 64;
  Bounds bounds;                 // object space, around every position

  size_t triangle_count() const { return indices.size() / 3; }
  void recalculate_bounds();
  // Empty when the mesh is sound, else what is wrong (index out of range, counts that differ).
  std::string validate() const;
  // Which way each triangle faces when its part of the mesh (the triangles joined to it through
  // shared edges, corners matched by position) closes a volume: +1 out of it by the winding
  // rule above, -1 into it, 0 when the part is open or flat. A closed part seen from outside
  // never shows its back faces, so a renderer may cull them. One entry a triangle.
  std::vector<int8_t> closed_facing() const;

  // A built-in primitive, or null for an unknown name. Usual sizes: box 1x1x1, sphere radius
  // 0.5, capsule and cylinder 2 high with radius 0.5 along Y, plane 10x10 in XZ facing +Y,
  // quad 1x1 in XY facing -Z. Each call builds a new mesh.
  static std::shared_ptr<Mesh> primitive(std::string_view name);
  static bool is_primitive(std::string_view name);

  // Reads a model file into a mesh; returns false with `error` set. The glTF reader lives in
  // engine/render/gltf/; register_engine_types() installs it here.
  using ModelReader = std::function<bool(const std::filesystem::path& file, Mesh& out, std::string& error)>;
  static void set_model_reader(ModelReader reader);
  static bool has_model_reader();
  // Loads a mesh asset by name: a primitive, else content/models/NAME.gltf|.glb.
  static std::shared_ptr<const Mesh> load(World& world, const std::string& name, std::string& error);
};

}  // namespace sl
