/*
 * Slides a scroll view in equal steps from where it stands to the newest unlocked level, starting
 * over at each enable.
 */
#include "frontend/LevelSelectionScroll.h"

#include <algorithm>

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/names.h"

SL_REGISTER(LevelSelectionScroll)

void LevelSelectionScroll::reflect(sl::TypeBuilder<LevelSelectionScroll>& t) {
  t.field("scroll", &LevelSelectionScroll::scroll);
  t.field("frames", &LevelSelectionScroll::frames);
  t.field("horizontal", &LevelSelectionScroll::horizontal);
}

// Level 1 gives 0, level 11 gives 10/19, about 0.53, and level 20 gives 1.
float LevelSelectionScroll::target_for(int level) { return std::clamp(float(level - 1) / 19.0f, 0.0f, 1.0f); }

void LevelSelectionScroll::on_enable() {
  int n = settings() ? settings()->get_int(keys::levels_unlocked, 1) : 1;
  // A stored 21 goes to the start of the list, not its end.
  if (n > 20) n = 1;
  target_ = target_for(n);
  wait_frame_ = true;  // the page lays out first
  t_ = 0;
}

void LevelSelectionScroll::update() {
  if (!scroll || t_ > 1) return;
  if (scroll->is_dragging()) {
    t_ = 2;
    return;
  }
  sl::Vec2 p = scroll->normalized_position();
  if (wait_frame_) {
    wait_frame_ = false;
    start_ = horizontal ? p.x : p.y;
    return;
  }
  t_ += 1.0f / float(std::max(frames, 1));
  // The cap makes the last step land on target_ even when t_ passes 1.
  const float v = start_ + (target_ - start_) * std::min(t_, 1.0f);
  if (horizontal) p.x = v;
  else p.y = v;
  scroll->set_normalized_position(p);
}
