#pragma once
// A soldier's health, its reaction to hits, its ragdoll fall on death and the bookkeeping a death
// sets off (kill counter, the HUD's kill figure, the mission controller's enemy list).
//
// What a soldier template gives it (root object, tag "enemy_soldier"):
//   - on the root: enemy_damage, enemy_attacking_1, NavMeshAgent, and an Animator on the root or
//     a child (the first one found below the root is used);
//   - a child collider tagged "head" for head shots, besides the body colliders;
//   - ragdoll limbs: Rigidbody children (optionally listed by a Ragdoll on the root); they are
//     held kinematic while the soldier lives and fall on the frame of the killing hit, the struck
//     limb pushed by the round;
//   - blood_prefab: template cloned where a round struck (at the feet for other damage);
//     explosion_prefeb: cloned at the feet by an air strike; both should remove themselves
//     (destroy_after);
//   - Hit_Effect, optional: a child with a MeshRenderer whose material pulses "_Brightness".
#include <optional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh_renderer.h"
#include "mission/HitEvent.h"

namespace Ambush {
class AMBGameController;
}

class enemy_damage : public sl::Behaviour, public Ambush::HitAnswer {
  SL_COMPONENT(enemy_damage, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<enemy_damage>& t);

  int health_value = 100;
  bool is_dead = false;
  sl::Ref<sl::SceneObject> my_waypoint;  // the waypoint whose enemy list holds this soldier
  sl::Ref<sl::SceneObject> blood_prefab;      // template, cloned at every hit
  sl::Ref<sl::SceneObject> explosion_prefeb;  // template, cloned by an air strike
  sl::Ref<sl::Animator> animator;
  bool is_night_vision = false;
  sl::Ref<sl::SceneObject> Hit_Effect;
  sl::Ref<sl::MeshRenderer> SKR;
  std::string shader_ghost;  // the glow shader's name, empty when the renderer lacks it
  float brightness = 0;
  float brighet_speed = 5;
  bool direction_is_positive = false;

  // The mission controller on the object tagged "env"; looked up again once it is gone.
  static sl::Ref<Ambush::AMBGameController> gameController;

  void start() override;
  void update() override;

  // A round struck this soldier: it counts as accurate, and a soldier of a waypoint the player
  // has reached takes the controller's damage (a head shape scores once).
  bool answer_hit(Ambush::HitEvent& hit) override;
  // The spawner hands the soldier its waypoint (the one whose enemy list holds it).
  void spawned_at(sl::SceneObject* waypoint) { my_waypoint = waypoint; }

  void damage_is(float amount);
  void die_with_barrel_explosion();
  void die_with_air_strike();
  void start_shooting();
  void ignore_message() {}
  void my_spawn_id(int) {}  // the entry point the spawner let it in at; nothing needs it here
  void SetBoneKinematic(bool active);
  void died_actions();
  void destroy_me();

  // The mission controller, found again when the cached one is gone; null without one.
  static Ambush::AMBGameController* controller(sl::World& world);

 private:
  void find_my_waypoint();
  void glow();
  // Pushes the killing round's impulse into the struck bone's body (or the nearest one above it).
  void push_struck_body(const Ambush::HitEvent& hit);
  // Where the round now being applied struck; the blood goes there instead of to the feet.
  std::optional<sl::Vec3> struck_at_;
  // The round now being applied, for the ragdoll's push when it kills.
  const Ambush::HitEvent* struck_by_ = nullptr;
};
