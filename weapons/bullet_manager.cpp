/*
 * Counts the objects carrying enemy_tag afresh on each call; one gives true, while none or two
 * give false.
 */
#include "weapons/bullet_manager.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER(bullet_manager)

void bullet_manager::reflect(sl::TypeBuilder<bullet_manager>& t) {
  t.field("bullet_damage_capacity", &bullet_manager::bullet_damage_capacity);
  t.field("is_sound_on", &bullet_manager::is_sound_on);
  t.field("enemy_tag", &bullet_manager::enemy_tag);
}

bool bullet_manager::should_golden_bullet() const { return world().find_all_with_tag(enemy_tag).size() == 1; }
