#pragma once
// The plain bullet of the launcher stack's non-rocket weapon: the weapon sets `target` after
// cloning; target_object and damage_is come with the template. It flies at 300 m/s and, at the
// point, hands an enemy (tag "Enemy" or "enemy_soldier") its damage and alerts the soldiers the
// first time, then removes itself.
//
// A bullet still aimed at the origin (never given a point), or still flying after 10 s of scaled
// time, is removed.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class Gun;

class player_bullet_mover : public sl::Behaviour {
  SL_COMPONENT(player_bullet_mover, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<player_bullet_mover>& t);

  sl::Vec3 target{0};
  sl::Ref<sl::SceneObject> target_object;
  float damage_is = 0;

  void start() override;
  void update() override;

 private:
  void alarm_enemies();

  sl::Ref<Gun> rifle_;
  float flown_ = 0;  // scaled seconds in flight
};
