#pragma once
// The golden bullet's sounds: the shot, the whistle of the flight and the impact, played on an
// audio source of its own that stays behind when the bullet is gone (and goes 0.5 s after the
// impact). bullet_manager's sound switch silences them all.
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class golden_bullet_sounds : public sl::Behaviour {
  SL_COMPONENT(golden_bullet_sounds, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<golden_bullet_sounds>& t);

  sl::Asset<sl::AudioClip> bullet_fire_sound;
  sl::Asset<sl::AudioClip> bullet_moving_sound;
  sl::Asset<sl::AudioClip> bullet_hit_sound;
  sl::Ref<sl::AudioSource> audio_player;  // on a child of the bullet

  void start() override;
  bool wants_frame_hooks() const override { return false; }

  void play_fire_sound();
  void play_moving_sound();
  void play_hit_sound();
};
