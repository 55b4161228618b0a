#pragma once
// A behaviour that exists once: Instance() adopts the scene's only one, replaces duplicates by a
// fresh one, or makes one that survives scene loads.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

template <class T>
class Singleton : public sl::Behaviour {
 public:

  static T* Instance(sl::World& world) {
    if (T* live = mInstance.get(); live && !live->is_destroying()) return live;
    const std::string& type_name = T::static_type().name;
    std::vector<T*> found;
    for (T* c : world.template find_components<T>())
      if (!c->is_destroying()) found.push_back(c);
    if (found.size() == 1) {
      found[0]->object().set_name(type_name);
      mInstance = found[0];
      return found[0];
    }
    if (found.size() > 1) {
      sl::log::error("You have more than one " + type_name + " in the scene. You only need 1, it's a singleton!");
      for (T* c : found) world.destroy(c->object());
    }
    sl::SceneObject& made = world.create_object(type_name);
    T* fresh = made.add_component<T>();
    world.dont_destroy_on_load(made);
    mInstance = fresh;
    return fresh;
  }

  // Stores the value when it is a T, else clears the instance.
  static void set_Instance(sl::Component* value) {
    mInstance = (value && value->type().is_a(T::static_type())) ? static_cast<T*>(value) : nullptr;
  }

  static sl::Ref<T> mInstance;
};

template <class T>
sl::Ref<T> Singleton<T>::mInstance;
