/*
 * Shows a hit on an object in two ways, a spawned effect and a brief emission flash, for both ray
 * hits and arriving projectiles. Both HitObject overloads end in FlashObject, a routine that spans
 * frames and uses flashing_ to keep overlapping flashes from losing the resting colour.
 */
#include "actors/AMBHittable.h"

#include "actors/AMBProjectile.h"
#include "engine/core/reflect_codecs.h"
#include "mission/AMBPlayer.h"

SL_REGISTER_AS(Ambush::AMBHittable, AMBHittable)

namespace Ambush {

namespace {
constexpr const char* k_emission = "_EmissionColor";
}

void AMBHittable::reflect(sl::TypeBuilder<AMBHittable>& t) {
  t.field("hitEffect", &AMBHittable::hitEffect);
  t.field("attachHitEffect", &AMBHittable::attachHitEffect);
  t.field("hitFlashColor", &AMBHittable::hitFlashColor);
  t.field("defaultColor", &AMBHittable::defaultColor);
  t.field("flashObject", &AMBHittable::flashObject);
  t.field("hitByPlayer", &AMBHittable::hitByPlayer);
  // The cast picks the ray-hit overload, as the bare name would be ambiguous.
  t.message("HitObject", static_cast<void (AMBHittable::*)(const sl::RaycastHit&)>(&AMBHittable::HitObject));
  t.message("SetHitter", &AMBHittable::SetHitter);
  t.routine("FlashObject", &AMBHittable::FlashObject);
}

void AMBHittable::HitObject(const sl::RaycastHit& hit) {
  if (hitEffect) {
    // Turns the effect's forward axis to point straight out of the struck surface.
    const sl::Quat facing = sl::quat_from_to(sl::vec3::forward, hit.normal);
    if (sl::SceneObject* fx = instantiate(*hitEffect, hit.point, facing); fx && attachHitEffect)
      fx->transform().set_parent(&transform());
  }
  start_routine(FlashObject(), "FlashObject");
}

void AMBHittable::HitObject(AMBProjectile& projectile) {
  if (hitEffect) {
    const sl::Transform& at = projectile.transform();
    if (sl::SceneObject* fx = instantiate(*hitEffect, at.position(), at.rotation()); fx && attachHitEffect)
      fx->transform().set_parent(&transform());
  }
  if (object().active_in_hierarchy()) start_routine(FlashObject(), "FlashObject");
}

sl::Routine AMBHittable::FlashObject() {
  if (!flashObject) co_return;
  // The renderer may disappear during the wait, so the reference is tested again before the colour
  // is put back.
  sl::Ref<sl::MeshRenderer> renderer = flashObject;
  // A second hit inside the flash would otherwise take the flash colour for the default and
  // leave the object lit for good.
  if (!flashing_) defaultColor = renderer->material().get_color(k_emission, defaultColor);
  flashing_ = true;
  renderer->material().set_color(k_emission, hitFlashColor);
  // Waits for the length of the current frame, which keeps the flash to about one frame.
  co_await sl::wait(time().delta_time);
  if (renderer) renderer->material().set_color(k_emission, defaultColor);
  flashing_ = false;
}

void AMBHittable::SetHitter(AMBPlayer* player) { hitByPlayer = player; }

}  // namespace Ambush
