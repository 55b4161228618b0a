/*
 * Runs one world: it owns the scene objects, calls component callbacks in a fixed frame order,
 * delivers named messages, and resumes coroutines and timed calls. Ownership sits in owned_, in
 * creation order; the other lists hold raw pointers or handles into it. New and cloned components
 * pass through index_component, then awake, then run_starts before their first update. Destruction
 * is only queued while callbacks run, and step() frees the queue near the end of the frame through
 * flush_destroyed(), so pointers taken during a frame's callbacks stay usable until then.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/core/behaviour.h"
#include "engine/core/detail/routine_task.h"
#include "engine/core/detail/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"

namespace sl {

// Falls back to a shared null JSON value, so a caller gets a valid reference even for a record
// without an argument.
const Json& MessageRecord::arg() const {
  static const Json none;
  return arg_json ? *arg_json : none;
}

struct World::RoutineEntry : RoutineTask {};

// One scheduled call made by invoke() and carried out by run_routines().
struct World::InvokeEntry {
  Handle owner;
  uint32_t method = 0;
  // Due moment on the scaled clock, time_.time, so a time scale of 0 holds the call back.
  double at = 0;
  float rate = 0;  // 0 = once
  // Frame in which the call was scheduled; run_routines() skips the entry during that same frame,
  // so a zero delay means the next frame at the earliest.
  int64_t frame = 0;
  bool cancelled = false;
};

// Builds the services in table order, which is also the order in which step() calls their hooks. A
// factory may return null, and that service is then left out.
World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
  if (service_table().empty()) log::error("World: no engine services; register_engine_types() was not called");
  for (auto& entry : service_table()) {
    std::unique_ptr<Service> s = entry.make(*this);
    if (!s) continue;
    Service& ref = *s;
    // typeid on a reference to a polymorphic object gives its concrete class, so lookup is by the
    // real service type and not by Service.
    service_index_[typeid(ref)] = s.get();
    services_.push_back(std::move(s));
  }
}

World::~World() {
  // Tear down without callbacks into half-destroyed state: routines first, then objects.
  for (auto& r : routines_)
    if (r->root) r->root.destroy();
  routines_.clear();
  roots_.clear();
  // Components go before any scene object is freed, newest object first, and services go last.
  // This path calls neither on_disable nor on_destroy.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) (*it)->components_.clear();
  owned_.clear();
  services_.clear();
}

// Clamped to at least 1 in both directions, so a zero or negative size cannot reach code that
// divides by it.
void World::set_screen_size(int width, int height) {
  config_.screen_width = std::max(1, width);
  config_.screen_height = std::max(1, height);
}

// ---------------------------------------------------------------- objects

SceneObject* World::adopt(std::unique_ptr<SceneObject> object) {
  // Serials grow with creation and order same-named siblings in path_of(). Serial 0 is reserved as
  // the removal mark in flush_destroyed(), so a live object must not carry it.
  object->serial_ = next_serial_++;
  SceneObject* raw = object.get();
  owned_.push_back(std::move(object));
  return raw;
}

// Makes an empty object, linked under the parent or listed as a root. Template, staged and active
// state are taken from the parent, so the object matches its tree from the start. There is nothing
// to awaken yet; components added later go through on_component_added().
SceneObject& World::create_object(std::string name, SceneObject* parent) {
  SceneObject* o = adopt(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
  if (parent) {
    o->parent_ = parent;
    o->template_ = parent->template_;
    o->staged_ = parent->staged_;
    parent->children_.push_back(o);
    o->active_in_hierarchy_ = parent->active_in_hierarchy_;
  } else {
    roots_.push_back(o);
    o->active_in_hierarchy_ = true;
  }
  return *o;
}

// Enters the component in the world's lists without calling awake. The lists keep handles, which
// resolve to null once the component is freed, so stale entries can be recognised and swept out.
// pending_start_ is what later brings it to run_starts().
void World::index_component(Component& c) {
  components_.push_back(c.handle());
  if (c.wants_frame_hooks()) frame_components_.push_back(c.handle());
  pending_start_.push_back(c.handle());
  c.joined_world();
}

void World::on_component_added(Component& c) {
  index_component(c);
  // Under an inactive object awake is put off until activate_tree() or awake_tree() reaches the
  // component.
  if (c.object().active_in_hierarchy()) awake_component(c);
}

// Can be called repeatedly: awoken_ limits awake() to one call, and enable_called_ pairs each
// on_enable() with a later on_disable(). Both flags are set before their callback, so a callback
// that leads back here does not run twice.
void World::awake_component(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
  }
  // Tested after awake(), which may itself have disabled the component, deactivated the object or
  // asked for destruction.
  if (c.enabled_ && !c.enable_called_ && c.object().active_in_hierarchy() && !c.destroying_) {
    c.enable_called_ = true;
    c.on_enable();
  }
}

// Awakens the active part of a tree, parents before children. The objects are gathered first
// because callbacks may add or move children while the tree would still be being walked.
void World::awake_tree(SceneObject& root) {
  std::vector<SceneObject*> order;
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    if (!o->active_in_hierarchy_) return;
    order.push_back(o);
    for (SceneObject* c : o->children_) walk(c);
  };
  walk(&root);
  for (SceneObject* o : order) {
    // The count is fixed up front: a component added by a callback is awakened by
    // on_component_added() instead. The second bound covers a list that shrank meanwhile, and
    // activity is tested again before each component because an earlier one may have switched the
    // object off.
    size_t n = o->components_.size();
    for (size_t i = 0; i < n && i < o->components_.size(); ++i)
      if (o->active_in_hierarchy_) awake_component(*o->components_[i]);
  }
}

// Runs the callbacks for objects whose hierarchy state has already been changed. Becoming active
// can mean a first awake as well as on_enable; becoming inactive calls on_disable and ends the
// routines of behaviours.
void World::activate_tree(std::vector<SceneObject*>& changed, bool became_active) {
  for (SceneObject* o : changed) {
    if (o->active_in_hierarchy_ != became_active) continue;  // changed back by a callback
    size_t n = o->components_.size();
    for (size_t i = 0; i < n && i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (became_active) {
        awake_component(c);
      } else {
        if (c.enable_called_) {
          c.enable_called_ = false;
          c.on_disable();
        }
        // Outside the enable_called_ test on purpose of effect: a disabled behaviour can still own
        // routines, and they end with the object's activity too.
        if (c.type().is_a(Behaviour::static_type())) stop_all_routines(static_cast<Behaviour&>(c));
      }
    }
  }
}

// Copies a tree in two passes without running awake. The first pass creates objects and components
// and records original-to-copy handles; the second redirects references. `made` receives the new
// components so that the caller can index them. Skipped are children and components being
// destroyed, and components whose type has no create function.
SceneObject* World::clone_tree(const SceneObject& original, SceneObject* parent, bool staged, std::vector<Component*>& made) {
  CloneMap map;
  std::vector<Component*> copies;
  std::function<SceneObject*(const SceneObject&, SceneObject*)> copy = [&](const SceneObject& src, SceneObject* dst_parent) {
    SceneObject* o = adopt(std::unique_ptr<SceneObject>(new SceneObject(*this, src.name_)));
    o->tag_ = src.tag_;
    o->layer_ = src.layer_;
    o->active_self_ = src.active_self_;
    o->staged_ = staged;
    o->transform_.local_position_ = src.transform_.local_position_;
    o->transform_.local_rotation_ = src.transform_.local_rotation_;
    o->transform_.local_scale_ = src.transform_.local_scale_;
    o->parent_ = dst_parent;
    if (dst_parent) dst_parent->children_.push_back(o);
    // Example: if original object A maps to copy B, a field referring to A refers to B after the
    // remap, while a reference to something outside the tree is not in the map and stays as it
    // was.
    map.map[src.handle()] = o->handle();
    for (auto& sc : src.components_) {
      if (sc->destroying_ || !sc->type().create) continue;
      std::unique_ptr<Component> dc = sc->type().create();
      dc->object_ = o;
      dc->enabled_ = sc->enabled_;
      sc->type().for_each_field([&](const FieldInfo& f) { f.copy(dc.get(), sc.get()); });
      map.map[sc->handle()] = dc->handle();
      copies.push_back(dc.get());
      o->components_.push_back(std::move(dc));
    }
    for (SceneObject* child : src.children_)
      if (!child->destroying_) copy(*child, o);
    return o;
  };
  // Copied with no parent and linked only afterwards. Were the copy attached at once and the
  // parent inside the original tree, the walk over children could meet the copy itself and keep
  // copying it.
  SceneObject* root = copy(original, nullptr);
  // Must wait until the whole tree is copied, since a field may refer to an object or component
  // that comes later in the walk.
  for (Component* dst : copies)
    dst->type().for_each_field([&](const FieldInfo& f) {
      if (f.remap) f.remap(dst, map);
    });
  if (parent) {
    root->parent_ = parent;
    // A staged copy without a parent is put in no list but owned_, so path lookup through roots_
    // does not see it.
    parent->children_.push_back(root);
  } else if (!staged) {
    roots_.push_back(root);
  }
  made.insert(made.end(), copies.begin(), copies.end());
  return root;
}

SceneObject* World::instantiate(const SceneObject& original, SceneObject* parent) {
  return instantiate_posed(original, parent, nullptr, nullptr);
}

// Common path of the instantiate overloads; a null position or rotation keeps the copied local
// value. The order is copy, pose, index, work out activity, awake. Returns null when the original
// is already being destroyed.
SceneObject* World::instantiate_posed(const SceneObject& original, SceneObject* parent, const Vec3* position, const Quat* rotation) {
  if (original.destroying_) {
    log::errorf("Cannot clone {}: it is being destroyed", original.name_);
    return nullptr;
  }
  std::vector<Component*> made;
  SceneObject* root = clone_tree(original, parent, false, made);
  root->name_ += "(Clone)";
  // Posed before awake, so the copy's first callbacks see where it was put.
  if (position) root->transform_.set_position(*position);
  if (rotation) root->transform_.set_rotation(*rotation);
  // Indexed before any awake runs, so callbacks of the first components already find the rest of
  // the copy in the world's lists.
  for (Component* c : made) index_component(*c);
  std::vector<SceneObject*> changed;
  // The list of changed objects is not used here: awake_tree() below does the awakening for the
  // whole copy.
  root->refresh_active(parent ? parent->active_in_hierarchy_ : true, changed);
  if (root->active_in_hierarchy_) awake_tree(*root);
  return root;
}

SceneObject* World::instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation, SceneObject* parent) {
  return instantiate_posed(original, parent, &position, &rotation);
}

// Only requests destruction; flush_destroyed() carries it out. A positive delay is measured on the
// scaled clock, and the object is not marked as being destroyed until that time comes. Templates
// are refused with an error.
void World::destroy(SceneObject& object, float delay) {
  if (object.template_) {
    log::errorf("Templates are never destroyed ({})", object.name_);
    return;
  }
  if (delay > 0) {
    delayed_destroy_.push_back({object.handle(), time_.time + delay});
    return;
  }
  // The flag keeps a second request from queueing the same object again.
  if (object.destroying_) return;
  object.destroying_ = true;
  destroy_queue_.push_back(object.handle());
}

// Removes one component and leaves its object alive. A component on a template is left alone
// without a log line.
void World::destroy(Component& component) {
  if (component.destroying_ || component.object().template_) return;
  component.destroying_ = true;
  destroy_queue_.push_back(component.handle());
}

// The mark goes on the topmost ancestor, so asking for a child keeps the whole tree it belongs to.
void World::dont_destroy_on_load(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_) root = root->parent_;
  root->survives_load_ = true;
}

// Carries out queued destruction: callbacks for a batch first, then unlinking, then freeing. Runs
// at the end of step(), when no component walk is in progress.
void World::flush_destroyed() {
  double now = time_.time;
  // Overdue entries join the ordinary queue. The 1e-9 margin absorbs floating-point rounding in
  // the summed clock; a target freed earlier resolves to null and is dropped.
  for (auto& d : delayed_destroy_)
    if (d.at <= now + 1e-9)
      if (auto* o = static_cast<SceneObject*>(object_table::get(d.target))) destroy(*o);
  std::erase_if(delayed_destroy_, [&](auto& d) { return d.at <= now + 1e-9 || !object_table::get(d.target); });

  bool any_freed = false;
  // on_disable and on_destroy may request more destruction. Those requests land in the emptied
  // queue and form the next batch, so the loop ends only when no callback has added anything.
  while (!destroy_queue_.empty()) {
    std::vector<Handle> queue = std::move(destroy_queue_);
    destroy_queue_.clear();
    std::vector<SceneObject*> trees;
    for (Handle h : queue) {
      Object* o = object_table::get(h);
      if (!o) continue;
      if (auto* so = dynamic_cast<SceneObject*>(o)) {
        std::vector<SceneObject*> tree;
        std::function<void(SceneObject*)> walk = [&](SceneObject* x) {
          tree.push_back(x);
          for (SceneObject* c : x->children_) walk(c);
        };
        walk(so);
        // Within one object, all on_disable calls come before the first on_destroy, so a component
        // being torn down can still reach its neighbours. Clearing enable_called_ and awoken_
        // first keeps the callbacks from repeating when both a parent and its child were queued.
        for (SceneObject* x : tree) {
          x->destroying_ = true;
          for (size_t i = 0; i < x->components_.size(); ++i) {
            Component& c = *x->components_[i];
            if (c.enable_called_) {
              c.enable_called_ = false;
              c.on_disable();
            }
          }
          for (size_t i = 0; i < x->components_.size(); ++i) {
            Component& c = *x->components_[i];
            if (c.type().is_a(Behaviour::static_type())) stop_all_routines(static_cast<Behaviour&>(c));
            // A component that was never awakened gets no on_destroy.
            if (c.awoken_) {
              c.awoken_ = false;
              c.on_destroy();
            }
          }
        }
        trees.push_back(so);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (c->enable_called_) {
          c->enable_called_ = false;
          c->on_disable();
        }
        if (c->type().is_a(Behaviour::static_type())) stop_all_routines(static_cast<Behaviour&>(*c));
        if (c->awoken_) {
          c->awoken_ = false;
          c->on_destroy();
        }
        auto& list = c->object_->components_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
        // Frees the component at once, unlike whole objects, which wait for the end of the batch.
        if (it != list.end()) list.erase(it);
        any_freed = true;
      }
    }
    for (SceneObject* root : trees) {
      if (!object_table::get(root->handle())) continue;
      // Unlinked from the parent or from roots_ first, so no surviving list keeps a pointer to
      // memory about to be freed.
      if (root->parent_) std::erase(root->parent_->children_, root);
      else std::erase(roots_, root);
      root->parent_ = nullptr;
      std::function<void(SceneObject*)> mark = [&](SceneObject* x) {
        // Services are told while the object and its components still exist, so they can look up
        // what they hold for it.
        for (auto& s : services_) s->on_object_freed(*x);
        x->serial_ = 0;  // marks it for removal below
        for (SceneObject* c : x->children_) mark(c);
      };
      mark(root);
      any_freed = true;
    }
    if (!trees.empty()) {
      // Children first so no object outlives the parent that lists it.
      std::erase_if(owned_, [](const std::unique_ptr<SceneObject>& o) { return o->serial_ == 0; });
    }
  }
  if (any_freed) {
    // Handles of freed components now resolve to null. Sweeping the three lists once after all
    // batches costs less than searching them for each component.
    std::erase_if(components_, [](Handle h) { return !object_table::get(h); });
    std::erase_if(frame_components_, [](Handle h) { return !object_table::get(h); });
    std::erase_if(pending_start_, [](Handle h) { return !object_table::get(h); });
  }
}

// Considers active objects only and, as owned_ is in creation order, returns the oldest match. A
// clone has "(Clone)" appended and so does not match its original's name.
SceneObject* World::find(std::string_view name) const {
  for (auto& o : owned_)
    if (o->active_in_hierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

SceneObject* World::find_with_tag(std::string_view tag) const {
  for (auto& o : owned_)
    if (o->active_in_hierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : owned_)
    if (o->active_in_hierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

Component* World::find_component(const TypeInfo& type) const {
  for (auto& o : owned_)
    if (o->active_in_hierarchy_)
      if (Component* c = o->get_component(type)) return c;
  return nullptr;
}

// Can list several components of one object and includes derived types; components already marked
// for destruction are left out.
std::vector<Component*> World::find_components(const TypeInfo& type) const {
  std::vector<Component*> out;
  for (auto& o : owned_)
    if (o->active_in_hierarchy_)
      for (auto& c : o->components_)
        if (!c->destroying_ && c->type().is_a(type)) out.push_back(c.get());
  return out;
}

SceneObject* World::find_path(std::string_view path) const { return find_in_roots(roots_, path); }

// Builds the path from the object up to its root, then joins it in reverse. Siblings sharing a
// name are numbered by age: with three called Crate and serials 4, 7 and 9, the parts are Crate,
// Crate#2 and Crate#3. The numbers shift when an older namesake goes away.
std::string World::path_of(const SceneObject& object) const {
  std::vector<std::string> parts;
  for (const SceneObject* o = &object; o; o = o->parent_) {
    const auto& siblings = o->parent_ ? o->parent_->children_ : roots_;
    int index = 0;
    for (SceneObject* s : siblings)
      if (s->name_ == o->name_ && s->serial_ < o->serial_) ++index;
    parts.push_back(index == 0 ? o->name_ : fmt::format("{}#{}", o->name_, index + 1));
    // A template root is written as "template:NAME", using the name it is registered under, which
    // may differ from the object's own.
    if (!o->parent_ && o->template_) {
      std::string t = template_name(*o);
      if (!t.empty()) parts.back() = "template:" + t;
    }
  }
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += *it;
  }
  return out;
}

// Depth first from the roots, parents before children, inactive objects included.
std::vector<SceneObject*> World::all_objects() const {
  std::vector<SceneObject*> out;
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    out.push_back(o);
    for (SceneObject* c : o->children_) walk(c);
  };
  for (SceneObject* r : roots_) walk(r);
  return out;
}

std::string World::template_name(const SceneObject& object) const {
  for (auto& [name, t] : templates_)
    if (t == &object) return name;
  return "";
}

// ---------------------------------------------------------------- messages

void World::record_message(SceneObject& target, std::string_view name, const Variant& arg) {
  if (!config_.record_messages) return;
  class Paths final : public SaveContext {
   public:
    explicit Paths(const World& w) : w_(w) {}
    std::string path_of(const SceneObject& o) const override { return w_.path_of(o); }
    const World& w_;
  } paths(*this);
  extern Json variant_json(const Variant&, const SaveContext*);
  messages_.push_back({time_.frame_count, time_.time, std::string(name), path_of(target), std::make_shared<const Json>(variant_json(arg, &paths))});
}

// Offers the message to the components of one object. The result says whether a handler exists,
// not whether it succeeded: an argument that does not convert is logged and still counts as taken.
// An inactive object takes nothing.
bool World::deliver(SceneObject& target, uint32_t id, const Variant& arg) {
  if (!target.active_in_hierarchy_) return false;
  bool taken = false;
  // Turns null if a handler causes the target to be freed, which ends the loop before its
  // component list is touched again.
  Ref<SceneObject> keep(&target);
  // Index walk: a handler may add components; the new ones are not called this time.
  size_t n = target.components_.size();
  for (size_t i = 0; i < n && i < target.components_.size(); ++i) {
    Component* c = target.components_[i].get();
    const MessageInfo* m = c->type().find_message(id);
    if (!m) continue;
    taken = true;
    std::string err;
    if (!m->invoke(c, arg, err))
      log::errorf("{}.{} on {}: {}; the message was dropped", c->type().name, m->name, target.name_, err);
    if (!keep) break;
  }
  return taken;
}

// Recorded before delivery, so messages sent by a handler appear after the one that caused them,
// and even a message nobody takes is recorded.
bool World::send_message(SceneObject& target, std::string_view name, const Variant& arg, Receiver receiver) {
  record_message(target, name, arg);
  bool taken = deliver(target, intern_name(name), arg);
  if (!taken && receiver == Receiver::required) log::errorf("SendMessage {} has no receiver on {}!", name, target.name_);
  return taken;
}

bool World::send_message_upwards(SceneObject& target, std::string_view name, const Variant& arg, Receiver receiver) {
  record_message(target, name, arg);
  uint32_t id = intern_name(name);
  bool taken = false;
  std::vector<Ref<SceneObject>> chain;
  // The ancestors are fixed before the first handler runs, so reparenting by a handler does not
  // alter who is asked. References are used because a handler may also free one of them.
  for (SceneObject* o = &target; o; o = o->parent_) chain.emplace_back(o);
  for (auto& r : chain)
    if (SceneObject* o = r.get()) taken |= deliver(*o, id, arg);
  if (!taken && receiver == Receiver::required) log::errorf("SendMessage {} has no receiver on {}!", name, target.name_);
  return taken;
}

bool World::broadcast_message(SceneObject& target, std::string_view name, const Variant& arg, Receiver receiver) {
  record_message(target, name, arg);
  uint32_t id = intern_name(name);
  std::vector<Ref<SceneObject>> all;
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    // An inactive object cuts off its whole subtree. The receivers are collected parents first,
    // and deliver() checks activity again at the moment of delivery.
    if (!o->active_in_hierarchy_) return;
    all.emplace_back(o);
    for (SceneObject* c : o->children_) walk(c);
  };
  walk(&target);
  bool taken = false;
  for (auto& r : all)
    if (SceneObject* o = r.get()) taken |= deliver(*o, id, arg);
  if (!taken && receiver == Receiver::required) log::errorf("BroadcastMessage {} has no receiver on {}!", name, target.name_);
  return taken;
}

// Calls a handler on one component directly. Unlike the message functions it records nothing and
// does not ask whether the object is active. An unknown name gives false without a log line.
bool World::call(Component& component, std::string_view name, const Variant& arg) {
  const MessageInfo* m = component.type().find_message(intern_name(name));
  if (!m) return false;
  std::string err;
  if (!m->invoke(&component, arg, err)) {
    log::errorf("{}.{} on {}: {}; the call was dropped", component.type().name, m->name, component.name(), err);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- routines

RoutineId World::start_routine(Behaviour& owner, Routine routine, std::string_view name) {
  if (!routine.valid()) return {};
  if (!owner.object().active_in_hierarchy() || owner.is_destroying()) {
    log::errorf("Routine '{}' couldn't be started because {} is inactive", name, owner.name());
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->world = this;
  entry->owner = owner.handle();
  entry->name_id = name.empty() ? 0 : intern_name(name);
  entry->id = next_routine_id_++;
  entry->root = routine.release();
  // The promise points back at the entry. Entries are held by unique_ptr, so this address survives
  // growth of routines_ when the routine starts others.
  entry->root.promise().task = entry.get();
  entry->current = entry->root;
  RoutineEntry* e = entry.get();
  routines_.push_back(std::move(entry));
  RoutineId id{e->id};
  // While this is set, a stop request only sets `stopped`: destroying a coroutine frame that is
  // executing would be undefined behaviour. The frame is destroyed below, once resume() has
  // returned.
  e->running = true;
  e->current.resume();
  e->running = false;
  if (e->done || e->stopped) {
    e->root.destroy();
    e->root = {};
    // The finished entry stays in the list until run_routines() sweeps it, so the indices of a
    // pass in progress do not shift.
    e->done = true;
  }
  return id;
}

// Stops all of the owner's routines started under this name, not just the first.
void World::stop_routine(Behaviour& owner, std::string_view name) {
  uint32_t id = intern_name(name);
  for (auto& r : routines_)
    if (!r->done && r->owner == owner.handle() && r->name_id == id) {
      if (r->running) {
        // The routine is stopping itself or was reached from its own code; whoever resumed it
        // destroys the frame afterwards.
        r->stopped = true;
      } else {
        r->done = true;
        if (r->root) r->root.destroy();
        r->root = {};
      }
    }
}

void World::stop_routine(RoutineId id) {
  for (auto& r : routines_)
    if (!r->done && r->id == id.value) {
      if (r->running) r->stopped = true;
      else {
        r->done = true;
        if (r->root) r->root.destroy();
        r->root = {};
      }
    }
}

void World::stop_all_routines(Behaviour& owner) {
  for (auto& r : routines_)
    if (!r->done && r->owner == owner.handle()) {
      if (r->running) r->stopped = true;
      else {
        r->done = true;
        if (r->root) r->root.destroy();
        r->root = {};
      }
    }
}

int World::running_routines(const Behaviour& owner) const {
  int n = 0;
  for (auto& r : routines_)
    if (!r->done && !r->stopped && r->owner == owner.handle()) ++n;
  return n;
}

// Schedules a message handler by name, which is checked now so a misspelt name is reported where
// it was written. At time 10 with delay 2 and rate 0.5 the due times are 12, 12.5, 13 and so on;
// rate 0 means one call. Negative values count as 0.
void World::invoke(Behaviour& owner, std::string_view method, float delay, float repeat_rate) {
  uint32_t id = intern_name(method);
  if (!owner.type().find_message(id)) {
    log::errorf("Trying to schedule {} on {}: it has no such operation", method, owner.name());
    return;
  }
  invokes_.push_back({owner.handle(), id, time_.time + std::max(0.0f, delay), std::max(0.0f, repeat_rate), time_.frame_count, false});
}

// An empty name cancels everything the owner has scheduled. Entries are only marked, because this
// may be called from a handler while run_routines() walks the list.
void World::cancel_invoke(Behaviour& owner, std::string_view method) {
  uint32_t id = method.empty() ? 0 : intern_name(method);
  for (auto& i : invokes_)
    if (i.owner == owner.handle() && (id == 0 || i.method == id)) i.cancelled = true;
}

bool World::is_invoking(const Behaviour& owner, std::string_view method) const {
  uint32_t id = method.empty() ? 0 : intern_name(method);
  for (auto& i : invokes_)
    if (!i.cancelled && i.owner == owner.handle() && (id == 0 || i.method == id)) return true;
  return false;
}

// Resumes routines whose wait is over, then makes the scheduled calls. Only the owner's existence
// is tested here; routines end with deactivation because activate_tree() stops them.
void World::run_routines() {
  // Routines started during the pass have already run their first part in start_routine(), so they
  // are left for the next frame.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->done) continue;
    if (!object_table::get(e->owner)) {
      e->done = true;
      if (e->root) e->root.destroy();
      e->root = {};
      continue;
    }
    bool due = false;
    // Each kind needs a later frame than the one in which the wait began, so even a zero-second
    // wait yields once. Scaled waits follow the game clock, real waits continue while the time
    // scale is 0.
    switch (e->kind) {
      case WaitKind::none:
      case WaitKind::frame: due = time_.frame_count > e->wait_frame; break;
      case WaitKind::scaled: due = time_.frame_count > e->wait_frame && time_.time + 1e-9 >= e->wake_at; break;
      case WaitKind::real: due = time_.frame_count > e->wait_frame && time_.unscaled_time + 1e-9 >= e->wake_at; break;
    }
    if (!due) continue;
    e->running = true;
    note_running("routine", static_cast<Component*>(object_table::get(e->owner))->type().name.c_str());
    e->current.resume();
    e->running = false;
    if (e->done || e->stopped) {
      e->done = true;
      if (e->root) e->root.destroy();
      e->root = {};
    }
  }
  std::erase_if(routines_, [](auto& r) { return r->done; });

  // Scheduled calls, in the order they were made.
  size_t m = invokes_.size();
  for (size_t i = 0; i < m; ++i) {
    if (invokes_[i].cancelled || invokes_[i].at > time_.time + 1e-9 || invokes_[i].frame == time_.frame_count) continue;
    // Copied because the handler may schedule more calls and make invokes_ reallocate. The entry
    // is advanced or cancelled before the call, so a cancel made inside the handler is not
    // overwritten.
    InvokeEntry inv = invokes_[i];
    // Advanced from the due time, not from now, so lateness does not add up. There is at most one
    // call per entry per frame: with rate 0.1 and frames of 0.25 the entry falls behind and runs
    // once each frame.
    if (inv.rate > 0) invokes_[i].at += inv.rate;
    else invokes_[i].cancelled = true;
    auto* owner = static_cast<Component*>(object_table::get(inv.owner));
    if (!owner) {
      invokes_[i].cancelled = true;
      continue;
    }
    note_running("scheduled call", owner->type().name.c_str());
    call(*owner, interned_name(inv.method));
  }
  std::erase_if(invokes_, [](auto& i) { return i.cancelled || !object_table::get(i.owner); });
}

// ---------------------------------------------------------------- frame

void World::fail(std::string message) {
  if (!failure_) {
    log::error(message);
    failure_ = std::move(message);
  }
}

// Turns clicks on object paths into touch events. A click that cannot be resolved fails the run
// with its origin in front, such as "menu.txt:12: ", and the remaining clicks are still handled.
void World::handle_clicks(std::vector<InputEvent>& clicks) {
  for (auto& c : clicks) {
    SceneObject* target = find_path(c.key);
    std::string where = !c.line ? std::string()
                        : c.source.empty() ? fmt::format("script line {}: ", c.line)
                                           : fmt::format("{}:{}: ", c.source, c.line);
    if (!target) {
      fail(fmt::format("{}click: no object at '{}'", where, c.key));
      continue;
    }
    if (!target->active_in_hierarchy()) {
      fail(fmt::format("{}click: '{}' is inactive", where, c.key));
      continue;
    }
    if (!click_resolver_) {
      fail(fmt::format("{}click: there is no UI to click '{}' on", where, c.key));
      continue;
    }
    std::string err;
    std::optional<Vec2> point = click_resolver_(*target, err);
    if (!point) {
      fail(fmt::format("{}click: '{}' {}", where, c.key, err));
      continue;
    }
    InputEvent down{InputEvent::Kind::touch_down, time_.unscaled_time, 0, *point, "", 0, c.line};
    InputEvent up{InputEvent::Kind::touch_up, time_.unscaled_time, 0, *point, "", 0, c.line};
    // The press lands this frame, the release on the next.
    input_.queue_front(up);
    if (!input_.apply_now(down)) input_.queue_front(down);
  }
}

// Calls start() once on components that are awake, enabled and active. Others stay in the list and
// are tried again on later passes.
void World::run_starts() {
  // A start may create objects whose start must also run before their first update.
  for (size_t i = 0; i < pending_start_.size(); ++i) {
    auto* c = static_cast<Component*>(object_table::get(pending_start_[i]));
    if (!c || c->started_) continue;
    if (!c->awoken_ || !c->enabled_ || !c->object().active_in_hierarchy() || c->is_destroying()) continue;
    c->started_ = true;
    note_running("start", c->type().name.c_str());
    c->start();
  }
  std::erase_if(pending_start_, [](Handle h) {
    auto* c = static_cast<Component*>(object_table::get(h));
    return !c || c->started_;
  });
}

// Advances the simulation by one constant delta. During the step, time and delta_time show the
// fixed clock, so code reading them behaves the same at any frame rate; the frame's values are put
// back at the end.
void World::fixed_step() {
  time_.in_fixed_step = true;
  double saved_time = time_.time;
  float saved_delta = time_.delta_time;
  time_.time = time_.fixed_time + Time::k_fixed_delta;
  time_.delta_time = Time::k_fixed_delta;
  input_.begin_fixed_step();
  run_starts();
  for (auto& s : services_) note_running("before_fixed_step", s->name()), s->before_fixed_step();
  // Walks a copy, because callbacks may add components to the original. Newcomers join on the next
  // walk, and handles that no longer resolve are skipped.
  walk_ = frame_components_;
  for (Handle h : walk_) {
    auto* c = static_cast<Component*>(object_table::get(h));
    if (c && c->started_ && c->enabled_ && c->object().active_in_hierarchy() && !c->is_destroying())
      note_running("fixed_update", c->type().name.c_str()), c->fixed_update();
  }
  for (auto& s : services_) note_running("fixed_step", s->name()), s->fixed_step(Time::k_fixed_delta);
  time_.fixed_time += Time::k_fixed_delta;
  time_.time = saved_time;
  time_.delta_time = saved_delta;
  time_.in_fixed_step = false;
}

// Runs one frame: clocks, input, fixed steps, starts, update, routines, late update, destruction,
// then any pending load. Services get their hooks between these stages.
void World::step(float real_delta) {
  // Limits what one long stall can add, and with it the number of fixed steps needed to catch up;
  // negative deltas become 0.
  float real = std::clamp(real_delta, 0.0f, Time::k_max_delta);
  ++time_.frame_count;
  running_.frame.store(time_.frame_count, std::memory_order_relaxed);
  time_.unscaled_delta_time = real;
  time_.unscaled_time += real;
  time_.delta_time = real * std::max(0.0f, time_.time_scale);
  time_.time += time_.delta_time;

  std::vector<InputEvent> clicks = input_.begin_frame(time_.unscaled_time, real);
  handle_clicks(clicks);
  for (auto& s : services_) note_running("on_input", s->name()), s->on_input();

  while (time_.fixed_time + Time::k_fixed_delta <= time_.time + 1e-7) fixed_step();
  // The loop above carries any remainder over: with a fixed delta of 0.02, fixed time 1.00 and
  // time 1.05 it runs two steps, to 1.04, and leaves 0.01 for later frames.
  input_.end_fixed_steps();

  run_starts();
  walk_ = frame_components_;
  for (Handle h : walk_) {
    auto* c = static_cast<Component*>(object_table::get(h));
    if (c && c->started_ && c->enabled_ && c->object().active_in_hierarchy() && !c->is_destroying())
      note_running("update", c->type().name.c_str()), c->update();
  }
  // After update and before late update, so changes made by routines are visible to late_update()
  // in the same frame.
  run_routines();
  for (auto& s : services_) note_running("after_update", s->name()), s->after_update();
  walk_ = frame_components_;
  for (Handle h : walk_) {
    auto* c = static_cast<Component*>(object_table::get(h));
    if (c && c->started_ && c->enabled_ && c->object().active_in_hierarchy() && !c->is_destroying())
      note_running("late_update", c->type().name.c_str()), c->late_update();
  }
  for (auto& s : services_) note_running("after_late_update", s->name()), s->after_late_update();
  note_running("destruction and scene switch", "world");
  flush_destroyed();
  // Follows destruction, so objects queued during this frame are gone before a new scene comes in.
  process_pending_load();
  running_.frame.store(0, std::memory_order_relaxed);
}

}  // namespace sl
