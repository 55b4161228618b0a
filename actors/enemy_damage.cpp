#include "actors/enemy_damage.h"

#include <cmath>

#include "actors/GameManager.h"
#include "actors/enemy_movement1.h"
#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"
#include "mission/AMBGameController.h"
#include "mission/AMBWaypoint.h"
#include "mission/names.h"

SL_REGISTER(enemy_damage)

sl::Ref<Ambush::AMBGameController> enemy_damage::gameController;

namespace {
constexpr float k_explosion_damage = 1000;
constexpr float k_destroy_after = 5;  // seconds from the killing hit to the body's removal
// Newton-seconds a killing round gives the struck limb: enough to tip the body over at once,
// not so much that a 4 kg head flies off.
constexpr float k_round_impulse = 18;
}  // namespace

void enemy_damage::reflect(sl::TypeBuilder<enemy_damage>& t) {
  t.field("health_value", &enemy_damage::health_value);
  t.field("is_dead", &enemy_damage::is_dead);
  t.field("my_waypoint", &enemy_damage::my_waypoint);
  t.field("blood_prefab", &enemy_damage::blood_prefab);
  t.field("explosion_prefeb", &enemy_damage::explosion_prefeb);
  t.field("animator", &enemy_damage::animator);
  t.field("is_night_vision", &enemy_damage::is_night_vision);
  t.field("Hit_Effect", &enemy_damage::Hit_Effect);
  t.field("SKR", &enemy_damage::SKR);
  t.field("shader_ghost", &enemy_damage::shader_ghost);
  t.field("brightness", &enemy_damage::brightness);
  t.field("brighet_speed", &enemy_damage::brighet_speed);
  t.field("direction_is_positive", &enemy_damage::direction_is_positive);
  t.message("damage_is", &enemy_damage::damage_is);
  t.message("die_with_barrel_explosion", &enemy_damage::die_with_barrel_explosion);
  t.message("die_with_air_strike", &enemy_damage::die_with_air_strike);
  t.message("start_shooting", &enemy_damage::start_shooting);
  // Other behaviours of the soldier react to these.
  t.message("my_spawn_id", &enemy_damage::my_spawn_id);
  t.message("golden_shot_stop_navmesh_agent", &enemy_damage::ignore_message);
  t.message("turn_hudd_off", &enemy_damage::ignore_message);
  t.message("SetBoneKinematic", &enemy_damage::SetBoneKinematic);
  t.message("died_actions", &enemy_damage::died_actions);
  t.message("destroy_me", &enemy_damage::destroy_me);
}

Ambush::AMBGameController* enemy_damage::controller(sl::World& world) {
  if (!gameController) {
    if (sl::SceneObject* env = world.find_with_tag(tags::env)) gameController = env->get_component<Ambush::AMBGameController>();
  }
  return gameController.get();
}

void enemy_damage::start() {
  // A soldier placed in the scene rather than spawned finds its waypoint once.
  if (!my_waypoint) find_my_waypoint();
  animator = object().get_component_in_children<sl::Animator>(true);
  SetBoneKinematic(true);  // the limbs follow the animation while the soldier lives
  if (Hit_Effect) {
    SKR = Hit_Effect->get_component<sl::MeshRenderer>();
    if (SKR) {
      sl::Material& m = SKR->material();
      if (m.set_shader("Character/Ghost Shader")) shader_ghost = m.shader().name;
    }
  }
}

void enemy_damage::find_my_waypoint() {
  Ambush::AMBGameController* gc = controller(world());
  if (!gc) return;
  for (const auto& wp_object : gc->waypoints) {
    if (!wp_object) continue;
    auto* wp = wp_object->get_component<Ambush::AMBWaypoint>();
    if (!wp) continue;
    for (const auto& e : wp->enemies)
      if (e.get() == &object()) {
        my_waypoint = wp_object;
        return;
      }
  }
}

void enemy_damage::update() { glow(); }

