#pragma once
// One upgrade row of a rifle (clip size, damage or zoom): its level bar, the price of the next
// level from `upgrade_prices` and the purchase of that level.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class inventory : public sl::Behaviour {
  SL_COMPONENT(inventory, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<inventory>& t);
  bool wants_frame_hooks() const override { return false; }

  std::string inventory_name;  // "clipsize", "damage" or "zoom"
  int weapon_number = 1;
  int initial_value = 1;
  int final_value = 3;
  std::vector<int> upgrade_prices;  // by the level to buy
  sl::Ref<sl::Text> upgrade_price_text;
  sl::Ref<sl::SceneObject> upgrade_btn;
  sl::Ref<sl::Image> bar_image;  // filled
  sl::Ref<sl::Text> percentage_text;
  sl::Ref<sl::SceneObject> not_enough_coinobj;
  sl::Ref<sl::SceneObject> weapon_upgrade;
  std::string weapon_name;
  int next_invent_no = 0;  // the level the button buys; 0 when none is for sale

  void awake() override;
  void on_enable() override { fill_bar(); }

  void fill_bar();
  void upgrade_pressed();

  // The highest level this row can reach: final_value, or less when the price list stops short.
  int last_level() const;
  int level() const;
};
