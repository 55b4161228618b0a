#pragma once
// Keeps one music object playing across scene loads: a music object that arrives with a scene
// where one already plays removes itself when either of them is a plain one (`instanceTime` 0 or
// less), so the first music goes on without a restart.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBGlobalMusic : public sl::Behaviour {
  SL_COMPONENT(AMBGlobalMusic, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBGlobalMusic>& t);
  bool wants_frame_hooks() const override { return false; }

  std::string musicTag = "Music";
  float instanceTime = 0;

  void awake() override;
  void start() override;
};

}  // namespace Ambush
