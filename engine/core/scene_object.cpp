/*
 * Changes a scene object's layer and active flag, and attaches and finds its components. An active
 * change first settles the flags of the whole subtree, then hands the World the list of objects
 * whose effective state flipped, so enable and disable callbacks see final flags.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sl {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::set_layer(int layer) {
  if (layer < 0 || layer > 31) {
    log::errorf("{}: layer {} is not in 0..31", name_, layer);
    return;
  }
  if (layer_ == layer) return;
  layer_ = layer;
  transform_.enqueue();  // physics keeps each collider's layer
}

// Lists parents before their descendants. An object switched off by its own flag does not flip
// when an ancestor toggles, so it stays off the list.
void SceneObject::refresh_active(bool parent_active, std::vector<SceneObject*>& changed) {
  bool now = parent_active && active_self_ && !template_ && !staged_;
  if (now != active_in_hierarchy_) {
    active_in_hierarchy_ = now;
    changed.push_back(this);
  }
  for (SceneObject* c : children_) c->refresh_active(now, changed);
}

void SceneObject::set_active(bool value) {
  if (active_self_ == value) return;
  active_self_ = value;
  std::vector<SceneObject*> changed;
  refresh_active(parent_ ? parent_->active_in_hierarchy_ : true, changed);
  world_->activate_tree(changed, value);
}

Component* SceneObject::add_component(const TypeInfo& type) {
  if (!type.create) {
    log::errorf("{}: cannot add {}: it is abstract", name_, type.name);
    return nullptr;
  }
  std::unique_ptr<Component> c = type.create();
  // Must precede on_component_added, which can run awake at once, and awake may ask for its
  // object.
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  world_->on_component_added(*raw);
  return raw;
}

Component* SceneObject::get_component(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->destroying_ && c->type().is_a(type)) return c.get();
  return nullptr;
}

}  // namespace sl
