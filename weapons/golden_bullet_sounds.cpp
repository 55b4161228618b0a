/*
 * Plays one-shot clips when the bullet's other components send the matching messages, reading the
 * sound switch at each one. The impact message comes last, because it also disposes of the audio
 * player.
 */
#include "weapons/golden_bullet_sounds.h"

#include "engine/core/reflect_codecs.h"
#include "weapons/bullet_manager.h"

SL_REGISTER(golden_bullet_sounds)

namespace {
constexpr float k_player_life = 0.5f;  // scaled seconds after the impact
}

void golden_bullet_sounds::reflect(sl::TypeBuilder<golden_bullet_sounds>& t) {
  t.field("bullet_fire_sound", &golden_bullet_sounds::bullet_fire_sound);
  t.field("bullet_moving_sound", &golden_bullet_sounds::bullet_moving_sound);
  t.field("bullet_hit_sound", &golden_bullet_sounds::bullet_hit_sound);
  t.field("audio_player", &golden_bullet_sounds::audio_player);
  t.message("play_fire_sound", &golden_bullet_sounds::play_fire_sound);
  t.message("play_moving_sound", &golden_bullet_sounds::play_moving_sound);
  t.message("play_hit_sound", &golden_bullet_sounds::play_hit_sound);
}

void golden_bullet_sounds::start() {
  // With no parent the source no longer follows the bullet or shares its lifetime, so
  // play_hit_sound has to destroy it.
  if (audio_player) audio_player->transform().set_parent(nullptr);
}

void golden_bullet_sounds::play_fire_sound() {
  if (audio_player && bullet_manager::Instance(world())->is_sound_on) audio_player->play_one_shot(bullet_fire_sound, 1);
}

void golden_bullet_sounds::play_moving_sound() {
  if (audio_player && bullet_manager::Instance(world())->is_sound_on) audio_player->play_one_shot(bullet_moving_sound, 1);
}

void golden_bullet_sounds::play_hit_sound() {
  // Only the sound depends on the switch; the cleanup below runs either way.
  if (bullet_manager::Instance(world())->is_sound_on) {
    // Without the separate player, the impact falls back to a source on the bullet itself, which
    // may also be absent.
    sl::AudioSource* source = audio_player ? audio_player.get() : get_component<sl::AudioSource>();
    if (source) {
      // Ends the whistle too: a one-shot voice does not count as playing.
      source->clip = {};
      source->stop();
      source->loop = false;
      source->play_one_shot(bullet_hit_sound, 1);
    }
  }
  // Silent or not, the left-behind player has done its work.
  if (audio_player) destroy(audio_player->object(), k_player_life);
}
