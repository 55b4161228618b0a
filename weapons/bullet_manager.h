#pragma once
// Decides whether a rifle hit becomes the golden bullet (the last enemy soldier standing) and
// holds the golden bullet's damage and sound switch. One per scene (Instance()).
#include <string>

#include "engine/core/reflect.h"
#include "frontend/Singleton.h"

class bullet_manager : public Singleton<bullet_manager> {
  SL_COMPONENT(bullet_manager, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<bullet_manager>& t);
  bool wants_frame_hooks() const override { return false; }

  float bullet_damage_capacity = 100;  // what the plain golden bullet deals
  bool is_sound_on = true;             // the golden bullet's sounds
  std::string enemy_tag = "enemy_soldier";

  // Exactly one object carries enemy_tag.
  bool should_golden_bullet() const;
};
