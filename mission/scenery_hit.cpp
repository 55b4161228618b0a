#include "mission/scenery_hit.h"

#include <cmath>

#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"

SL_REGISTER(scenery_hit)

void scenery_hit::reflect(sl::TypeBuilder<scenery_hit>& t) { t.field("hit_effect", &scenery_hit::hit_effect); }

bool scenery_hit::answer_hit(Ambush::HitEvent& hit) {
  Ambush::AMBGameController* gc = hit.controller.get();
  if (!gc) {
    if (sl::SceneObject* env = find_with_tag(tags::env)) gc = env->get_component<Ambush::AMBGameController>();
  }
  if (!gc) return true;  // nobody holds the marks' templates; the round is still spent here
  sl::Vec3 toward_shooter{0};
  if (hit.shooter) toward_shooter = sl::normalized(hit.shooter->transform().position() - hit.point);
  // The hole lies on the struck face (the decal faces its -z); a hit without a normal faces the shooter.
  sl::Vec3 out = glm::length(hit.normal) > 1e-4f ? glm::normalize(hit.normal) : toward_shooter;
  const sl::Vec3 up = std::abs(out.y) > 0.95f ? sl::Vec3(0, 0, 1) : sl::Vec3(0, 1, 0);
  const sl::Quat facing = glm::length(out) > 1e-4f ? sl::look_rotation(-out, up) : sl::quat_identity();
  if (gc->bulletHole) instantiate(*gc->bulletHole, hit.point + out * 0.01f, facing);
  sl::SceneObject* burst = hit_effect ? hit_effect.get() : gc->bulletHoleParticles.get();
  if (burst) instantiate(*burst, hit.point, facing);
  return true;
}
