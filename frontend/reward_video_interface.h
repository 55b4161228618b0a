#pragma once
// A rewarded-video button: doubles the mission's coins (on the result panel) or pays a gift and
// opens a panel. The ad layer calls CompleteMethod once per video; only a completed video pays.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class InGameGUI;

class reward_video_interface : public sl::Behaviour {
  SL_COMPONENT(reward_video_interface, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<reward_video_interface>& t);
  bool wants_frame_hooks() const override { return false; }

  bool is_double_coins = false;
  bool is_any_panel_to_enable = false;
  sl::Ref<sl::SceneObject> panel_to_enable_for_reward;
  bool random_coins_or_not = false;
  int how_much_coins_to_give = 0;
  int random_range_start = 0;
  int random_range_end = 0;
  sl::Ref<sl::Text> coins_text;
  sl::Ref<InGameGUI> ingameGUI_script;

  void start() override;
  void on_enable() override;

  void double_coins_pressed();
  // The ad layer's completion callback: completed is false for a skipped or failed video.
  void CompleteMethod(bool completed, const std::string& advertiser);
  void panel_close_button();

  bool is_waiting() const { return waiting_; }

 private:
  void show_when_ready();
  bool waiting_ = false;  // a video was asked for and has not reported yet
};
