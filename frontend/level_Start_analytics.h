#pragma once
// Reports a level's first start, while levels are started in order ("level_start_count").
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class level_Start_analytics : public sl::Behaviour {
  SL_COMPONENT(level_Start_analytics, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<level_Start_analytics>& t);
  bool wants_frame_hooks() const override { return false; }

  // Later: the catalogue component Get_Data_From_Server on the object tagged "ads_obj".
  sl::Ref<sl::SceneObject> server_script;

  void start() override;
};
