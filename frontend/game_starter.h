#pragma once
// The mission starter of the gameplay scene: clones the level's environment, freezes time behind a
// start panel, and starts the mission on the start tap.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class InGameGUI;
class array_start_pos;

class game_starter : public sl::Behaviour {
  SL_COMPONENT(game_starter, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<game_starter>& t);

  std::vector<sl::Ref<sl::SceneObject>> env_array;      // templates, by level number (0 unused)
  std::vector<sl::Ref<sl::SceneObject>> env_array_pos;  // clone poses, by level number
  std::vector<sl::Ref<sl::SceneObject>> prefabs_enemy_objs;
  std::vector<sl::Ref<sl::SceneObject>> civilians;
  sl::Ref<sl::SceneObject> cut_scene_player;
  sl::Ref<sl::SceneObject> start_panel;
  std::vector<sl::Ref<sl::SceneObject>> start_objs;  // hidden until the start tap
  sl::Ref<sl::SceneObject> TUT;
  bool play_it_is = false;
  // Shown only with the scene's own rig (its scope button, the rail's briefing) and only when the
  // level brings its own rig (that rig's briefing).
  std::vector<sl::Ref<sl::SceneObject>> scene_rig_objs;
  std::vector<sl::Ref<sl::SceneObject>> level_rig_objs;

  int level_no = 0;
  sl::Ref<InGameGUI> gui_script;
  bool is_game_started = false;
  bool once_called = false;

  static bool toggle;

  void awake() override;
  void on_enable() override;
  void start() override;
  bool wants_frame_hooks() const override { return false; }

  void start_the_game();

 private:
  bool froze_once_ = false;
  void clone_environment();
  void swap_player_rig(const array_start_pos& record);
};
