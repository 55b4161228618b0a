#pragma once
// The preloading scene's bar: fills over `timeToLoad` seconds, then lets the background load of
// the main menu in.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class preloadingscene;

class fake_loading : public sl::Behaviour {
  SL_COMPONENT(fake_loading, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<fake_loading>& t);

  float timeToLoad = 3;  // seconds, > 0
  sl::Ref<sl::Image> buttonToLoad;
  bool canRun = false;
  float originalTime = 0;
  sl::Ref<preloadingscene> preloadingscene_script;
  sl::Ref<sl::Text> percent_text;  // optional: the bar's figure

  void on_enable() override;
  void update() override;

 private:
  float elapsed_ = 0;
};
