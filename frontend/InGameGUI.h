#pragma once
// The in-mission HUD: health, rounds and item counts, the fire operation, the pause menu, the item
// and slow-down buttons and the head-shot and missed-civilian markers. It sits on the object
// tagged "ingamegui" beside GameManager.
#include <string>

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
  int soldier_killed = 0;                 // as last shown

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

 private:
  void click_sound() const;
  void open_store();
  void place_cross(sl::SceneObject& target);
  void go_through_loading(const char* message, const std::string& scene);
  int slowmo_running_ = 0;  // slow-downs still waiting for their restore
};
