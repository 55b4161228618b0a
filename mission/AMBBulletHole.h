#pragma once
// A bullet hole left on scenery: on its first frame it rolls about its forward axis and takes a
// random size; after `scaleOutDelay` seconds it shrinks away. A shrunk hole is switched off, so it
// costs nothing to draw (it is not destroyed; the level's unload takes it).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBBulletHole : public sl::Behaviour {
  SL_COMPONENT(AMBBulletHole, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBBulletHole>& t);

  sl::Ref<sl::SceneObject> thisTransform;  // the object that rolls and shrinks; null: this one
  sl::Vec2 rotationRange{0, 360};         // degrees of the random roll
  sl::Vec2 scaleRange{0.9f, 1.1f};        // the random scale factor
  float scaleOutDelay = 8;                // seconds before shrinking starts
  float scaleOutSpeed = 5;                // share of the scale lost a second (blended)

  void start() override;
  void update() override;

  // Below this share of its first size a hole is invisible and is switched off.
  static constexpr float k_gone = 0.01f;

 private:
  sl::Transform& target();
  float waited_ = 0;
  float first_x_ = 0;
};

}  // namespace Ambush
