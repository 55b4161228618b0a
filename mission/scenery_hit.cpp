#include "mission/scenery_hit.h"

#include "actors/names.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"

SL_REGISTER(scenery_hit)

void scenery_hit::reflect(sl::TypeBuilder<scenery_hit>&) {}

bool scenery_hit::answer_hit(Ambush::HitEvent& hit) {
  Ambush::AMBGameController* gc = hit.controller.get();
  if (!gc) {
    if (sl::SceneObject* env = find_with_tag(tags::env)) gc = env->get_component<Ambush::AMBGameController>();
  }
  if (!gc) return true;  // nobody holds the marks' templates; the round is still spent here
  sl::Vec3 toward_shooter{0};
  if (hit.shooter) toward_shooter = sl::normalized(hit.shooter->transform().position() - hit.point);
  if (gc->bulletHole) {
    if (sl::SceneObject* hole = instantiate(*gc->bulletHole, hit.point, sl::quat_identity()))
      hole->transform().set_position(hit.point + toward_shooter * 0.01f);
  }
  if (gc->bulletHoleParticles) instantiate(*gc->bulletHoleParticles, hit.point, sl::quat_identity());
  return true;
}
