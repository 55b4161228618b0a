#pragma once
// The main menu: switches its panels (main, language, settings, level selection, weapon selection
// and upgrades, item store, not-enough-coins, the exit-and-rate flow), and holds the second
// default writer. Escape is the phone's back key: a sub-panel goes back to the main panel, the
// main panel asks to leave.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace sl {
class SettingsStore;
}

class main_menu_1 : public sl::Behaviour {
  SL_COMPONENT(main_menu_1, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<main_menu_1>& t);

  sl::Ref<sl::SceneObject> main_menu_panel;
  sl::Ref<sl::SceneObject> languages_panel;
  sl::Ref<sl::SceneObject> setting_menu_panel;
  sl::Ref<sl::SceneObject> level_selection_panel;
  sl::Ref<sl::SceneObject> Weapon_Selection;
  sl::Ref<sl::SceneObject> Weapon_upgarde;  // may be unset
  sl::Ref<sl::SceneObject> mstore;
  sl::Ref<sl::SceneObject> nec_panel;
  sl::Ref<sl::SceneObject> reward_panel;
  sl::Ref<sl::SceneObject> share_panel;
  sl::Ref<sl::SceneObject> want_to_rate;
  sl::Ref<sl::SceneObject> rate_us_panel;
  sl::Ref<sl::SceneObject> consent_panel;  // the consent question, reopened from the settings

  int last_level = 5;  // designer: the last level made (copied into levels_made)
  int level_no = 0;
  int levels_unlocked = 1;
  bool once = false;  // the exit question was asked on this visit
  static int mission_no;
  // The last level that exists: later buttons stay locked whatever "levels_unlocked" says.
  static int levels_made;

  void awake() override;
  void start() override;
  void update() override;

  void play_btn_presssed();
  void mission_btn_pressed(int mission_no1);
  void level_btn_pressed(int level_no_pressed);
  void play_button_level_pressed();
  void LockedButtonPressed();
  void weapon_btn_presssed();
  void setting_btn_pressed();
  void back_of_level_selection_pressed();
  void back_of_setting_pressed();
  void language_change();
  void language_selection_panel(int lang_id);
  void language_has_been_changed();
  void exit_rate();
  void yes_or_no(int temp);
  void exit();
  void rate_us_btn_pressed();
  void more_game_pressed();
  void open_more_games1();
  void privacy_btn();
  void share_game();
  void close_main_menu_pressed();
  void open_nec_panel();
  void open_store_panel();
  void close_reward_panel();
  // The settings panel's consent buttons: change the recorded answer (1 yes, 0 no).
  void change_consent(int granted);
  void open_consent_panel();
  void close_consent_panel();

  void set_player_prefs();
  // The main menu's defaults, each written only when its key is absent.
  static void write_defaults(sl::SettingsStore& store);
  // The back key: what Escape does on the panel now shown.
  void back_pressed();

 private:
  void show_only(const sl::Ref<sl::SceneObject>& panel);
  void update_banner();
  void quit();
};
