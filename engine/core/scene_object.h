#pragma once
// A scene object: name, tag, layer, active flag, transform, components and children.
// Objects are owned by the World; keep Ref<SceneObject> across frames, raw pointers within a call.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/names.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"

namespace sl {

class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer);  // 0..31; other values are logged and ignored

  bool active_self() const { return active_self_; }
  // Active here and in every ancestor, and part of the running scene (not a template).
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Runs on_enable / on_disable down the tree and stops the routines of objects that go inactive.
  void set_active(bool value);

  // Adds a component of a registered type; awake and on_enable run at once when the object is active.
  Component* add_component(const TypeInfo& type);
  template <class T> T* add_component() { return static_cast<T*>(add_component(T::static_type())); }
  Component* get_component(const TypeInfo& type) const;
  template <class T> T* get_component() const { return static_cast<T*>(get_component(T::static_type())); }
  template <class T> std::vector<T*> get_components() const;
  // Searches this object, then its children depth-first (inactive ones only when asked).
  template <class T> T* get_component_in_children(bool include_inactive = false) const;
  template <class T> std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  template <class T> T* get_component_in_parent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool is_template() const { return template_; }
  bool is_destroying() const { return destroying_; }
  // Creation order; finds and frame walks follow it so runs repeat.
  uint64_t serial() const { return serial_; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class SceneLoader;
  SceneObject(World& world, std::string name);
  void refresh_active(bool parent_active, std::vector<SceneObject*>& changed);

  World* world_;
  Transform transform_{*this};
  std::string name_;
  std::string tag_ = k_untagged;
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool template_ = false;    // held as a template: never runs, never found
  bool staged_ = false;      // built by a scene load that has not activated yet
  bool destroying_ = false;
  bool survives_load_ = false;
  uint64_t serial_ = 0;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// One step of an object path among `candidates`: "name" is the first of that name, "name#n" the
// n-th in creation order; a name that itself holds '#' still matches as written. Null when absent.
SceneObject* pick_by_path_part(const std::vector<SceneObject*>& candidates, std::string_view part);
// Resolves "Root/child#2/grandchild" from a list of root objects (inactive ones included).
SceneObject* find_in_roots(const std::vector<SceneObject*>& roots, std::string_view path);

template <class T>
T* Component::get_component() const {
  return object_->get_component<T>();
}

template <class T>
std::vector<T*> SceneObject::get_components() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->is_destroying() && c->type().is_a(T::static_type())) out.push_back(static_cast<T*>(c.get()));
  return out;
}

template <class T>
T* SceneObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_ && !template_) return nullptr;
  if (T* c = get_component<T>()) return c;
  for (SceneObject* child : children_) {
    if (!include_inactive && !child->active_self_) continue;
    if (T* c = child->get_component_in_children<T>(include_inactive)) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  if (!include_inactive && !active_self_) return out;
  for (T* c : get_components<T>()) out.push_back(c);
  for (SceneObject* child : children_)
    for (T* c : child->get_components_in_children<T>(include_inactive)) out.push_back(c);
  return out;
}

template <class T>
T* SceneObject::get_component_in_parent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* c = o->get_component<T>()) return c;
  return nullptr;
}

}  // namespace sl
