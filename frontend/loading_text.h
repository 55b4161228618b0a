#pragma once
// The loading screen: every scene change of the front-end goes through it ("start_loading" with a
// scene name, "start_loading_loaded" for the active scene). Loads in the background and shows a
// slightly padded percentage.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class loading_text : public sl::Behaviour {
  SL_COMPONENT(loading_text, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<loading_text>& t);

  std::vector<sl::Ref<sl::SceneObject>> objs;  // hidden when the screen shows
  sl::Ref<sl::Text> percentage_loaded;
  sl::Ref<sl::Image> loading_bar;
  bool loaded = false;
  int counter = 0;  // frames spent at 99 %

  void on_enable() override;
  void on_destroy() override;
  bool wants_frame_hooks() const override { return false; }

  void start_loading(const std::string& scene_name);
  void start_loading_loaded();

  sl::Routine load_routine(std::string scene_name);

 private:
  bool busy_ = false;  // one load at a time: a second click must not start a second load
  bool activating_ = false;  // the scene switch was let through
};
