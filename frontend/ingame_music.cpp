/*
 * Plays the mission music through the audio source on the same object, swapping its clip on
 * request.
 */
#include "frontend/ingame_music.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER(ingame_music)

void ingame_music::reflect(sl::TypeBuilder<ingame_music>& t) {
  t.field("clip1", &ingame_music::clip1);
  t.field("clip2", &ingame_music::clip2);
  t.field("clip3", &ingame_music::clip3);
  t.message("change_music", &ingame_music::change_music);
}

void ingame_music::start() {
  // A source that already plays is left alone, so music chosen before the first frame does not
  // begin again.
  if (auto* source = get_component<sl::AudioSource>(); source && source->clip && !source->is_playing()) source->play();
}

void ingame_music::change_music(int i) {
  auto* source = get_component<sl::AudioSource>();
  if (!source) return;
  source->stop();
  const sl::Asset<sl::AudioClip>* pick = i == 1 ? &clip1 : i == 2 ? &clip2 : i == 3 ? &clip3 : nullptr;
  // An unassigned clip is passed over too, and the old one restarts.
  if (pick && *pick) source->clip = *pick;
  if (source->clip) source->play();
}
