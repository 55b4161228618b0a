#pragma once
// Counts and reports failures of levels 1 to 5 (on the failure panel, at its first frame).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class Level_Fail_Analytics : public sl::Behaviour {
  SL_COMPONENT(Level_Fail_Analytics, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<Level_Fail_Analytics>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::SceneObject> server_script;  // later: Get_Data_From_Server on "ads_obj"

  void start() override;
};
