#pragma once
// The upgrade panel: shows the page of the rifle chosen on the weapon panel and returns to it.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class weapons_upgrade : public sl::Behaviour {
  SL_COMPONENT(weapons_upgrade, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<weapons_upgrade>& t);
  bool wants_frame_hooks() const override { return false; }

  std::vector<sl::Ref<sl::SceneObject>> guns;  // upgrade pages by rifle number; element 0 unused
  sl::Ref<sl::SceneObject> weapons_selection_panel;
  int current_weapon = 0;

  void on_enable() override;

  void activate_weapon(int num);
  void show_total_coins();
  void back_pressed();
};
