#pragma once
// A framework object that shows being hit: a hit effect at the struck point and a one-frame flash
// of its renderer's emission colour. It remembers the last player who hit it, for the score bonus
// of a destructible. Base of AMBDestroyable and AMBEnemy (get_component<AMBHittable>() finds
// them too). The shot only shows the hit: health changes through AMBDestroyable::ChangeHealth.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh_renderer.h"

namespace Ambush {

class AMBPlayer;
class AMBProjectile;

class AMBHittable : public sl::Behaviour {
  SL_COMPONENT(AMBHittable, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBHittable>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::SceneObject> hitEffect;  // template, optional
  bool attachHitEffect = true;         // the clone is parented to the hit object
  sl::Color hitFlashColor{0.5f, 0.5f, 0.5f, 0.5f};
  sl::Color defaultColor{0, 0, 0, 0};  // the emission colour before the flash
  sl::Ref<sl::MeshRenderer> flashObject;
  sl::Ref<AMBPlayer> hitByPlayer;  // the last player that hit it

  // The named message "HitObject": a ray hit (the player's shot, a projectile's line test).
  void HitObject(const sl::RaycastHit& hit);
  // An enemy projectile that reached the player hiding behind this object.
  void HitObject(AMBProjectile& projectile);
  sl::Routine FlashObject();
  void SetHitter(AMBPlayer* player);

 private:
  bool flashing_ = false;  // a flash under way keeps the colour it found, not its own
};

}  // namespace Ambush