bool enemy_damage::answer_hit(Ambush::HitEvent& hit) {
  GameManager::total_accurate_bullets += 1;
  Ambush::AMBGameController* gc = hit.controller ? hit.controller.get() : controller(world());
  if (!gc) {
    struck_at_ = hit.point;
    struck_by_ = &hit;
    damage_is(hit.damage);
    struck_at_.reset();
    struck_by_ = nullptr;
    return true;
  }
  // Soldiers of a waypoint the player has not reached yet cannot be hurt (the hit still counts
  // as accurate); soldiers left behind at a waypoint already passed can.
  sl::SceneObject* home = my_waypoint ? my_waypoint.get() : gc->waypoint_listing(object());
  if (!gc->isCutSceneLevel && !gc->waypoint_reached_before(home)) return true;
  struck_at_ = hit.point;
  struck_by_ = &hit;
  gc->GiveEnemyDamage(&object());
  struck_at_.reset();
  struck_by_ = nullptr;
  if (hit.head && hit.collider) {
    hit.collider->set_tag(sl::k_untagged);  // the same head never scores twice
    InGameGUI* gui = gc->ingamegui_obj ? gc->ingamegui_obj->get_component<InGameGUI>() : nullptr;
    if (gui) gui->do_headshot_things(gc->soundplayer.get());
  }
  return true;
}

void enemy_damage::glow() {
  if (!Hit_Effect || !SKR) return;
  float dt = time().delta_time;
  brightness += (direction_is_positive ? 1.0f : -1.0f) * brighet_speed * dt;
  if (brightness <= 0) {
    brightness = 0.1f;
    direction_is_positive = true;
  } else if (brightness >= 3) {
    brightness = 2.9f;
    direction_is_positive = false;
  }
  SKR->material().set_float("_Brightness", brightness);
}

void enemy_damage::damage_is(float amount) {
  if (is_dead) return;
  if (!std::isfinite(amount)) return;  // no whole number to subtract
  // Truncated toward zero, held inside the int range so a huge hit still just kills.
  double whole = std::trunc(double(amount));
  whole = std::fmax(std::fmin(whole, 1e9), -1e9);
  health_value = int(std::fmax(std::fmin(double(health_value) - whole, 1e9), -1e9));
  if (blood_prefab) instantiate(*blood_prefab, struck_at_.value_or(transform().position()), sl::quat_identity());
  if (health_value > 0) {
    if (animator) animator->set_trigger(anim_params::soldier_hit);
    return;
  }
  is_dead = true;
  died_actions();
  if (struck_by_) push_struck_body(*struck_by_);
}

void enemy_damage::push_struck_body(const Ambush::HitEvent& hit) {
  sl::Rigidbody* body = nullptr;
  for (sl::SceneObject* o = hit.collider.get(); o && !body; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
    body = o->get_component<sl::Rigidbody>();
    if (o == &object()) break;
  }
  if (!body || body->is_kinematic) return;
  // Into the surface the round struck; a hit without a normal pushes the way the soldier faces away.
  sl::Vec3 along = glm::length(hit.normal) > 1e-4f ? -glm::normalize(hit.normal) : -transform().forward();
  const sl::Vec3 impulse = along * k_round_impulse;
  body->add_force(impulse, sl::ForceMode::impulse);
  // Struck off the body's centre, the limb also turns.
  const sl::Vec3 arm = hit.point - body->transform().position();
  body->add_torque(glm::cross(arm, impulse), sl::ForceMode::impulse);
}

void enemy_damage::died_actions() {
  object().set_tag(tags::dead_soldier);
  ++GameManager::soldier_killed;
  // The HUD refreshes its kill figure from GameManager's counters.
  if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) world().send_message(*hud, msg::update_soldier_killed);
  if (animator) world().destroy(*animator);  // the body keeps its last pose until the ragdoll takes over
  invoke("destroy_me", k_destroy_after);
  if (is_night_vision) send_message(msg::back_to_orignal);
  // Later: AnimalsSFX.PlayDieSounds() once the soldier's voice behaviour exists.
  if (Ambush::AMBGameController* gc = controller(world())) gc->RemoveElementFromArray(&object(), false);
  SetBoneKinematic(false);
}

void enemy_damage::die_with_barrel_explosion() { damage_is(k_explosion_damage); }

void enemy_damage::die_with_air_strike() {
  damage_is(k_explosion_damage);
  if (explosion_prefeb) instantiate(*explosion_prefeb, transform().position(), sl::quat_identity());
}

void enemy_damage::start_shooting() {
  if (is_dead) return;
  if (auto* mover = object().get_component<enemy_movement1>()) {
    mover->start_firing();
    if (animator) animator->set_bool(anim_params::scared_run, true);
  }
  // Later: enemy_movement2.start_action() when active, once the wandering soldier exists.
}

void enemy_damage::SetBoneKinematic(bool active) {
  if (auto* ragdoll = object().get_component<sl::Ragdoll>()) ragdoll->set_active(!active);
  for (sl::Rigidbody* body : object().get_components_in_children<sl::Rigidbody>(true)) {
    body->is_kinematic = active;
    if (!active) body->wake_up();
  }
}

void enemy_damage::destroy_me() { destroy(object()); }
