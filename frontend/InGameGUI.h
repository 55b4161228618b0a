#pragma once
// The in-mission HUD: health, rounds and item counts, the fire operation, the pause menu, the item
// and slow-down buttons and the head-shot and missed-civilian markers; and the end of a mission:
// "game_is_ended" computes the coins from kills, head shots and accuracy, saves coins and the next
// level on a win, fills and shows the success or failure panel, and runs the result buttons (next,
// store, share, doubling by rewarded video, rating question). It sits on the object tagged
// "ingamegui" beside GameManager. The result side lives in InGameGUI_result.cpp.
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

namespace Ambush {
class AMBGameController;
}
class game_starter;

class InGameGUI : public sl::Behaviour {
  SL_COMPONENT(InGameGUI, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<InGameGUI>& t);

  // -1 before the start tap, 0 playing, 1 paused, 2 result shown.
  int Mode = 0;
  int player_health = 100;
  int shield_value = 0;
  int total_air_strikes = 0;
  int total_medic_packs = 0;
  int total_shields = 0;
  int total_autoshoot = 0;
  int level_no = 0;
  bool can_fire = false;

  int total_level_rockets = 0;
  int rocket_remaining = 0;
  int last_saved_missile_count = 0;
  sl::Ref<sl::SceneObject> rocket_launcher_obj;
  bool should_show_crosshair = false;
  bool red_cross_hair = false;

  sl::Ref<Ambush::AMBGameController> gameControllerScript;
  // Later: the music player `ingame_music`; until then its object, reached by named message.
  sl::Ref<sl::SceneObject> music_script;

  sl::Ref<game_starter> StarterScript;
  // Later: the mission item controller; until then its object.
  sl::Ref<sl::SceneObject> store_controller;
  sl::Ref<sl::SceneObject> ingame_penel;
  sl::Ref<sl::SceneObject> pause_panel;
  sl::Ref<sl::SceneObject> scrath_panel;
  sl::Ref<sl::SceneObject> store_panel;
  sl::Ref<sl::SceneObject> loading_obj;
  sl::Ref<sl::SceneObject> tut_panel;
  sl::Ref<sl::SceneObject> slowmo_button;
  sl::Ref<sl::SceneObject> zoom_btn;  // carries ContinuesZoomPressed
  sl::Ref<sl::SceneObject> headshot_obj;
  sl::Ref<sl::SceneObject> misslife_obj;
  sl::Ref<sl::SceneObject> cross_obj;  // a RectTransform placed over the target
  sl::Ref<sl::Text> medi_kit_count;
  sl::Ref<sl::Text> autoshoot_count;
  sl::Ref<sl::Text> clipsize_count;
  sl::Ref<sl::Image> health_value_count;  // filled image
  sl::Ref<sl::Text> kills_count;          // the mission's kill figure; optional

  // ---- result side
  bool is_game_ended = false;  // the result has been computed
  bool game_status = false;    // true: won
  int soldier_killed = 0;      // copy of GameManager::soldier_killed, shown as the kill figure
  int total_coins = 0;         // this mission's coins as shown
  sl::Ref<sl::SceneObject> level_success_panel;
  sl::Ref<sl::SceneObject> level_fail_panel;
  sl::Ref<sl::SceneObject> rate_us_check_panel;
  sl::Ref<sl::SceneObject> rate_us_panel;
  sl::Ref<sl::SceneObject> share_us_panel;
  sl::Ref<sl::SceneObject> share_added_coins;
  sl::Ref<sl::SceneObject> doubled_panel;
  sl::Ref<sl::Text> game_end_total_coins;
  sl::Ref<sl::Text> game_end_accuracy_count;
  sl::Ref<sl::Text> game_end_enimies_killed_count;
  sl::Ref<sl::Text> headshot_count;
  sl::Ref<sl::Text> double_coins_text;

  void awake() override;
  void start() override;
  void update() override;

  // ---- displays
  void bullet_count_update(int ammo);
  void health_changes(int overall_damage);
  // Soldiers (and later vehicles) report each kill here: the kill figure follows GameManager.
  void update_soldier_killed();
  void change_health();
  void set_items_gui_values(int air_strike_value, int medic_pack_value, int shield_count_value, int auto_shoot_value);

  // The in-mission panel, hidden during a level's opening flight.
  void show_ingame_panel(bool shown) {
    if (ingame_penel) ingame_penel->set_active(shown);
  }

  // ---- fire and zoom
  void DoShoot();
  void off_zoom();
  // The mission is playing and time runs.
  bool is_playing() const;

  // ---- pause menu
  void paused_btn_pressed();
  void resume_pressed();
  void restart_btn_pressed();
  void home_btn_pressed();

  // ---- items and slow-down
  void air_strike_pressed();
  void medi_kit_pressed();
  void autoshoot_pressed();
  void use_slowmo();
  sl::Routine restore_speed();

  // ---- markers
  // `sound_player` is the cue player's object (tag "interactive_sound"); it may be null.
  void do_headshot_things(sl::SceneObject* sound_player);
  static constexpr float k_headshot_shown = 1.5f;  // seconds the head-shot notice stays
  sl::Routine hide_headshot();
  void show_miss_life(sl::SceneObject* focusPos);
  sl::Routine DoCrossWork(sl::Ref<sl::SceneObject> focusPos);

  // ---- start and music
  sl::Routine permit_to_fire();
  void StartMusicClick(int i);
  // Later: opens the tutorial's first step.
  void enable_tut();

  // ---- end of the mission and the result panels
  void game_is_ended(bool status);
  void calculate_scores();
  void make_game_end_mode();
  void oprn_rate_check();
  void check_is_heyzap_avail();
  void yes_or_no(int temp);
  void next_button_pressed();
  void buy_button_pressed();
  void share_game();
  void simple_share();
  void share_close_btn();
  void ok_pressed_share_added_coins();
  void ok_pressed_doubled();
  void reward_video_add_coins();

  // The rounded accuracy of this mission, percent (0 when no shot was fired).
  int accuracy() const { return accuracy_; }
  bool coins_doubled() const { return doubled_; }
  // The mission is over (won or lost) from the first verdict on: no shot, move or pause after it.
  bool is_mission_over() const;
  // accurate / fired × 100 rounded half to even; 0 without shots, never above 100.
  static int accuracy_percent(int accurate, int fired);

 private:
  void click_sound() const;
  void open_store();
  void place_cross(sl::SceneObject& target);
  void go_through_loading(std::string_view message, const std::string& scene);
  void hide_hud_panels();
  bool share_through_scene();
  int slowmo_running_ = 0;  // slow-downs still waiting for their restore
  int accuracy_ = 0;
  bool doubled_ = false;  // a mission's coins are doubled once at most
};
