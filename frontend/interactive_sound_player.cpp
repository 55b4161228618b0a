/*
 * Turns messages from the game into sounds on one audio source. Most cues test the sound volume,
 * choose a clip, at random where there is a list, and play it as a one-shot, so they can overlap.
 * Some voice lines go through generic_player instead, which can hold one line back until a wait
 * has passed. Separately, a routine begun in start plays random radio chatter until the game is
 * over.
 */
#include "frontend/interactive_sound_player.h"

#include "actors/GameManager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "frontend/GameManager1.h"
#include "frontend/names.h"

SL_REGISTER(interactive_sound_player)

void interactive_sound_player::reflect(sl::TypeBuilder<interactive_sound_player>& t) {
  using S = interactive_sound_player;
  t.field("zoom_in", &S::zoom_in);
  t.field("zoom_out", &S::zoom_out);
  t.field("pointer", &S::pointer);
  t.field("head_shot", &S::head_shot);
  t.field("looser", &S::looser);
  t.field("open_fire", &S::open_fire);
  t.field("random_military_sound", &S::random_military_sound);
  t.field("request_air_support", &S::request_air_support);
  t.field("shoot_for_head", &S::shoot_for_head);
  t.field("try_again", &S::try_again);
  t.field("try_some_time", &S::try_some_time);
  t.field("under_heavy_fire", &S::under_heavy_fire);
  t.field("you_are_notgood", &S::you_are_notgood);
  t.field("you_not_forjob", &S::you_not_forjob);
  t.field("spotted_sound", &S::spotted_sound);
  t.field("fire_sound", &S::fire_sound);
  t.field("barrel_blast", &S::barrel_blast);
  t.field("fail_music", &S::fail_music);
  t.field("success_music", &S::success_music);
  t.field("heli_destroy_sound", &S::heli_destroy_sound);
  t.field("random_vocals", &S::random_vocals);
  t.field("mans_left", &S::mans_left);
  t.field("dont_waste_bullet", &S::dont_waste_bullet);
  t.field("golden_bullet", &S::golden_bullet);
  t.field("kill_them_all", &S::kill_them_all);
  t.field("mission_accom", &S::mission_accom);
  t.field("you_are_spotted", &S::you_are_spotted);
  t.field("generic_mission_fail", &S::generic_mission_fail);
  t.field("wave_sounds", &S::wave_sounds);
  t.field("enemy_die_sound", &S::enemy_die_sound);
  t.field("audio_player", &S::audio_player);
  t.field("generic_vol", &S::generic_vol);
  t.field("is_queued", &S::is_queued);
  t.field("queued_clip", &S::queued_clip);
  t.field("current_clip", &S::current_clip);
  t.field("first_not_play", &S::first_not_play);

  t.message("play_zoom_in", &S::play_zoom_in);
  t.message("play_zoom_out", &S::play_zoom_out);
  t.message("play_pointer", &S::play_pointer);
  t.message("play_wave_sound", &S::play_wave_sound);
  t.message("play_head_shot", &S::play_head_shot);
  t.message("play_dont_waste_bulet", &S::play_dont_waste_bulet);
  t.message("play_golden_shot", &S::play_golden_shot);
  t.message("play_fire_sound", &S::play_fire_sound);
  t.message("play_request_air_support", &S::play_request_air_support);
  t.message("barrel_shot_sound", &S::barrel_shot_sound);
  t.message("heli_destroy_sound_func", &S::heli_destroy_sound_func);
  t.message("play_mission_accomplished", &S::play_mission_accomplished);
  t.message("play_generic_mission_fail", &S::play_generic_mission_fail);
  t.message("play_success", &S::play_success);
  t.message("play_fail", &S::play_fail);
  t.message("play_kill_them_all", &S::play_kill_them_all);
  t.message("play_kill_em_all", &S::play_kill_em_all);
  t.message("play_enemy_die_sound", &S::play_enemy_die_sound);
  t.message("play_mans_left", &S::play_mans_left);
  t.message("play_looser", &S::play_looser);
  t.message("play_random_military_sound", &S::play_random_military_sound);
  t.message("play_under_heavyfire", &S::play_under_heavyfire);
  t.message("play_spotted_sound", &S::play_spotted_sound);
  t.message("play_open_fire", &S::play_open_fire);
  t.message("play_youare_notforjob", &S::play_youare_notforjob);
  t.message("play_youare_notgood", &S::play_youare_notgood);
  t.message("play_shoot_for_head", &S::play_shoot_for_head);
  t.message("play_try_again", &S::play_try_again);
  t.message("try_some_othertime", &S::try_some_othertime);
  t.message("play_you_spotted", &S::play_you_spotted);
  t.message("random_vocals_sounds", &S::random_vocals_sounds);
  // start_routine finds the routines by these names, so a name changed here must change in its
  // calls as well.
  t.routine("play_random_sounds", &S::play_random_sounds);
  t.routine("play_queued", &S::play_queued);
}

