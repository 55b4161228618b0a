#pragma once
// The rounds display of the mission controller's weapon: one sprite per round, animated as they
// are fired and reloaded.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class ammo_created : public sl::Behaviour {
  SL_COMPONENT(ammo_created, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<ammo_created>& t);

  std::vector<sl::Ref<sl::SceneObject>> ammo_sprite;  // each carries an Animation
  int total_ammo = 0;
  int ammo_activated = 0;
  int ammo_fired = 0;

  void start() override;
  bool wants_frame_hooks() const override { return false; }

  void shoot_btn_called();
  void reload_called();
  void again_on_sprites();

 private:
  void play_on(size_t index, const char* clip);
  void show_magazine();
};
