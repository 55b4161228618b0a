/*
 * Applies a force each frame and chains a timer and a routine that finally turn the body
 * kinematic.
 */
#include "actors/force_to_rigidbody.h"

#include "engine/core/reflect_codecs.h"
#include "engine/physics/rigidbody.h"

SL_REGISTER(force_to_rigidbody)

namespace {
constexpr float k_force = -7;
constexpr float k_until_routine = 2.5f;  // seconds from the first frame
constexpr float k_until_still = 1.5f;    // seconds more
}  // namespace

void force_to_rigidbody::reflect(sl::TypeBuilder<force_to_rigidbody>& t) {
  t.field("force", &force_to_rigidbody::force);
  t.message("begin_make_kinematics", &force_to_rigidbody::begin_make_kinematics);
  // invoke and start_routine look these two up by name, so the strings must match those used
  // below.
  t.routine("make_kinematics", &force_to_rigidbody::make_kinematics);
}

void force_to_rigidbody::start() {
  force = k_force;
  push();
  invoke("begin_make_kinematics", k_until_routine);
}

void force_to_rigidbody::update() { push(); }

void force_to_rigidbody::push() {
  // Two minus signs cancel: left times -7 is a push of 7 to the right. The axis is read anew each
  // call, so the push turns with the object.
  if (auto* body = object().get_component<sl::Rigidbody>()) body->add_force(-transform().right() * force);
}

void force_to_rigidbody::begin_make_kinematics() { start_routine("make_kinematics"); }

sl::Routine force_to_rigidbody::make_kinematics() {
  co_await sl::wait(k_until_still);
  if (auto* body = object().get_component<sl::Rigidbody>()) body->is_kinematic = true;
}
