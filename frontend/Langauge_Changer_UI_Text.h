#pragma once
// On a Text: remembers the string it showed first (the key) and shows its translation each time
// it is enabled or the language changes.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class Langauge_Changer_UI_Text : public sl::Behaviour {
  SL_COMPONENT(Langauge_Changer_UI_Text, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<Langauge_Changer_UI_Text>& t);
  bool wants_frame_hooks() const override { return false; }

  std::string temp;
  bool save_orignal_word = false;

  void on_enable() override;
  void translate();
};
