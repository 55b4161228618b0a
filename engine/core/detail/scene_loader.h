/*
 * Turns parsed JSON into scene objects in two passes. build creates or clones each object and
 * calls apply, which sets its properties, attaches components and calls build again for children;
 * component fields are only queued. finish must run after the last root is built, because fields
 * may refer to objects anywhere in the file. Both passes collect errors in one list and carry on
 * where they can, so a single run can report many problems.
 */
#pragma once
// Builds the objects of one scene or template file (engine internal; see scene_loader.cpp).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/content_reader.h"
// The loader reads JSON inline and keeps parsed sections; only the loading .cpp files include
// this private header, so the whole library stays out of the public ones.
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

inline std::optional<Json> read_json(const std::filesystem::path& root, const std::filesystem::path& relative, ContentKind kind,
                                     const std::string& label, std::vector<std::string>& errors) {
  return ContentReader::read_json(root, relative, kind, label, errors);
}

// A new object key needs an entry here as well as its handling in apply; without the entry it is
// reported as unknown.
inline const char* k_object_keys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children", "template", "override"};

// Builds the objects of one file (a scene's list, or one template) and loads their fields.
class SceneLoader final : public LoadContext {
 public:
  SceneLoader(World& world, std::string label, bool is_template) : world_(world), label_(std::move(label)), is_template_(is_template) {}

  World& world() override { return world_; }

  // Text such as "template:crate" yields the loaded template itself, not a placed copy. In a
  // template file other paths are searched from its first root; in a scene they are searched among
  // all roots. A failed lookup returns null and fills in the error.
  SceneObject* resolve_object(std::string_view text, std::string& error) override {
    if (text.starts_with("template:")) {
      std::string name(text.substr(9));
      SceneObject* t = world_.load_template(name);
      if (!t) error = fmt::format("template '{}' is missing or broken", name);
      return t;
    }
    SceneObject* found = nullptr;
    if (is_template_) {
      if (!roots_.empty()) {
        Transform* t = roots_[0]->transform().find(text);
        found = t ? &t->object() : nullptr;
      }
    } else {
      found = find_in_roots(roots_, text);
    }
    if (!found) error = fmt::format("no object at '{}'", text);
    return found;
  }

  // Pass one: objects and components. Pass two (finish): fields, once every object exists.
  SceneObject* build(const Json& j, SceneObject* parent, const std::string& parent_path, int depth = 0) {
    // Roots start at depth 0, so with a limit of 64 the depths 0 to 63 are accepted.
    if (depth >= content_limit::k_max_object_depth) {
      error(parent_path, fmt::format("children nested deeper than {} levels", content_limit::k_max_object_depth));
      return nullptr;
    }
    if (made_ >= content_limit::k_max_scene_objects) {
      // The first refusal reports the limit and moves the count past it, so later refusals return
      // without repeating the message.
      if (made_++ == content_limit::k_max_scene_objects)
        error(parent_path, fmt::format("more than {} objects in one file", content_limit::k_max_scene_objects));
      return nullptr;
    }
    ++made_;
    if (!j.is_object()) {
      error(parent_path, "an object must be a JSON object");
      return nullptr;
    }
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string();
    SceneObject* o = nullptr;
    if (j.contains("template")) {
      if (!j["template"].is_string()) {
        error(parent_path, "template: expected a template name");
        return nullptr;
      }
      std::string tname = j["template"].get<std::string>();
      SceneObject* t = world_.load_template(tname);
      // The template's name stands in for a missing object name in error paths.
      std::string path = join(parent_path, name.empty() ? tname : name);
      if (!t) {
        error(path, fmt::format("template '{}' is missing or broken", tname));
        return nullptr;
      }
      // Placed copies count toward the file's objects, so many placements of a big template stop.
      size_t copies = count_objects(*t);
      // Checked before cloning, so a refused placement makes no copies. The count is then set past
      // the limit, which also keeps later build calls from reporting it again.
      if (made_ + copies > content_limit::k_max_scene_objects) {
        if (made_ <= content_limit::k_max_scene_objects)
          error(path, fmt::format("more than {} objects in one file", content_limit::k_max_scene_objects));
        made_ = content_limit::k_max_scene_objects + 1;
        return nullptr;
      }
      made_ += copies;
      std::vector<Component*> made;
      o = world_.clone_tree(*t, parent, true, made);
      // A template placed inside another template becomes part of it, so the whole cloned tree
      // takes the template flags.
      if (is_template_) mark_template(*o);
      if (!name.empty()) o->set_name(name);
    } else {
      // A nameless object is reported but still made as "?", so its components and children are
      // checked in the same run.
      if (name.empty()) error(join(parent_path, "?"), "name: every object needs a name");
      o = &world_.create_object(name.empty() ? "?" : name, parent);
      o->staged_ = !is_template_;
      o->template_ = is_template_;
      o->active_in_hierarchy_ = false;
      // A new object without a parent is taken off the world's root list and tracked in roots_
      // instead.
      if (!parent) std::erase(world_.roots_, o);
    }
    if (!parent) roots_.push_back(o);
    apply(*o, j, join(parent_path, o->name()), true, depth);
    return o;
  }

