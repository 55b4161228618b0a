#pragma once
// The main camera's second effect player: clicks, the air-strike call, the lock sound and a few
// radio lines. Most of them are gated by GameManager1::sound_volume.
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class play_fxx : public sl::Behaviour {
  SL_COMPONENT(play_fxx, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<play_fxx>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Asset<sl::AudioClip> click;
  sl::Asset<sl::AudioClip> air_strike_sound;
  sl::Asset<sl::AudioClip> request_air_strike;
  sl::Asset<sl::AudioClip> open_fire;
  sl::Asset<sl::AudioClip> mission_accomplish;
  sl::Asset<sl::AudioClip> under_heavy_fire;
  sl::Asset<sl::AudioClip> player_killed;
  sl::Asset<sl::AudioClip> play_sound;
  sl::Asset<sl::AudioClip> LockSound;

  void Click();
  void play_click_sound();
  void PlayLockSound();
  void play_request_air_strike();
  void play_under_heavy_fire();
  void play_player_killed_sound();
  void play_btn_pressed();
  void play_air_strike_sound();
  void play_open_fire_sound();
  void play_mission_accomplish_sound();

 private:
  void play(const sl::Asset<sl::AudioClip>& clip, float volume, bool gated);
};
