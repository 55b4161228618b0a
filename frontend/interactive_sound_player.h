#pragma once
// The mission's radio voice and cue player (tag "interactive_sound"): cues by named message, a
// random radio line every 10 to 14 s while the mission runs, and one voice line queued behind
// the one that plays. Gated cues stay silent while GameManager1::sound_volume is 0.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class interactive_sound_player : public sl::Behaviour {
  SL_COMPONENT(interactive_sound_player, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<interactive_sound_player>& t);
  using Clip = sl::Asset<sl::AudioClip>;
  using ClipList = std::vector<Clip>;

  Clip zoom_in, zoom_out, pointer, head_shot, looser, open_fire, random_military_sound, request_air_support,
      shoot_for_head, try_again, try_some_time, under_heavy_fire, you_are_notgood, you_not_forjob, spotted_sound,
      fire_sound, barrel_blast, fail_music, success_music, heli_destroy_sound;
  ClipList random_vocals, mans_left, dont_waste_bullet, golden_bullet, kill_them_all, mission_accom, you_are_spotted,
      generic_mission_fail, wave_sounds, enemy_die_sound;

  sl::Ref<sl::AudioSource> audio_player;
  float generic_vol = 0.3f;
  bool is_queued = false;
  Clip queued_clip;
  Clip current_clip;
  bool first_not_play = true;

  void awake() override;
  void start() override;
  bool wants_frame_hooks() const override { return false; }

  void play_zoom_in();
  void play_zoom_out();
  void play_pointer();
  void play_wave_sound();
  void play_head_shot();
  void play_dont_waste_bulet();
  void play_golden_shot();
  void play_fire_sound();
  void play_request_air_support();
  void barrel_shot_sound();
  void heli_destroy_sound_func();
  void play_mission_accomplished();
  void play_generic_mission_fail();
  void play_success();
  void play_fail();
  void play_kill_them_all();
  void play_kill_em_all();
  void play_enemy_die_sound();
  void play_mans_left(int no);
  void play_looser();
  void play_random_military_sound();
  void play_under_heavyfire();
  void play_spotted_sound();
  void play_open_fire();
  void play_youare_notforjob();
  void play_youare_notgood();
  void play_shoot_for_head();
  void play_try_again();
  void try_some_othertime();
  void play_you_spotted();
  void random_vocals_sounds();

  void generic_player(const Clip& clip);
  sl::Routine play_random_sounds();
  sl::Routine play_queued(float wait);

 private:
  static bool gated();
  sl::AudioSource* source();
  bool source_busy();
  void one_shot(const Clip& clip, float volume);
  // A uniform pick (drawn on every call); null for an empty list.
  const Clip* pick(const ClipList& list);
};
