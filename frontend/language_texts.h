#pragma once
// On a canvas: gives every text under it whose designed string is a key of the language files a
// Langauge_Changer_UI_Text, so the canvas follows the selected language (texts set by code, such
// as counts, are not keys and stay as the code writes them). Panels cloned from templates are
// covered the same way.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class language_texts : public sl::Behaviour {
  SL_COMPONENT(language_texts, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<language_texts>& t);
  bool wants_frame_hooks() const override { return false; }

  int translated = 0;  // texts given a translator

  void awake() override;
};
