#pragma once
// Click, zoom and slider effects on the main camera, through the audio source of its own object.
// None of them is gated by the effects volume.
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class play_fx : public sl::Behaviour {
  SL_COMPONENT(play_fx, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<play_fx>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Asset<sl::AudioClip> click_sound;
  sl::Asset<sl::AudioClip> _Zoom_sound;
  sl::Asset<sl::AudioClip> _slider_sound;

  void Click();
  void play_click_sound();
  void zoom_pressed();
  void zoom_slider();

 private:
  void play(const sl::Asset<sl::AudioClip>& clip, float volume);
};
