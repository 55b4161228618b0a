#pragma once
// The end of a mission on the HUD object (tag "ingamegui", beside InGameGUI and GameManager):
// "game_is_ended" computes the coins from kills, head shots and accuracy, saves coins and the next
// level on a win, fills and shows the success or failure panel, and runs the result buttons
// (next, store, share, doubling by rewarded video, rating question).
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class InGameGUI;

class mission_result : public sl::Behaviour {
  SL_COMPONENT(mission_result, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<mission_result>& t);
  bool wants_frame_hooks() const override { return false; }

  bool is_game_ended = false;
  bool game_status = false;  // true: won
  int soldier_killed = 0;
  int total_coins = 0;       // this mission's coins as shown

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

  // ---- the arithmetic, shared with tests
  // accurate / fired × 100 rounded half to even; 0 without shots, never above 100.
  static int accuracy_percent(int accurate, int fired);

 private:
  InGameGUI* hud() const;
  void click_sound() const;
  void hide_hud_panels();
  bool share_through_scene();
  int accuracy_ = 0;
  bool doubled_ = false;  // a mission's coins are doubled once at most
};
