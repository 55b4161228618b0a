#pragma once
// The rating invitation: its buttons open the store page, close it, or (from the menu's exit
// flow) leave the game.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class rate_us_panel : public sl::Behaviour {
  SL_COMPONENT(rate_us_panel, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<rate_us_panel>& t);
  bool wants_frame_hooks() const override { return false; }

  void rate_us_pressed();
  void rate_us_ingame_pressed();
  void close_ingame_pressed();
  void close_main_menu_pressed();
};
