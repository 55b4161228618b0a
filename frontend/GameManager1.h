#pragma once
// Process-wide front-end state: the current volumes and the main menu's opening page.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class GameManager1 : public sl::Component {
  SL_COMPONENT(GameManager1, sl::Component)

 public:
  static void reflect(sl::TypeBuilder<GameManager1>& t);
  bool wants_frame_hooks() const override { return false; }

  static float sound_volume;
  static float music_volume;
  static bool make_weapon_selection;
};
