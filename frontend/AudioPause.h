#pragma once
// Applies the saved volume to the audio source of its object at creation and every frame, and
// mirrors it into GameManager1: "music_value" for music, "sound_value" for everything else.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class AudioPause : public sl::Behaviour {
  SL_COMPONENT(AudioPause, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AudioPause>& t);

  bool isMusic = false;

  void awake() override { apply(); }
  void start() override { apply(); }
  void update() override { apply(); }

 private:
  void apply();
};
