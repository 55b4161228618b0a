#pragma once
// Buttons that leave the scene: load a named scene, reload this one, open an address in the
// browser, or quit; each plays a sound first and acts after `loadDelay` seconds. Scenes change
// through the loading screen when the scene has one (else directly). A scene name that is not a
// plain existing scene, and an address the platform refuses, are logged and nothing happens.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBLoadLevel : public sl::Behaviour {
  SL_COMPONENT(AMBLoadLevel, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBLoadLevel>& t);
  bool wants_frame_hooks() const override { return false; }

  float loadDelay = 1;  // seconds
  std::string urlName;
  std::string levelName;
  sl::Ref<sl::SceneObject> transition;  // carried, not used
  sl::Asset<sl::AudioClip> soundLoad;
  std::string soundSourceTag = "Sound";
  sl::Ref<sl::SceneObject> soundSource;

  void start() override;
  void LoadURL();
  void LoadLevel();
  void RestartLevel();
  void Quit();

 private:
  enum class Goal { address, scene, restart };
  void begin(Goal goal);
  sl::Routine After(Goal goal);
  void load(const std::string& scene);
};

}  // namespace Ambush
