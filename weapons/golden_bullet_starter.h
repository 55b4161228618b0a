#pragma once
// Launches the golden bullet: the shot's sound when the template appears, then on its first frame
// the barrel and muzzle flash are left behind where the bullet was fired (the flash for 1 s, the
// barrel for 0.5 s) and the flight and its whistle start.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class golden_bullet_starter : public sl::Behaviour {
  SL_COMPONENT(golden_bullet_starter, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<golden_bullet_starter>& t);

  sl::Ref<sl::SceneObject> barrel_obj;
  sl::Ref<sl::SceneObject> muzzle;

  void on_enable() override;
  void start() override;
  bool wants_frame_hooks() const override { return false; }
};
