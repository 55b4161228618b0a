#pragma once
// A list of position markers found by its object's tag: vehicle entry points ("humvee_spawn_pos",
// "heli_spawn_pos") and destinations ("humvee_end_pos", "heli_dest_pos"); entry i pairs with
// destination i.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class class_of_trans : public sl::Component {
  SL_COMPONENT(class_of_trans, sl::Component)

 public:
  static void reflect(sl::TypeBuilder<class_of_trans>& t);
  bool wants_frame_hooks() const override { return false; }

  std::vector<sl::Ref<sl::SceneObject>> trasn;

  // The list on the object tagged `tag`, or null when no such object (or list) exists.
  static class_of_trans* find(sl::World& world, std::string_view tag);
};
