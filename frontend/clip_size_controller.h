#pragma once
// A clip-size row drawn as segment marks: shows the level and the next level's price (display only).
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class clip_size_controller : public sl::Behaviour {
  SL_COMPONENT(clip_size_controller, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<clip_size_controller>& t);
  bool wants_frame_hooks() const override { return false; }

  int weapon_number = 1;
  int initial_value = 1;
  int final_value = 3;
  std::vector<sl::Ref<sl::SceneObject>> blips;  // element 0 unused
  std::vector<int> upgrade_prices;
  sl::Ref<sl::Text> upgrade_price_text;
  sl::Ref<sl::SceneObject> upgrade_btn;
  std::string weapon_name;

  void awake() override;
  void on_enable() override;
};
