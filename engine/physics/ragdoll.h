#pragma once
// A figure's limbs: child rigidbodies held kinematic (animated) until the ragdoll is switched on,
// then dynamic so the figure falls.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace sl {

class Rigidbody;

class Ragdoll : public Component {
  SL_COMPONENT(Ragdoll, Component)

 public:
  static void reflect(TypeBuilder<Ragdoll>& t);

  std::vector<Ref<Rigidbody>> parts;  // empty: every Rigidbody below this object
  bool active = false;                // true: the parts are dynamic

  // Makes the parts dynamic (true) and wakes them, or kinematic again (false). Message "ragdoll_on".
  void set_active(bool value);
  void ragdoll_on() { set_active(true); }
  void ragdoll_off() { set_active(false); }
  // The parts in use: the listed ones, or every child Rigidbody when none are listed.
  std::vector<Rigidbody*> bodies() const;

  void on_enable() override;
  bool wants_frame_hooks() const override { return false; }
};

}  // namespace sl
