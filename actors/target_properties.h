#pragma once
// What a firing position offers a soldier (on each firing position marker): low cover it crouches
// behind, a tall pillar it steps out from, or, with neither, open ground.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class target_properties : public sl::Component {
  SL_COMPONENT(target_properties, sl::Component)

 public:
  static void reflect(sl::TypeBuilder<target_properties>& t);
  bool wants_frame_hooks() const override { return false; }

  bool is_blocker = false;
  bool is_pillar = false;
  sl::Ref<sl::SceneObject> pillar_new_destination;  // where the soldier steps to when firing

  sl::SceneObject* get_pillar_new_destination() const { return pillar_new_destination.get(); }
};
