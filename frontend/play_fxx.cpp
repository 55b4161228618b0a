/*
 * Plays one-shot clips through the audio source on the same object. The message handlers pass
 * their clip, a volume and a gated flag to one private helper, which decides whether anything is
 * heard. The gate reads the static GameManager1::sound_volume at the moment of the call, so a
 * changed setting counts from the next sound on.
 */
#include "frontend/play_fxx.h"

#include "engine/core/reflect_codecs.h"
#include "frontend/GameManager1.h"

SL_REGISTER(play_fxx)

void play_fxx::reflect(sl::TypeBuilder<play_fxx>& t) {
  t.field("click", &play_fxx::click);
  t.field("air_strike_sound", &play_fxx::air_strike_sound);
  t.field("request_air_strike", &play_fxx::request_air_strike);
  t.field("open_fire", &play_fxx::open_fire);
  t.field("mission_accomplish", &play_fxx::mission_accomplish);
  t.field("under_heavy_fire", &play_fxx::under_heavy_fire);
  t.field("player_killed", &play_fxx::player_killed);
  t.field("play_sound", &play_fxx::play_sound);
  t.field("LockSound", &play_fxx::LockSound);
  t.message("Click", &play_fxx::Click);
  t.message("play_click_sound", &play_fxx::play_click_sound);
  t.message("PlayLockSound", &play_fxx::PlayLockSound);
  t.message("play_request_air_strike", &play_fxx::play_request_air_strike);
  t.message("play_under_heavy_fire", &play_fxx::play_under_heavy_fire);
  t.message("play_player_killed_sound", &play_fxx::play_player_killed_sound);
  t.message("play_btn_pressed", &play_fxx::play_btn_pressed);
  t.message("play_air_strike_sound", &play_fxx::play_air_strike_sound);
  t.message("play_open_fire_sound", &play_fxx::play_open_fire_sound);
  t.message("play_mission_accomplish_sound", &play_fxx::play_mission_accomplish_sound);
}

// The setting works only as an on/off switch for gated sounds: at 0.1 or at 1 the clip plays at
// the same `volume`, and at 0 or below it is dropped. A missing clip or source also ends in
// silence.
void play_fxx::play(const sl::Asset<sl::AudioClip>& clip, float volume, bool gated) {
  if (!clip || (gated && GameManager1::sound_volume <= 0)) return;
  if (auto* source = get_component<sl::AudioSource>()) source->play_one_shot(clip, volume);
}

void play_fxx::Click() { play(click, 0.3f, true); }
// Shares its clip with Click but is ungated and at full volume, so it is heard even when
// sound_volume is 0.
void play_fxx::play_click_sound() { play(click, 1, false); }
void play_fxx::PlayLockSound() { play(LockSound, 1, true); }
void play_fxx::play_request_air_strike() { play(request_air_strike, 1, true); }
void play_fxx::play_under_heavy_fire() { play(under_heavy_fire, 1, true); }
void play_fxx::play_player_killed_sound() {}
void play_fxx::play_btn_pressed() { play(play_sound, 0.3f, true); }
void play_fxx::play_air_strike_sound() { play(air_strike_sound, 1, true); }
void play_fxx::play_open_fire_sound() { play(open_fire, 1, true); }
void play_fxx::play_mission_accomplish_sound() { play(mission_accomplish, 1, true); }
