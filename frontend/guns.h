#pragma once
// A rifle card: writes the rifle's ownership default and shows its lock overlay while it is not owned.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class guns : public sl::Behaviour {
  SL_COMPONENT(guns, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<guns>& t);
  bool wants_frame_hooks() const override { return false; }

  int this_weapon_no = 1;
  sl::Ref<sl::SceneObject> locked_obj;
  std::string weapon_string;

  void awake() override;
  void on_enable() override;
};
