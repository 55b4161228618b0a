#pragma once
// Reports the first clear of a level. It sits on the success panel, whose first frame comes after
// the win saved the next open level.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class level_complete_analytics : public sl::Behaviour {
  SL_COMPONENT(level_complete_analytics, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<level_complete_analytics>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::SceneObject> server_script;  // later: Get_Data_From_Server on "ads_obj"

  void start() override;
};
