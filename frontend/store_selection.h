#pragma once
// The item store (tag "store"): sells packs of medic kits, air strikes, auto-shots and rockets for
// coins, in the menus and during a mission (where time stands still while it is open), and
// returns to the panel it covered.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/settings/setting_key.h"

class store_selection : public sl::Behaviour {
  SL_COMPONENT(store_selection, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<store_selection>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::SceneObject> nec_panel;
  sl::Ref<sl::SceneObject> prev_panel;
  bool is_game_play = false;
  int total_coins = 0;
  int total_medi_pack = 0;
  int total_air_strike_pack = 0;
  int total_autoshoot_pack = 0;
  int total_rocket_pack = 0;

  void start() override;
  void on_enable() override;
  void on_disable() override;

  void buy_medic_pack(sl::SceneObject* item);
  void buy_air_strike_pack(sl::SceneObject* item);
  void buy_auto_shoot(sl::SceneObject* item);
  void buy_rocket_pack(sl::SceneObject* item);
  void get_count_of_items();
  void show_values_function();
  void back_pressed();
  void set_prev_panel(sl::SceneObject* panel);
  void prev_panel_store(sl::SceneObject* panel);
  void medikit_btn_pressed(int);
  void autoshoot_btn_pressed(int);
  void open_store_panel_no(int);

 private:
  // Returns whether the pack was bought.
  bool purchase(sl::SceneObject* item, const sl::SettingKey<int>& key, int& mirror);
};