// Tagged in awake so that objects looking for the tag in their own start can already find it.
void interactive_sound_player::awake() { object().set_tag(tags::interactive_sound); }

void interactive_sound_player::start() {
  audio_player = get_component<sl::AudioSource>();
  start_routine("play_random_sounds");
}

// Read anew for each cue, so muting during a mission silences the next cue, while a sound already
// begun is not stopped here.
bool interactive_sound_player::gated() { return GameManager1::sound_volume <= 0; }

sl::AudioSource* interactive_sound_player::source() {
  // Looked up on demand as well, because a cue can arrive before start has filled the field.
  if (!audio_player) audio_player = get_component<sl::AudioSource>();
  return audio_player.get();
}

bool interactive_sound_player::source_busy() {
  // Any clip of the source counts, one-shots included: voice lines are one-shots here.
  sl::AudioSource* s = source();
  auto* audio = world().service<sl::AudioSystem>();
  // Without a source or an audio service the answer is "not busy", so callers carry on and do not
  // wait for a sound that cannot end.
  if (!s || !audio) return false;
  if (s->is_playing()) return true;
  for (const sl::Voice& v : audio->voices())
    if (!v.ended && v.source.get() == s) return true;
  return false;
}

void interactive_sound_player::one_shot(const Clip& clip, float volume) {
  if (!clip) return;  // a missing clip plays nothing
  if (sl::AudioSource* s = source()) s->play_one_shot(clip, volume);
}

const interactive_sound_player::Clip* interactive_sound_player::pick(const ClipList& list) {
  // An empty list has nothing to pick: indexing it would read past its end.
  if (list.empty()) return nullptr;
  // The upper end of range is excluded, so a list of three gives index 0, 1 or 2. The result
  // points into the list itself and must be used before that list changes.
  return &list[size_t(random().range(0, int(list.size())))];
}

sl::Routine interactive_sound_player::play_random_sounds() {
  for (;;) {
    // Whole seconds from 10 to 14, drawn again for each round.
    co_await sl::wait(float(random().range(10, 15)));
    // Tested after the wait, so a game that ended meanwhile gets no further line. The routine then
    // ends for good.
    if (GameManager::game_over) co_return;
    if (const Clip* c = pick(random_vocals)) one_shot(*c, 2);  // the radio is not gated
  }
}

// Gives other objects a way to begin the chatter again after game_over has ended it.
void interactive_sound_player::random_vocals_sounds() { start_routine("play_random_sounds"); }

// ---- single cues

void interactive_sound_player::play_zoom_in() {
  if (!gated()) one_shot(zoom_in, 2);
}
void interactive_sound_player::play_zoom_out() {
  if (!gated()) one_shot(zoom_out, 2);
}
void interactive_sound_player::play_pointer() {
  if (!gated()) one_shot(pointer, 2);
}
void interactive_sound_player::play_head_shot() {
  if (!gated()) one_shot(head_shot, 1);
}
void interactive_sound_player::play_fire_sound() {
  if (gated()) return;
  // Each shot draws its own volume, so repeated shots differ in loudness.
  one_shot(fire_sound, random().range(0.5f, 1.0f));
}
void interactive_sound_player::play_request_air_support() {
  if (!gated()) one_shot(request_air_support, 1);
}
void interactive_sound_player::barrel_shot_sound() {
  if (!gated()) one_shot(barrel_blast, 1);
}
void interactive_sound_player::heli_destroy_sound_func() {
  // Volume 3 makes this stand out from the other fixed cues, which use 1 or 2.
  if (!gated()) one_shot(heli_destroy_sound, 3);
}
void interactive_sound_player::play_success() {
  if (!gated()) one_shot(success_music, 1);
}
void interactive_sound_player::play_fail() {
  if (!gated()) one_shot(fail_music, 1);
}
void interactive_sound_player::play_looser() {
  if (!gated()) one_shot(looser, 1);
}
void interactive_sound_player::play_random_military_sound() {
  if (!gated()) one_shot(random_military_sound, 1);
}
// Plays nothing, but the registered message still has a receiver. The kill_them_all clips are
// played by play_kill_em_all.
void interactive_sound_player::play_kill_them_all() {}
void interactive_sound_player::play_you_spotted() {}

