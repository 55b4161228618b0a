#pragma once
// The environment record on the root of every level environment (tag "env"): which soldier and
// civilian templates the mission uses, where wave soldiers enter, how far the player may turn,
// whether fog is held low and how fast birds fly.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class array_start_pos : public sl::Component {
  SL_COMPONENT(array_start_pos, sl::Component)

 public:
  static void reflect(sl::TypeBuilder<array_start_pos>& t);
  bool wants_frame_hooks() const override { return false; }

  bool is_cut_scene_level = false;
  // Filled by the mission starter right after it clones the environment, each a fresh list.
  std::vector<sl::Ref<sl::SceneObject>> civilians;     // templates
  std::vector<sl::Ref<sl::SceneObject>> enemy_prefab;  // templates
  sl::Ref<sl::SceneObject> cut_scene_player;           // template
  std::vector<sl::Ref<sl::SceneObject>> array_enemy_pos;  // entry points of wave soldiers
  // x: upper bound of the horizontal view angle, y: its lower bound, z: the angle turned to first.
  sl::Vec3 rot_x_limits{-360, 360, 0};
  bool should_not_fog = false;
  sl::Vec2 speed_of_bird{3.5f, 5};  // lower and upper cruising speed
  float speed_of_chasing = 4;       // a diving bird's speed
  // The player rig this level is played with: a template the mission starter clones at
  // player_spot (the environment's root when none) in place of the scene's own rig; none keeps
  // the scene's rig (the rail rig of scene "1").
  sl::Ref<sl::SceneObject> player_rig;
  sl::Ref<sl::SceneObject> player_spot;

  // The mission starter hands over the templates it holds; the record keeps copies of the lists.
  void take_templates(const std::vector<sl::Ref<sl::SceneObject>>& enemies, const std::vector<sl::Ref<sl::SceneObject>>& civilian_templates,
                      const sl::Ref<sl::SceneObject>& cut_scene_figure) {
    enemy_prefab = enemies;
    civilians = civilian_templates;
    cut_scene_player = cut_scene_figure;
  }
};
