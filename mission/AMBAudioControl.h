#pragma once
// The music and sound switches of a menu: each toggles its volume between on (1) and off (0),
// shows "MUSIC:ON"/"MUSIC:OFF" or "SOUND:ON"/"SOUND:OFF" on its child "Text", applies it (the
// music source of the object tagged "Music", or the listener's master volume) and stores it.
// The music volume multiplies the listener's volume like every source's: the engine's sources
// have no way to ignore it.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBAudioControl : public sl::Behaviour {
  SL_COMPONENT(AMBAudioControl, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBAudioControl>& t);
  bool wants_frame_hooks() const override { return false; }

  static float currentSoundVolume;
  static float currentMusicVolume;

  void awake() override;
  void ToggleMusic();
  void ToggleSound();

 private:
  void apply_music() const;
  void apply_sound() const;
  void show(const char* what, float volume) const;
};

}  // namespace Ambush
