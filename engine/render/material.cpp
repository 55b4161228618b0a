/*
 * Converts materials to and from JSON and holds the fixed shader table they point into. load()
 * checks the name, reads the file through ContentReader, passes the JSON to from_json() and then
 * sets the asset name. Failures come back as null with an error text; from_json() names the key
 * and load() puts the file's label in front. Named values sit in two maps, except "_Color", which
 * is the main colour under a second name.
 */
#include "engine/render/material.h"

#include <fmt/format.h>
#include <fstream>

#include "engine/core/content_reader.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

const std::vector<Shader>& Shader::all() {
  // Materials keep raw pointers to these entries, so the vector must not change once built. Being
  // a function-local static, it is built on first use, which also serves a Material constructed
  // during static initialisation.
  static const std::vector<Shader> shaders = {
      {"lit", ShaderKind::lit},
      {"unlit", ShaderKind::unlit},
      {"heat", ShaderKind::heat},
      {"transparent", ShaderKind::transparent},
      {"additive", ShaderKind::additive},  // muzzle flashes, sparks, tracers
      {"cutout", ShaderKind::cutout},
      {"particle", ShaderKind::transparent},
      {"skybox", ShaderKind::unlit},
  };
  return shaders;
}

const Shader* Shader::find(std::string_view name) {
  for (const Shader& s : all())
    if (s.name == name) return &s;
  return nullptr;
}

// shader() and to_json() dereference shader_ without a null check, so "lit" has to stay in the
// table.
Material::Material() : shader_(Shader::find("lit")) {}
// Only the address is kept: the shader must outlive the material, as entries of Shader::all() do.
Material::Material(const Shader& shader) : shader_(&shader) {}

bool Material::set_shader(std::string_view name) {
  const Shader* s = Shader::find(name);
  if (!s) return false;
  shader_ = s;
  return true;
}

void Material::set_color(std::string_view property, const Color& c) {
  // "_Color" never enters colors_, so to_json() writes the main colour once, as "color".
  if (property == "_Color") color_ = c;
  else if (auto it = colors_.find(property); it != colors_.end()) it->second = c;
  else colors_.emplace(std::string(property), c);
}

Color Material::get_color(std::string_view property, const Color& fallback) const {
  if (property == "_Color") return color_;
  auto it = colors_.find(property);
  return it == colors_.end() ? fallback : it->second;
}

bool Material::has_color(std::string_view property) const { return property == "_Color" || colors_.contains(property); }

void Material::set_float(std::string_view property, float value) {
  if (auto it = floats_.find(property); it != floats_.end()) it->second = value;
  else floats_.emplace(std::string(property), value);
}

float Material::get_float(std::string_view property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

bool Material::has_float(std::string_view property) const { return floats_.contains(property); }

std::shared_ptr<Material> Material::from_json(const Json& j, std::string& error) {
  if (!j.is_object()) {
    error = "a material file is an object {\"shader\": ..., \"color\": ...}";
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  NullLoadContext ctx;  // colours and numbers never resolve references
  // Returning null drops the half-filled material, so a caller gets either a complete one or none.
  auto fail = [&](std::string_view key, std::string_view what) {
    error = fmt::format("{}: {}", ContentReader::quote(key), ContentReader::quote(what));
    return nullptr;
  };
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    std::string e;
    if (key == "shader") {
      if (!v.is_string()) return fail(key, "expected a shader name");
      if (!m->set_shader(v.get<std::string>())) {
        std::string known;
        for (const Shader& s : Shader::all()) known += (known.empty() ? "" : ", ") + s.name;
        return fail(key, fmt::format("unknown shader '{}' (known: {})", v.get<std::string>(), known));
      }
    } else if (key == "color") {
      if (!Codec<Color>::load(m->color_, v, ctx, e)) return fail(key, e);
    } else if (key == "texture") {
      // A null texture reads the same as a missing key.
      if (v.is_null()) continue;
      if (!v.is_string()) return fail(key, "expected a texture name");
      m->texture_ = v.get<std::string>();
      if (!m->texture_.empty() && !World::is_valid_scene_name(m->texture_))
        return fail(key, fmt::format("'{}' is not a plain texture name", m->texture_));
    } else if (key == "floats" || key == "colors") {
      if (!v.is_object()) return fail(key, "expected an object of named values");
      for (auto p = v.begin(); p != v.end(); ++p) {
        // Nested errors carry both levels, such as "floats._Cutoff".
        const std::string where = fmt::format("{}.{}", key, p.key());
        if (key == "floats") {
          float f = 0;
          if (!Codec<float>::load(f, p.value(), ctx, e)) return fail(where, e);
          m->set_float(p.key(), f);
        } else {
          Color c;
          if (!Codec<Color>::load(c, p.value(), ctx, e)) return fail(where, e);
          // A "_Color" entry here sets the main colour, so with "color" also present the key
          // visited last wins.
          m->set_color(p.key(), c);
        }
      }
    } else {
      return fail(key, "unknown key (expected shader, color, texture, floats, colors)");
    }
  }
  return m;
}

Json Material::to_json() const {
  NullSaveContext ctx;
  // Shader and colour are always written; an empty texture or map is left out. The material's name
  // is not saved, since load() takes it from the file name.
  Json j = {{"shader", shader_->name}, {"color", Codec<Color>::save(color_, ctx)}};
  if (!texture_.empty()) j["texture"] = texture_;
  Json fl = Json::object(), co = Json::object();
  for (auto& [k, v] : floats_) fl[k] = Codec<float>::save(v, ctx);
  for (auto& [k, v] : colors_) co[k] = Codec<Color>::save(v, ctx);
  if (!fl.empty()) j["floats"] = fl;
  if (!co.empty()) j["colors"] = co;
  return j;
}

std::shared_ptr<const Material> Material::load(World& world, const std::string& name, std::string& error) {
  const std::string label = fmt::format("materials/{}.json", name);
  if (!World::is_valid_scene_name(name)) {
    error = fmt::format("'{}' is not a material name", ContentReader::quote(name));
    return nullptr;
  }
  std::vector<std::string> errors;
  std::optional<Json> j = ContentReader::read_json(world.config().content_dir, std::filesystem::path("materials") / (name + ".json"),
                                                   ContentKind::material, label, errors);
  // Relies on read_json() adding at least one error whenever it returns nothing.
  if (!j) {
    // The wording material files have always used, with the reader's place after it.
    const std::string& e = errors.front();
    // The substr() below drops the reader's own "label: " prefix so the label is not repeated: for
    // "rock" the label has 19 characters, so the kept text starts at 21.
    if (e.ends_with(": no such file")) error = label + ": not found";
    else if (e.find("not valid JSON") != std::string::npos) error = label + ": not valid JSON: " + e.substr(label.size() + 2);
    else error = e;
    return nullptr;
  }
  std::string e;
  auto m = from_json(*j, e);
  if (!m) {
    error = fmt::format("{}: {}", label, e);
    return nullptr;
  }
  m->set_name(name);
  return m;
}

}  // namespace sl
