#include "frontend/loading_text.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

SL_REGISTER(loading_text)

void loading_text::reflect(sl::TypeBuilder<loading_text>& t) {
  t.field("objs", &loading_text::objs);
  t.field("percentage_loaded", &loading_text::percentage_loaded);
  t.field("loading_bar", &loading_text::loading_bar);
  t.field("loaded", &loading_text::loaded);
  t.field("counter", &loading_text::counter);
  t.message("start_loading", &loading_text::start_loading);
  t.message("start_loading_loaded", &loading_text::start_loading_loaded);
}

void loading_text::on_enable() {
  loaded = false;
  for (auto& o : objs)
    if (o) o->set_active(false);
}

void loading_text::start_loading(const std::string& scene_name) {
  if (busy_) return;
  if (!world().scene_exists(scene_name)) {
    // Nothing was released: whatever held time (the pause) still holds it under the panel.
    sl::log::errorf("scene not found: '{}'", scene_name);
    object().set_active(false);  // leave the screen usable rather than a loading bar that never ends
    return;
  }
  busy_ = true;
  // Nothing of the scene being left runs behind the loading screen.
  world().clock().request(sl::ClockRequest::loading, 0);
  start_routine(load_routine(scene_name), "load_routine");
}

void loading_text::on_destroy() {
  // The old scene goes before the new one wakes: its holds go with it, so the new scene starts
  // with a clock that only its own requests hold.
  if (activating_) world().clock().release_all();
}

void loading_text::start_loading_loaded() { start_loading(world().active_scene()); }

sl::Routine loading_text::load_routine(std::string scene_name) {
  co_await sl::next_frame();
  std::shared_ptr<sl::AsyncLoad> op = world().load_scene_async(scene_name);
  op->allow_scene_activation = false;
  counter = 0;
  while (!op->is_done() && !loaded) {
    const float p = op->progress();
    if (loading_bar) loading_bar->set_fill_amount(p);
    if (p < 0.9f) {
      const int shown = int(std::floor(std::min(p / 0.9f, 1.0f) * 100));
      if (percentage_loaded) percentage_loaded->text = fmt::format("{}%", shown);
    } else if (counter > 14) {
      loaded = true;
      if (percentage_loaded) percentage_loaded->text = "100%";
      if (loading_bar) loading_bar->set_fill_amount(1);
      op->allow_scene_activation = true;
      activating_ = true;
    } else {
      if (loading_bar) loading_bar->set_fill_amount(0.98f);
      if (percentage_loaded) percentage_loaded->text = "99%";
      counter += 1;
    }
    co_await sl::next_frame();
  }
  if (op->failed()) {
    // Back to what was on screen, frozen as it was (a pause stays a pause).
    sl::log::errorf("loading '{}' failed", scene_name);
    busy_ = false;
    activating_ = false;
    world().clock().release(sl::ClockRequest::loading);
    object().set_active(false);
  }
}
