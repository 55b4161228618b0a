#pragma once
// A panel's slide-in: starts `quickSlideDistance` away from its rest position each time it is
// enabled and slides back. Frame-stepped while time is frozen (0.025 a frame).
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class curveMove : public sl::Behaviour {
  SL_COMPONENT(curveMove, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<curveMove>& t);

  float speed = 1;
  bool QuickSlideOnEnable = true;
  sl::Vec3 quickSlideDistance{-200, 0, 0};
  bool first_time = true;
  std::vector<sl::Ref<sl::SceneObject>> next_obj;
  bool once = false;
  sl::Vec3 targetToReach{0};
  float incrementStep = 1;

  void awake() override;
  void start() override;
  void on_enable() override;
  void update() override;

 private:
  void restart();
  void place(const sl::Vec3& p);
  sl::Vec3 where() const;
  sl::Vec3 from_{0};
};
