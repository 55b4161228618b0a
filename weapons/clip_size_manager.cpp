/*
 * Reads the clip size from game_data at start, fills the display, and then redraws it whenever
 * "set_bullet_active" brings a new count.
 */
#include "weapons/clip_size_manager.h"

#include "engine/core/reflect_codecs.h"
#include "frontend/game_data.h"

SL_REGISTER(clip_size_manager)

void clip_size_manager::reflect(sl::TypeBuilder<clip_size_manager>& t) {
  t.field("bullets", &clip_size_manager::bullets);
  t.field("fired_bullet_anim", &clip_size_manager::fired_bullet_anim);
  t.field("last_time_bullets", &clip_size_manager::last_time_bullets);
  t.message("set_bullet_active", &clip_size_manager::set_bullet_active);
}

void clip_size_manager::start() {
  const int size = game_data::Instance(world())->ist_clip_size;
  set_bullet_active(size);
  last_time_bullets = size;
}

void clip_size_manager::set_bullet_active(int numbers) {
  // Compared with the size stored at start, not the previous count: with 5 stored, calls with 4
  // and 3 each replay the clip, and 5 does not.
  if (numbers < last_time_bullets && fired_bullet_anim) {
    // Shown afresh, so its clip plays again for this round.
    fired_bullet_anim->set_active(false);
    fired_bullet_anim->set_active(true);
  }
  for (size_t i = 1; i < bullets.size(); ++i)
    if (bullets[i]) bullets[i]->set_active(numbers >= int(i));
}
