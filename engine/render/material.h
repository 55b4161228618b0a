#pragma once
// Materials: a shader by name, a main colour, a texture name and named float/colour
// properties. Files are content/materials/NAME.json:
//   {"shader": "lit", "color": "#rrggbb" or [r,g,b,a], "texture": "name",
//    "floats": {"_Brightness": 1}, "colors": {"_EmissionColor": [0,0,0,1]}}
// Shared assets are const; a renderer's own copy is made with MeshRenderer::material().
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/type_info.h"

namespace sl {

class World;

// How the GPU side draws a shader: lit by the scene lights, unlit, the thermal view, blended
// after the opaque pass, lit with holes where the texture's alpha is below "_Cutoff" (leaves,
// fences), or added onto what is behind (flashes, sparks, tracers).
enum class ShaderKind { lit, unlit, heat, transparent, cutout, additive };

struct Shader {
  std::string name;
  ShaderKind kind = ShaderKind::lit;
  // The known shader of that name, or null. The registry is fixed: the GPU side has a program
  // for each of these.
  static const Shader* find(std::string_view name);
  static const std::vector<Shader>& all();
};

class Material {
 public:
  // A "lit" white material with no texture.
  Material();
  explicit Material(const Shader& shader);

  const std::string& name() const { return name_; }  // the asset name; "NAME (Instance)" for a copy
  void set_name(std::string name) { name_ = std::move(name); }
  const Shader& shader() const { return *shader_; }
  void set_shader(const Shader& shader) { shader_ = &shader; }
  // False for an unknown name (the shader stays).
  bool set_shader(std::string_view name);

  // The main colour, also reachable as the colour property "_Color".
  const Color& color() const { return color_; }
  void set_color(const Color& c) { color_ = c; }
  void set_color(std::string_view property, const Color& c);
  // The colour property, or `fallback` when it is not set.
  Color get_color(std::string_view property, const Color& fallback = {0, 0, 0, 0}) const;
  bool has_color(std::string_view property) const;

  void set_float(std::string_view property, float value);
  // The float property, or `fallback` when it is not set.
  float get_float(std::string_view property, float fallback = 0) const;
  bool has_float(std::string_view property) const;

  // A texture name (content/textures/NAME.png); "" for none. The GPU side loads the pixels.
  const std::string& texture() const { return texture_; }
  void set_texture(std::string name) { texture_ = std::move(name); }

  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

  // Reads a material file's JSON; on failure returns null with `error` naming the key.
  static std::shared_ptr<Material> from_json(const Json& j, std::string& error);
  Json to_json() const;
  // Loads content/materials/NAME.json; errors read "materials/NAME.json: key: what is wrong".
  static std::shared_ptr<const Material> load(World& world, const std::string& name, std::string& error);

 private:
  std::string name_;
  const Shader* shader_;
  Color color_{1, 1, 1, 1};
  std::string texture_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace sl
