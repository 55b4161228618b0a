#pragma once
// Counts ad views by kind ("home": the app's own interstitial, "reward": a rewarded video) and
// reports each with its running count.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "frontend/names.h"

class Ads_Count_Analytics : public sl::Behaviour {
  SL_COMPONENT(Ads_Count_Analytics, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<Ads_Count_Analytics>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::SceneObject> server_script;  // later: Get_Data_From_Server on "ads_obj"

  void start() override { server_script = find_with_tag(tags::ads_obj); }
  void Push_Ad_Data(const std::string& Ad_is);
};
