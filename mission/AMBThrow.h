#pragma once
// Pushes its rigid body once, at its first frame or when asked (a thrown item, a flying piece).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBThrow : public sl::Behaviour {
  SL_COMPONENT(AMBThrow, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBThrow>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Vec3 throwPower{0, 10, 0};  // newtons over the next physics step
  bool throwAtStart = true;

  void start() override;
  void Throw();
};

}  // namespace Ambush
