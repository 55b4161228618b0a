#pragma once
// The settings panel's music or sound on/off icon. A tap switches "Music" (or "Sound") between
// "yes" and "no" (absent reads as on), saved at once; AudioPause silences that channel while off.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"
#include "frontend/names.h"

class sprite_switch : public sl::Behaviour {
  SL_COMPONENT(sprite_switch, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<sprite_switch>& t);
  bool wants_frame_hooks() const override { return false; }

  bool is_music = true;
  sl::Asset<sl::Sprite> image_1;  // off
  sl::Asset<sl::Sprite> image_2;  // on
  sl::Ref<sl::Image> image_com;
  sl::Ref<sl::Text> state_text;   // optional: "ON" / "OFF"
  sl::Color on_color{0.18f, 0.62f, 0.29f, 1};
  sl::Color off_color{0.45f, 0.2f, 0.18f, 1};

  void start() override;
  void sprite_swap();   // music icon
  void sprite_swap2();  // sound icon
  bool is_on() const;

 private:
  sl::SettingKey<std::string> key() const { return is_music ? keys::Music : keys::Sound; }
  void toggle();
  void show();
};
