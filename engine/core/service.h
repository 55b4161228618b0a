#pragma once
// Engine modules (physics, navigation, animation, audio, UI, rendering) hook into the frame loop
// as services. register_engine_types() sets one ordered table; every World makes one of each, in
// that order, and each frame hook runs them top to bottom.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/type_info.h"

namespace sl {

class World;
class SceneObject;

class Service {
 public:
  virtual ~Service() = default;
  // After input is sampled, before any fixed step (the UI event system handles presses here).
  virtual void on_input() {}
  // Before the behaviours' fixed_update of each step (colliders follow their objects).
  virtual void before_fixed_step() {}
  // After the behaviours' fixed_update: simulate dt seconds and dispatch contacts.
  virtual void fixed_step(float /*dt*/) {}
  // After update and the routines (animation, navigation agents move here).
  virtual void after_update() {}
  // After late_update, before destruction is flushed.
  virtual void after_late_update() {}
  // An object is about to be freed (its components already had on_destroy).
  virtual void on_object_freed(SceneObject&) {}
  // A scene finished activating.
  virtual void on_scene_activated() {}
  // Top-level keys this service reads from scene files (e.g. "render_settings").
  virtual std::vector<std::string> scene_sections() const { return {}; }
  // Checks one section; appends problems as "what is wrong" texts. Applied when the scene activates.
  virtual void check_section(const std::string& /*key*/, const Json& /*value*/, std::vector<std::string>& /*errors*/) const {}
  virtual void apply_section(const std::string& /*key*/, const Json& /*value*/) {}
  // Called when a scene activates without this section, so the previous scene's values go.
  virtual void reset_section(const std::string& /*key*/) {}
  // State shown under "services" in the dump; null for nothing.
  virtual Json dump() const;
  virtual const char* name() const = 0;
};

using ServiceFactory = std::function<std::unique_ptr<Service>(World&)>;
struct ServiceEntry {
  const char* type;  // the class name, for errors and the registration test
  ServiceFactory make;
};
// Replaces the table every World made from now on uses (register_engine_types sets it).
void set_service_table(std::vector<ServiceEntry> table);
const std::vector<ServiceEntry>& service_table();

}  // namespace sl
