/*
 * Turns four messages into one-shot sounds by handing a clip at full volume to one shared helper,
 * which looks up the audio source on the same object.
 */
#include "frontend/play_fx.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER(play_fx)

void play_fx::reflect(sl::TypeBuilder<play_fx>& t) {
  t.field("click_sound", &play_fx::click_sound);
  t.field("_Zoom_sound", &play_fx::_Zoom_sound);
  t.field("_slider_sound", &play_fx::_slider_sound);
  t.message("Click", &play_fx::Click);
  t.message("play_click_sound", &play_fx::play_click_sound);
  t.message("zoom_pressed", &play_fx::zoom_pressed);
  t.message("zoom_slider", &play_fx::zoom_slider);
}

// An unset clip or an object without an audio source makes the call silent rather than an error,
// so scenes may leave clips empty.
void play_fx::play(const sl::Asset<sl::AudioClip>& clip, float volume) {
  if (!clip) return;
  if (auto* source = get_component<sl::AudioSource>()) source->play_one_shot(clip, volume);
}

void play_fx::Click() { play(click_sound, 1); }
void play_fx::play_click_sound() { play(click_sound, 1); }
void play_fx::zoom_pressed() { play(_Zoom_sound, 1); }
void play_fx::zoom_slider() { play(_slider_sound, 1); }
