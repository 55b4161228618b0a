#pragma once
// The main menu. Its second default writer, offered for binding to a control.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace sl {
class SettingsStore;
}

class main_menu_1 : public sl::Behaviour {
  SL_COMPONENT(main_menu_1, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<main_menu_1>& t);
  bool wants_frame_hooks() const override { return false; }

  void set_player_prefs();
  // The main menu's defaults, each written only when its key is absent.
  static void write_defaults(sl::SettingsStore& store);
};
