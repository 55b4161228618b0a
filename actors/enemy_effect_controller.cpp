/*
 * Stages one slow-motion close-up for an attacking bird, from the call that asks for it to the
 * release of the clock. start_the_effect claims it by storing the bird's root, sets the scene and
 * starts the close_up routine, which waits for the fade and then sends the kill messages. holding_
 * is true while the clock request is out, so whichever of the routine, end_close_up, give_up or
 * on_destroy comes first releases it and the others skip it.
 */
#include "actors/enemy_effect_controller.h"

#include "actors/bird_movement_1.h"
#include "actors/fade_in_image.h"
#include "actors/names.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "mission/names.h"
#include "weapons/MouseLook.h"
#include "weapons/names.h"

SL_REGISTER(enemy_effect_controller)

void enemy_effect_controller::reflect(sl::TypeBuilder<enemy_effect_controller>& t) {
  t.field("fade_in_object", &enemy_effect_controller::fade_in_object);
  t.field("player_obj", &enemy_effect_controller::player_obj);
  t.field("touch_script", &enemy_effect_controller::touch_script);
  t.field("fade_inout_script", &enemy_effect_controller::fade_inout_script);
  t.field("enemy_anim", &enemy_effect_controller::enemy_anim);
  t.message("start_the_effect", &enemy_effect_controller::start_the_effect);
  t.routine("close_up", &enemy_effect_controller::close_up);
}

void enemy_effect_controller::start() {
  if (!player_obj) player_obj = find_with_tag(tags::Player);
  if (player_obj && !touch_script) touch_script = player_obj->get_component_in_children<MouseLook>(true);
  if (fade_in_object && !fade_inout_script) fade_inout_script = fade_in_object->get_component<fade_in_image>();
}

void enemy_effect_controller::start_the_effect(sl::Component* bird) {
  if (!bird) {
    sl::log::warning("enemy_effect_controller: start_the_effect without a bird; no close-up");
    return;
  }
  sl::SceneObject& root = bird->object().transform().root().object();
  if (bird_.get() == &root) return;  // the dive's second call: this close-up runs already
  if (holding_ && bird_) return;      // another bird's close-up runs: this one waits its turn
  if (kill_done_) return;             // the player is killed already: no second close-up
  bird_ = &root;
  enemy_anim = bird;
  if (fade_in_object) fade_in_object->set_active(true);
  if (player_obj) player_obj->transform().look_at(bird->object().transform().position());
  if (touch_script) touch_script->set_enabled(false);
  world().clock().request(k_clock, k_scale);
  holding_ = true;
  // If the last bird vanished during its close-up, its routine may still be waiting for the next
  // frame. Left running beside the new one, it would see the new bird_ and send the kill messages
  // a second time.
  stop_routine("close_up");
  start_routine("close_up");
}

sl::Routine enemy_effect_controller::close_up() {
  for (;;) {
    co_await sl::next_frame();
    // Tested before the fade on each frame, so a bird lost during the fade gets no kill message
    // and the player is not left without the look control.
    if (!bird_) {
      give_up();
      co_return;
    }
    if (!fade_inout_script || fade_inout_script->incrementStep >= 1) break;
  }
  world().send_message(*bird_, msg::start_killing_player);
  if (player_obj) world().send_message(*player_obj, msg::hide_gun);
  // The bird ends the slow motion with its kill; gone before that, it ends here.
  while (holding_ && bird_) co_await sl::next_frame();
  // Still true only when the bird went first; otherwise end_close_up has already released the
  // clock.
  if (holding_) world().clock().release(k_clock);
  holding_ = false;
}

bool enemy_effect_controller::runs_for(const sl::SceneObject& bird_root) const { return holding_ && bird_.get() == &bird_root; }

void enemy_effect_controller::end_close_up(const sl::SceneObject& bird_root) {
  if (!runs_for(bird_root)) return;
  const bird_movement_1* b = bird_root.get_component_in_children<bird_movement_1>(true);
  // Stays false when the bird leaves without a kill, so a later bird may still start a close-up.
  kill_done_ = b && b->player_killed;
  holding_ = false;
  world().clock().release(k_clock);
}

// The bird went before its kill: time runs again and the player has the look back.
void enemy_effect_controller::give_up() {
  if (holding_) world().clock().release(k_clock);
  holding_ = false;
  if (touch_script) touch_script->set_enabled(true);
  if (fade_in_object) fade_in_object->set_active(false);
}

void enemy_effect_controller::on_destroy() {
  if (holding_) world().clock().release(k_clock);
  holding_ = false;
}
