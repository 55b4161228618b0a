/*
 * Runs a timed wait that fills an image and a percent text, then calls now_start on the preloading
 * script. on_enable resets the clock, so each enabling begins a full wait, and canRun keeps update
 * idle outside it.
 */
#include "frontend/fake_loading.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/core/reflect_codecs.h"
#include "frontend/preloadingscene.h"

SL_REGISTER(fake_loading)

void fake_loading::reflect(sl::TypeBuilder<fake_loading>& t) {
  t.field("timeToLoad", &fake_loading::timeToLoad);
  t.field("buttonToLoad", &fake_loading::buttonToLoad);
  t.field("canRun", &fake_loading::canRun);
  t.field("originalTime", &fake_loading::originalTime);
  t.field("preloadingscene_script", &fake_loading::preloadingscene_script);
  t.field("percent_text", &fake_loading::percent_text);
}

void fake_loading::on_enable() {
  if (buttonToLoad) {
    buttonToLoad->image_type = sl::ImageType::filled;
    buttonToLoad->set_fill_amount(0);
  }
  originalTime = timeToLoad;
  elapsed_ = 0;
  canRun = true;
}

void fake_loading::update() {
  if (!canRun) return;
  // Real time: the bar is a start-up wait, not part of any game that could be frozen.
  elapsed_ += time().unscaled_delta_time;
  // A wait of zero or less gives a full bar instead of a division by zero. With 3 seconds, 1.5
  // elapsed gives 0.5 and "50%".
  const float fill = originalTime > 0 ? std::min(elapsed_ / originalTime, 1.0f) : 1.0f;
  if (buttonToLoad) buttonToLoad->set_fill_amount(fill);
  if (percent_text) percent_text->text = fmt::format("{}%", int(fill * 100));
  if (elapsed_ > originalTime) {
    // Cleared before the call, so now_start runs once per enabling.
    canRun = false;
    if (preloadingscene_script) preloadingscene_script->now_start();
  }
}
