#pragma once
// A vehicle's bullet or rocket: flies straight to its target point at 250 units a second and hurts
// the player when it arrives there or when it passes through the player (tag "Player").
// A rocket also asks its own impact behaviour for the explosion ("show_explosion", "Active").
//
// A projectile is aimed through set_target(); a target written in a file counts as set unless it
// is (0, 0, 0). Whatever happens, it removes itself after life_time seconds, so a projectile that
// was never aimed does not stay in the scene.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class enemy_bullet_mover : public sl::Behaviour {
  SL_COMPONENT(enemy_bullet_mover, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<enemy_bullet_mover>& t);

  sl::Vec3 target{0};  // the point to fly to
  float damage = 2;
  bool is_rocket = false;
  sl::Ref<sl::SceneObject> player;
  float life_time = 10;  // seconds of scaled time before the projectile is removed, > 0

  static constexpr float k_speed = 250;  // units per second
  static constexpr float k_rocket_damage = 7;

  void awake() override;
  void start() override;
  void update() override;
  void on_trigger_enter(sl::Collider& other) override;

  void set_target(const sl::Vec3& point);
  bool has_target() const { return aimed_; }
  void expire();

 private:
  void touched(sl::SceneObject& player_object);
  void arrive();
  bool aimed_ = false;
  bool touched_ = false;  // a projectile hurts by touch once, however many player colliders it passes
};
