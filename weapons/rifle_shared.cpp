/*
 * Reaches the rifle and the bullet manager by name through the type registry, with fixed defaults
 * for whatever is not found. rifle_static() finds shared statics and manager_field() reads fields
 * of the scene's manager; both kinds of value travel as JSON, so the readers check the JSON type
 * before converting. Nothing is cached, so each call looks its target up afresh.
 */
#include "weapons/rifle_shared.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "actors/names.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "frontend/names.h"

namespace rifle_shared {
namespace {

constexpr std::string_view k_rifle_type = "Gun";
constexpr std::string_view k_bullet_manager_type = "bullet_manager";
// The rifle's own calls, reached through its reflection.
constexpr std::string_view k_alarm_enemies = "alarm_enemies";
constexpr std::string_view k_do_headshot_things = "do_headshot_things";
constexpr bool k_default_sound_on = true;
constexpr float k_default_damage = 100;

// The result points into the registered type's own list, so the loop must go by reference: the
// address of a copy would dangle. Null means no such type or static.
const sl::StaticInfo* rifle_static(std::string_view name) {
  const sl::TypeInfo* gun = sl::TypeRegistry::get().find(k_rifle_type);
  if (!gun) return nullptr;
  for (const sl::StaticInfo& s : gun->statics)
    if (s.name == name) return &s;
  return nullptr;
}

bool read_flag(std::string_view name) {
  const sl::StaticInfo* s = rifle_static(name);
  if (!s) return false;
  const sl::Json j = s->save();
  return j.is_boolean() && j.get<bool>();
}

// Saving a field takes a context that can name scene objects. The fields read here are used as a
// flag and a number, so an empty path is enough.
struct NoPaths : sl::SaveContext {
  std::string path_of(const sl::SceneObject&) const override { return {}; }
};

// A field of the scene's bullet_manager as JSON; null without one.
sl::Json manager_field(const sl::World& world, std::string_view field) {
  const sl::TypeInfo* type = sl::TypeRegistry::get().find(k_bullet_manager_type);
  if (!type) return nullptr;
  const sl::Component* manager = world.find_component(*type);
  const sl::FieldInfo* f = type->find_field(field);
  if (!manager || !f) return nullptr;
  return f->save(manager, NoPaths{});
}

}  // namespace

bool scope_on() { return read_flag("Zooming"); }
bool alarmed() { return read_flag("flag_alarmed"); }

void set_alarmed() {
  if (const sl::StaticInfo* s = rifle_static("flag_alarmed")) {
    std::string error;
    s->load(sl::Json(true), error);
  }
}

bool golden_sound_on(const sl::World& world) {
  // A null from manager_field() is not a boolean, so a missing manager takes the same default as a
  // value of the wrong type.
  const sl::Json j = manager_field(world, "is_sound_on");
  return j.is_boolean() ? j.get<bool>() : k_default_sound_on;
}

float golden_damage(const sl::World& world) {
  const sl::Json j = manager_field(world, "bullet_damage_capacity");
  return j.is_number() ? j.get<float>() : k_default_damage;
}

sl::Component* find_rifle(const sl::World& world) {
  const sl::TypeInfo* gun = sl::TypeRegistry::get().find(k_rifle_type);
  return gun ? world.find_component(*gun) : nullptr;
}

void alarm_enemies(sl::World& world, sl::Component* rifle) {
  // The loop below runs only without a rifle or when the call returns false, so a rifle that did
  // the job does not have its soldiers told twice.
  if (rifle && world.call(*rifle, k_alarm_enemies)) return;
  for (sl::SceneObject* soldier : world.find_all_with_tag(tags::enemy_soldier)) world.send_message(*soldier, msg::start_shooting);
}

void do_headshot_things(sl::World& world) {
  if (sl::SceneObject* rifle = world.find_with_tag(tags::gun)) world.send_message(*rifle, k_do_headshot_things);
}

}  // namespace rifle_shared
