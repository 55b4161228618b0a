/*
 * Brings the fire and zoom commands to the weapon holder on the same object, whether they come as
 * messages or from the keyboard. The keys are polled each frame and then go through the same two
 * methods as the messages. Only the keys ask whether the mission is being played; a message is
 * acted on at once.
 */
#include "weapons/FPSInputController.h"

#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"
#include "weapons/GunHanddle.h"
#include "weapons/names.h"

SL_REGISTER(FPSInputController)

void FPSInputController::reflect(sl::TypeBuilder<FPSInputController>& t) {
  t.field("gunHanddle", &FPSInputController::gunHanddle);
  t.message("shoot_pressed", &FPSInputController::shoot_pressed);
  t.message("zoom_pressed", &FPSInputController::zoom_pressed);
}

// The holder has to sit on this same object; without one, fire does nothing and zoom reaches the
// camera alone.
void FPSInputController::awake() { gunHanddle = get_component<GunHanddle>(); }

bool FPSInputController::playing() const {
  sl::SceneObject* hud = find_with_tag(tags::ingamegui);
  InGameGUI* gui = hud ? hud->get_component<InGameGUI>() : nullptr;
  // A scene without a HUD counts as playing, so the keys work there.
  return !gui || gui->is_playing();
}

void FPSInputController::update() {
  // The keys reach past the start and pause panels that cover the buttons: only in play.
  const bool fire = input().get_key("F"), zoom = input().get_key_down("Z");
  if (!fire && !zoom) return;
  if (!playing()) return;
  // A held key calls this every frame; Gun::Shoot turns away the calls that come before the rifle
  // is ready. Zoom reacts to the key going down only, or holding it would toggle the scope every
  // frame.
  if (fire) shoot_pressed();
  if (zoom) zoom_pressed();
}

void FPSInputController::shoot_pressed() {
  if (GunHanddle* holder = gunHanddle.get()) holder->Shoot();
}

void FPSInputController::zoom_pressed() {
  if (GunHanddle* holder = gunHanddle.get()) holder->Zoom();
  if (sl::Camera* cam = sl::Camera::main(world())) world().send_message(cam->object(), msg::zoom_pressed);
}