  void finish() {
    for (auto& p : pending_fields_) {
      // A component that no longer exists is skipped without an error.
      Component* c = p.component.get();
      if (!c) continue;
      for (auto it = p.fields.begin(); it != p.fields.end(); ++it) {
        const FieldInfo* f = c->type().find_field(it.key());
        // One unknown field does not stop the component's other fields from loading.
        if (!f) {
          error(p.path, fmt::format("{}.{}: no such field", c->type().name, it.key()));
          continue;
        }
        std::string err;
        bool loaded = false;
        try {
          loaded = f->load(c, it.value(), *this, err);
        } catch (const std::exception& e) {
          err = e.what();  // a field's library threw: reported at its place like any bad value
        }
        if (!loaded) error(p.path, fmt::format("{}.{}: {}", c->type().name, it.key(), err));
      }
    }
    // Emptied so that another call does not load the same fields again.
    pending_fields_.clear();
  }

  const std::vector<SceneObject*>& roots() const { return roots_; }
  std::vector<std::string>& errors() { return errors_; }
  // With label "a.json" and path "door/lock" the line begins "a.json: door/lock: "; an empty path
  // leaves the middle part out.
  void error(const std::string& path, const std::string& what) {
    // Paths and messages come from the file: each is quoted short so one line stays readable.
    errors_.push_back(path.empty() ? fmt::format("{}: {}", label_, ContentReader::quote(what))
                                   : fmt::format("{}: {}: {}", label_, ContentReader::quote(path), ContentReader::quote(what)));
  }

 private:
  // Holds its own copy of the fields, so the entry does not depend on the parsed file staying
  // alive.
  struct PendingFields {
    Ref<Component> component;
    Json fields;
    std::string path;
  };

  static std::string join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

  // Counts the object itself too: one with two childless children gives 3.
  static size_t count_objects(const SceneObject& o) {
    size_t n = 1;
    for (const SceneObject* c : o.children_) n += count_objects(*c);
    return n;
  }

  void mark_template(SceneObject& o) {
    o.template_ = true;
    o.staged_ = false;
    for (SceneObject* c : o.children_) mark_template(*c);
  }

