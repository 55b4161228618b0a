/*
 * Turns its object toward one camera object shared by all instances. The lookup in start runs only
 * while that shared reference is empty, and start then aims at once through update.
 */
#include "mission/AMBLookAt.h"

#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"

SL_REGISTER_AS(Ambush::AMBLookAt, AMBLookAt)

namespace Ambush {

sl::Ref<sl::SceneObject> AMBLookAt::targetCamera;

void AMBLookAt::reflect(sl::TypeBuilder<AMBLookAt>& t) { t.static_field("targetCamera", &AMBLookAt::targetCamera); }

void AMBLookAt::start() {
  if (!targetCamera)
    if (sl::Camera* cam = sl::Camera::main(world())) targetCamera = &cam->object();
  update();
}

void AMBLookAt::update() {
  if (targetCamera) transform().look_at(targetCamera->transform());
}

}  // namespace Ambush
