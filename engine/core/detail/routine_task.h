#pragma once
// The scheduler's record of one running routine (engine internal).
#include <coroutine>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace sl {

struct RoutineTask {
  World* world = nullptr;
  Handle owner;                        // the Behaviour that started it
  uint32_t name_id = 0;                // interned name, 0 for unnamed
  uint64_t id = 0;
  Routine::handle_type root;
  std::coroutine_handle<> current;     // the innermost routine to resume
  WaitKind kind = WaitKind::none;
  double wake_at = 0;                  // scaled or unscaled seconds, by kind
  int64_t wait_frame = 0;              // frame the wait began in; resumes in a later frame only
  bool done = false;
  bool stopped = false;
  bool running = false;
};

}  // namespace sl
