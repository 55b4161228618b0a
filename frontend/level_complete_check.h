#pragma once
// Shows its object only once more levels than after_which_level_enable_it are open.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class level_complete_check : public sl::Behaviour {
  SL_COMPONENT(level_complete_check, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<level_complete_check>& t);
  bool wants_frame_hooks() const override { return false; }

  int after_which_level_enable_it = 5;

  void on_enable() override { check(); }
  void start() override { check(); }

 private:
  void check();
};
