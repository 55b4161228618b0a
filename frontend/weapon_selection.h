#pragma once
// The weapon panel of the main menu: browses the rifle cards, buys locked rifles at the prices in
// `weapon_prices`, stores the equipped rifle and copies its upgrade levels into game_data, opens
// the upgrade pages and starts the mission through the loading screen.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class weapon_selection : public sl::Behaviour {
  SL_COMPONENT(weapon_selection, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<weapon_selection>& t);
  bool wants_frame_hooks() const override { return false; }

  std::vector<sl::Ref<sl::SceneObject>> guns;  // rifle cards by number; element 0 unused
  sl::Ref<sl::SceneObject> loading_panel;
  sl::Ref<sl::SceneObject> main_menu;
  sl::Ref<sl::SceneObject> not_enough_coinobj;  // may be unset
  sl::Ref<sl::SceneObject> weapon_panel;
  sl::Ref<sl::SceneObject> weapon_upgrade_panel;
  std::vector<sl::Ref<sl::SceneObject>> upgrade_guns;  // upgrade pages by rifle number
  // Price of each rifle by number (element 0 unused); the buy labels show these.
  std::vector<int> weapon_prices;
  int total_weapons = 4;
  int current_weapon = 0;

  void awake() override;
  void on_enable() override;

  void show_total_coins();
  void activate_weapon();
  void set_game_data_values();
  void disable_all();
  void select_btn(int no);
  void next_weapon_btn_click(int wep_no);
  void next_weapon_btn_click_2();
  void prev_weapon_btn_click();
  void buy_weapon();
  void next_pressed();
  void back_pressed();
  void rate_us_pressed();
  void upgrade_character(int num);
  void back_of_upgrade_panel();

  bool is_rifle(int no) const { return no >= 1 && no <= total_weapons; }
  // Rifle 1 is owned from the start; the others once bought.
  bool owns(int no) const;
  // The stored selection when it names an owned rifle, else rifle 1.
  int selected_rifle() const;
  int price_of(int no) const;  // -1 when the list has no price for it

 private:
  void show_only(int no);
};
