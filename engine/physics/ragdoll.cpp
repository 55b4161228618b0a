/*
 * Switches a figure's limbs between following their transforms and falling, by flipping
 * is_kinematic. The limb list is rebuilt on each use. Enabling also puts the limbs in one
 * collision group and links them into a chain; set_active changes only the flags and wakes the
 * bodies.
 */
#include "engine/physics/ragdoll.h"

#include "engine/core/reflect_codecs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace sl {

void Ragdoll::reflect(TypeBuilder<Ragdoll>& t) {
  t.field("parts", &Ragdoll::parts);
  t.field("active", &Ragdoll::active);
  t.message("ragdoll_on", &Ragdoll::ragdoll_on);
  t.message("ragdoll_off", &Ragdoll::ragdoll_off);
}

std::vector<Rigidbody*> Ragdoll::bodies() const {
  std::vector<Rigidbody*> out;
  if (!parts.empty()) {
    for (const Ref<Rigidbody>& r : parts)
      if (Rigidbody* b = r.get()) out.push_back(b);
    return out;
  }
  // A body on this object itself is skipped here, but kept when listed in parts.
  for (Rigidbody* b : object().get_components_in_children<Rigidbody>(true))
    if (&b->object() != &object()) out.push_back(b);
  return out;
}

void Ragdoll::on_enable() {
  Physics* physics = world().service<Physics>();
  std::vector<Rigidbody*> list = bodies();
  for (Rigidbody* b : list) {
    b->is_kinematic = !active;
    if (!physics) continue;
    // Limbs overlap at the joints; they must not push each other apart.
    physics->set_collision_group(*b, object().serial());
    // Climbs past ancestors without a listed body: if hand sits under a bodiless wrist under arm,
    // hand links to arm. Reaching this object first leaves the limb unlinked.
    for (Transform* t = b->transform().parent(); t && &t->object() != &object(); t = t->parent()) {
      auto* up = t->object().get_component<Rigidbody>();
      if (up && std::find(list.begin(), list.end(), up) != list.end()) {
        physics->link_bodies(*b, *up);
        break;
      }
    }
  }
}

void Ragdoll::set_active(bool value) {
  active = value;
  for (Rigidbody* b : bodies()) {
    b->is_kinematic = !value;
    if (value) b->wake_up();
  }
}

SL_REGISTER(Ragdoll)

}  // namespace sl
