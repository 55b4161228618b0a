#pragma once
// Component: a piece of behaviour or engine state on a scene object, with the lifecycle hooks the
// runtime calls in its frame order (see docs/content.md).
#include <string>
#include <string_view>

#include "engine/core/fwd.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace sl {

// Declares the reflection hooks of a component type; pair with SL_REGISTER(Class) in a .cpp file
// and a register_type<Class>() line in the owning registration function.
#define SL_COMPONENT(Class, Base)                                        \
 public:                                                                 \
  using Super = Base;                                                    \
  static const ::sl::TypeInfo& static_type();                            \
  const ::sl::TypeInfo& type() const override { return static_type(); } \
                                                                         \
 private:

class Component : public Object {
 public:
  using Super = Component;
  Component() = default;
  ~Component() override;

  static const TypeInfo& static_type();
  virtual const TypeInfo& type() const;

  // The owning object; valid for the component's whole life.
  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;  // the object's name

  bool enabled() const { return enabled_; }
  // Runs on_enable / on_disable when the object is active and the state changes.
  void set_enabled(bool value);
  bool is_active_and_enabled() const;
  // True once destroy() was asked for this component or its object (it still exists until the frame ends).
  bool is_destroying() const;

  template <class T> T* get_component() const;

  // Lifecycle, called by the runtime (see the frame order in docs/content.md).
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void start() {}
  virtual void fixed_update() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void on_destroy() {}
  // Contacts, called after each physics step in a stable order.
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_collision_enter(const Collision&) {}
  // Called once when the World first lists the component (before awake, templates included), so
  // an engine type can keep its own list and never search the scene for its kind.
  virtual void joined_world() {}
  // Whether the type overrides the per-frame hooks; lets the runtime skip the others.
  virtual bool wants_frame_hooks() const { return true; }

 private:
  friend class World;
  friend class SceneObject;
  friend class SceneLoader;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroying_ = false;
  bool enable_called_ = false;  // on_enable ran without a matching on_disable
};

}  // namespace sl
