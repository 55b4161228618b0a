/*
 * Registers the environment record and binds its fields to names for the reflection system; it has
 * no behaviour of its own, and other code reads the values, as bird_movement_1 does when it draws
 * its cruising speed from speed_of_bird.
 */
#include "actors/array_start_pos.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER(array_start_pos)

void array_start_pos::reflect(sl::TypeBuilder<array_start_pos>& t) {
  t.field("is_cut_scene_level", &array_start_pos::is_cut_scene_level);
  t.field("civilians", &array_start_pos::civilians);
  t.field("enemy_prefab", &array_start_pos::enemy_prefab);
  t.field("cut_scene_player", &array_start_pos::cut_scene_player);
  t.field("array_enemy_pos", &array_start_pos::array_enemy_pos);
  t.field("rot_x_limits", &array_start_pos::rot_x_limits);
  t.field("should_not_fog", &array_start_pos::should_not_fog);
  t.field("speed_of_bird", &array_start_pos::speed_of_bird);
  t.field("speed_of_chasing", &array_start_pos::speed_of_chasing);
  t.field("player_rig", &array_start_pos::player_rig);
  t.field("player_spot", &array_start_pos::player_spot);
}
