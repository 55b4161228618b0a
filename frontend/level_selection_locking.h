#pragma once
// The level page of one mission (20 levels): shows which levels are open from "levels_unlocked".
// Levels past the last one made stay locked, whatever the store says.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class level_selection_locking : public sl::Behaviour {
  SL_COMPONENT(level_selection_locking, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<level_selection_locking>& t);
  bool wants_frame_hooks() const override { return false; }

  static constexpr int k_levels_in_mission = 20;

  std::vector<sl::Ref<sl::SceneObject>> unlocked_levels;  // 1..20; element 0 is not shown
  std::vector<sl::Ref<sl::SceneObject>> locked_levels;
  sl::Ref<sl::Text> title;  // optional: "MISSION n"
  int levels_unlocked = 1;
  int mission_selected = 0;

  void on_enable() override;
  // How many levels of `mission` (from 0) are open with `unlocked` open levels and `made` made.
  static int open_count(int unlocked, int mission, int made);
};
