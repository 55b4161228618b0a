/*
 * Holds front-end values as statics, shared by every instance and kept when one is destroyed. Both
 * volumes start at 0 until AudioPause writes them.
 */
#include "frontend/GameManager1.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER(GameManager1)

float GameManager1::sound_volume = 0;
float GameManager1::music_volume = 0;
bool GameManager1::make_weapon_selection = false;

void GameManager1::reflect(sl::TypeBuilder<GameManager1>& t) {
  t.static_field("sound_volume", &GameManager1::sound_volume);
  t.static_field("music_volume", &GameManager1::music_volume);
  t.static_field("make_weapon_selection", &GameManager1::make_weapon_selection);
}
