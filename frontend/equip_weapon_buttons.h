#pragma once
// The equip / equipped buttons of a rifle card: "equipped" on the selected rifle, "equip" on the
// other owned rifles, neither on a locked one (its lock overlay offers the purchase).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class equip_weapon_buttons : public sl::Behaviour {
  SL_COMPONENT(equip_weapon_buttons, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<equip_weapon_buttons>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::SceneObject> equip_btn_obj;
  sl::Ref<sl::SceneObject> equiped_btn_obj;
  int my_weapon_no = -1;  // this card's rifle (from the guns card beside it)
  int weapon_no = 0;      // the selected rifle, as last shown

  void start() override { refresh(); }
  void on_enable() override { refresh(); }

  void btn_equip();
  void refresh();
};
