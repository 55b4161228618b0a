/*
 * Finds the player once, unless one is already set, and then eases the object's rotation toward
 * it.
 */
#include "actors/look_at_player.h"

#include "engine/core/reflect_codecs.h"
#include "mission/names.h"

SL_REGISTER(look_at_player)

namespace {
constexpr float k_blend = 0.1f;  // per frame, whatever the frame time
}

void look_at_player::reflect(sl::TypeBuilder<look_at_player>& t) { t.field("player", &look_at_player::player); }

void look_at_player::start() {
  if (!player) player = find_with_tag(tags::Player);
}

void look_at_player::update() {
  if (!player) return;
  sl::Transform& tr = transform();
  const sl::Vec3 to = player->transform().position() - tr.position();
  if (glm::length(to) < 1e-4f) return;
  // Each frame leaves nine tenths of the angle: 90 degrees off becomes 81, then 72.9.
  tr.set_rotation(sl::quat_slerp(tr.rotation(), sl::look_rotation(to), k_blend));
}
