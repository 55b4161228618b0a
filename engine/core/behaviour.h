#pragma once
// Behaviour: a component with timed routines, scheduled calls and shortcuts to the runtime.
// Game behaviours derive from it.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/variant.h"
#include "engine/core/world.h"

namespace sl {

class Behaviour : public Component {
  SL_COMPONENT(Behaviour, Component)

 public:
  // Starts a routine at once (it runs to its first wait). Refused, with an error logged, while
  // the object is inactive.
  RoutineId start_routine(Routine routine, std::string_view name = {});
  // Starts a reflected routine by name, with an optional argument.
  RoutineId start_routine(std::string_view name, const Variant& arg = {});
  void stop_routine(std::string_view name);
  void stop_routine(RoutineId id);
  void stop_all_routines();

  // Calls the reflected handler `method` after `delay` seconds of scaled time (then every `rate`).
  void invoke(std::string_view method, float delay);
  void invoke_repeating(std::string_view method, float delay, float rate);
  void cancel_invoke(std::string_view method = {});
  bool is_invoking(std::string_view method = {}) const;

  const Time& time() const { return world().time(); }
  Input& input() const { return world().input(); }
  Random& random() const { return world().random(); }
  SettingsStore* settings() const { return world().settings(); }
  SceneObject* find(std::string_view name) const { return world().find(name); }
  SceneObject* find_with_tag(std::string_view tag) const { return world().find_with_tag(tag); }
  std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const { return world().find_all_with_tag(tag); }
  SceneObject* instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation) const {
    return world().instantiate(original, position, rotation);
  }
  void destroy(SceneObject& target, float delay = 0) const { world().destroy(target, delay); }
  bool send_message(std::string_view name, const Variant& arg = {}, Receiver r = Receiver::optional) const {
    return world().send_message(object(), name, arg, r);
  }
  bool send_message_upwards(std::string_view name, const Variant& arg = {}, Receiver r = Receiver::optional) const {
    return world().send_message_upwards(object(), name, arg, r);
  }
};

}  // namespace sl