// ---- list cues

void interactive_sound_player::play_wave_sound() {
  // The gate comes first, so a wave that arrives while muted does not use up first_not_play.
  if (gated()) return;
  // The mission's first wave arrives with the start line; only later waves are announced.
  if (first_not_play) {
    first_not_play = false;
    return;
  }
  if (const Clip* c = pick(wave_sounds)) one_shot(*c, 2);
}

void interactive_sound_player::play_dont_waste_bulet() {
  if (gated()) return;
  if (const Clip* c = pick(dont_waste_bullet)) one_shot(*c, 2);
}

void interactive_sound_player::play_golden_shot() {
  if (gated()) return;
  // This line gives way: if anything is sounding on the source it is dropped, not queued.
  if (source_busy()) return;
  if (const Clip* c = pick(golden_bullet)) one_shot(*c, 2);
}

void interactive_sound_player::play_mission_accomplished() {
  if (gated() || mission_accom.empty()) return;
  if (const Clip* c = pick(mission_accom)) one_shot(*c, 2);
}

void interactive_sound_player::play_generic_mission_fail() {
  if (gated()) return;
  if (const Clip* c = pick(generic_mission_fail)) one_shot(*c, 2);
}

void interactive_sound_player::play_kill_em_all() {
  if (gated()) return;
  if (const Clip* c = pick(kill_them_all)) one_shot(*c, 2);
}

void interactive_sound_player::play_enemy_die_sound() {
  // A list with clips uses up a random number even while muted, so muting does not shift the later
  // draws.
  const Clip* c = pick(enemy_die_sound);  // drawn before the gate, as designed
  if (gated() || !c) return;
  one_shot(*c, 2);
}

void interactive_sound_player::play_mans_left(int no) {
  if (gated()) return;
  // The index is the number passed in: 3 plays element 3. A negative number, one past the end or
  // an unassigned element is logged and plays nothing.
  if (no < 0 || size_t(no) >= mans_left.size() || !mans_left[size_t(no)]) {
    sl::log::info("check mans left array! there is a problem");
    return;
  }
  one_shot(mans_left[size_t(no)], 2);
}

// ---- queued voice lines

void interactive_sound_player::generic_player(const Clip& clip) {
  if (gated() || !clip) return;
  // A line is held back only if an earlier one is known, the source is busy and nothing is queued
  // yet. With the single place taken, a further line plays at once and becomes current_clip.
  if (current_clip && source_busy() && !is_queued) {
    is_queued = true;
    queued_clip = clip;
    // The wait is the whole length of current_clip, not what is left of it: a line asked for 1
    // second into a 3 second clip starts 3 seconds later, 1 second after that clip ends.
    start_routine("play_queued", current_clip->length());
    return;
  }
  // Remembered so that the next request can take its wait from this clip's length.
  current_clip = clip;
  one_shot(clip, generic_vol);
}

sl::Routine interactive_sound_player::play_queued(float wait) {
  co_await sl::wait(wait);
  // Frees the queue before the held line plays, so another line can be queued behind it.
  is_queued = false;
  current_clip = queued_clip;
  one_shot(current_clip, generic_vol);
}

void interactive_sound_player::play_under_heavyfire() {
  // generic_player tests the gate itself, but the direct one_shot after it does not, so the test
  // is needed here too.
  if (gated()) return;
  generic_player(you_not_forjob);
  one_shot(under_heavy_fire, 1);
}

void interactive_sound_player::play_spotted_sound() {
  if (gated()) return;
  generic_player(spotted_sound);
  one_shot(spotted_sound, 1);
}

// This cue and those below need no checks of their own, since generic_player already turns away a
// muted game and an unassigned clip.
void interactive_sound_player::play_open_fire() { generic_player(open_fire); }
void interactive_sound_player::play_youare_notforjob() { generic_player(you_not_forjob); }
void interactive_sound_player::play_youare_notgood() { generic_player(you_are_notgood); }
void interactive_sound_player::play_shoot_for_head() { generic_player(shoot_for_head); }
void interactive_sound_player::play_try_again() { generic_player(try_again); }
void interactive_sound_player::try_some_othertime() { generic_player(try_some_time); }