  // Object-level keys, components and children; `placing` allows "template" and "override".
  void apply(SceneObject& o, const Json& j, const std::string& path, bool placing, int depth) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      bool known = std::find(std::begin(k_object_keys), std::end(k_object_keys), k) != std::end(k_object_keys);
      // An override addresses an existing object, so it may not name it or place a template. A
      // rejected key is only reported; the remaining keys are still read.
      if (!known || (!placing && (k == "template" || k == "override" || k == "name"))) error(path, fmt::format("unknown key '{}'", ContentReader::quote(k)));
    }
    // Each value below is checked before it is stored, so a bad one leaves the default, or the
    // placed template's value, in place.
    std::string err;
    if (j.contains("tag")) {
      if (j["tag"].is_string()) o.set_tag(j["tag"].get<std::string>());
      else error(path, "tag: expected a string");
    }
    if (j.contains("layer")) {
      int layer = 0;
      if (!Codec<int>::load(layer, j["layer"], *this, err) || layer < 0 || layer > 31) error(path, "layer: expected a whole number 0..31");
      else o.layer_ = layer;
    }
    if (j.contains("active")) {
      if (j["active"].is_boolean()) o.active_self_ = j["active"].get<bool>();
      else error(path, "active: expected true or false");
    }
    if (j.contains("position")) {
      Vec3 v;
      if (Codec<Vec3>::load(v, j["position"], *this, err)) o.transform_.local_position_ = v;
      else error(path, "position: " + err);
    }
    if (j.contains("rotation")) {
      Quat q;
      if (Codec<Quat>::load(q, j["rotation"], *this, err)) o.transform_.local_rotation_ = q;
      else error(path, "rotation: " + err);
    }
    if (j.contains("scale")) {
      Vec3 v;
      if (Codec<Vec3>::load(v, j["scale"], *this, err)) o.transform_.local_scale_ = v;
      else error(path, "scale: " + err);
    }
    if (j.contains("components")) {
      if (!j["components"].is_array()) error(path, "components: expected a list");
      else
        for (auto& cj : j["components"]) add_component(o, cj, path);
    }
    // Children listed beside a template are added to those cloned from it.
    if (j.contains("children")) {
      if (!j["children"].is_array()) error(path, "children: expected a list");
      else
        for (auto& child : j["children"]) build(child, &o, path, depth + 1);
    }
    // Comes after the children, so a path can reach both the template's objects and those just
    // added.
    if (j.contains("override")) {
      if (!j["override"].is_object()) {
        error(path, "override: expected {\"child/path\": {...}}");
      } else {
        for (auto it = j["override"].begin(); it != j["override"].end(); ++it) {
          Transform* t = o.transform().find(it.key());
          if (!t) {
            error(path, fmt::format("override: no child at '{}'", it.key()));
            continue;
          }
          if (!it.value().is_object()) {
            error(path, fmt::format("override '{}': expected an object", it.key()));
            continue;
          }
          // Overriding "arm/hand" on "robot" reports errors at "robot/arm/hand". The depth carries
          // on, so children added through an override still count toward the nesting limit.
          apply(t->object(), it.value(), join(path, it.key()), false, depth + 1);
        }
      }
    }
  }

  void add_component(SceneObject& o, const Json& cj, const std::string& path) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      error(path, "a component needs a \"type\"");
      return;
    }
    for (auto it = cj.begin(); it != cj.end(); ++it)
      if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
        error(path, fmt::format("{}: unknown key '{}'", ContentReader::quote(cj["type"].get<std::string>()), ContentReader::quote(it.key())));
    std::string type_name = cj["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::get().find(type_name);
    if (!type) {
      error(path, fmt::format("{}: no such component type", type_name));
      return;
    }
    // A placed template's component of the same type is overridden rather than added twice.
    Component* c = o.get_component(*type);
    // Only an exact type match is reused; if the lookup returns a component of another type, that
    // one is left alone and a new one is added.
    if (c && &c->type() != type) c = nullptr;
    if (!c) {
      if (!type->create) {
        error(path, fmt::format("{}: cannot be added (abstract)", type_name));
        return;
      }
      std::unique_ptr<Component> made = type->create();
      // The owner is set before the component is stored, since Component's methods dereference it
      // without a check.
      made->object_ = &o;
      c = made.get();
      o.components_.push_back(std::move(made));
    }
    if (cj.contains("enabled")) {
      // Written directly rather than through set_enabled, so loading triggers no on_enable or
      // on_disable.
      if (cj["enabled"].is_boolean()) c->enabled_ = cj["enabled"].get<bool>();
      else error(path, fmt::format("{}.enabled: expected true or false", type_name));
    }
    if (cj.contains("fields")) {
      if (!cj["fields"].is_object()) error(path, fmt::format("{}.fields: expected an object", type_name));
      else pending_fields_.push_back({Ref<Component>(c), cj["fields"], path});
    }
  }

  World& world_;
  std::string label_;
  bool is_template_;
  std::vector<SceneObject*> roots_;
  size_t made_ = 0;  // objects this file made directly, for the object limit
  std::vector<PendingFields> pending_fields_;
  std::vector<std::string> errors_;
};

// Defined here because it holds Json by value and owns a SceneLoader, both of which need full
// definitions that the public headers leave out.
struct World::PendingLoad {
  std::string name;
  std::shared_ptr<AsyncLoad> op;  // null for a synchronous switch
  std::unique_ptr<SceneLoader> loader;
  Json file;
  size_t next_root = 0;
  bool parsed = false;
  bool built = false;
  Json sections = Json::object();
};

}  // namespace sl
