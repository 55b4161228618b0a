#include "actors/Civilian.h"

#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"
#include "mission/AMBGameController.h"
#include "mission/HideMesh.h"

SL_REGISTER(Civilian)

namespace {
constexpr float k_near = 1;           // units: at the target
constexpr float k_voice_scale = 2;    // volume scale of its voice and death cry
constexpr float k_body_stays = 3;     // seconds a shot civilian lies before it goes
constexpr float k_stands = 2;         // seconds a standing civilian stands
constexpr float k_turns_away = 1;     // seconds from "still" off to leaving the list
constexpr float k_then_gone = 1;      // seconds from leaving the list to being destroyed
}  // namespace

void Civilian::reflect(sl::TypeBuilder<Civilian>& t) {
  t.field("sound", &Civilian::sound);
  t.field("death_sound", &Civilian::death_sound);
  t.field("objToFocusOn", &Civilian::objToFocusOn);
  t.field("objToTarget", &Civilian::objToTarget);
  t.field("speed", &Civilian::speed);
  t.field("my_swpan_point", &Civilian::my_swpan_point);
  t.field("target", &Civilian::target);
  t.field("can_move", &Civilian::can_move);
  t.field("can_stay_still", &Civilian::can_stay_still);
  t.field("is_backing", &Civilian::is_backing);
  t.message("SetTarget", static_cast<void (Civilian::*)(sl::SceneObject*)>(&Civilian::SetTarget));
  t.message("start_moving", &Civilian::start_moving);
  t.message("die", &Civilian::die);
  t.routine("go_back_to_crawling", &Civilian::go_back_to_crawling);
}

void Civilian::start() {
  my_swpan_point = transform().position();
  animator_ = object().get_component_in_children<sl::Animator>(true);
  audio_ = object().get_component_in_children<sl::AudioSource>(true);
  if (auto* ragdoll = object().get_component<sl::Ragdoll>()) ragdoll->set_active(false);
  for (sl::Rigidbody* body : object().get_components_in_children<sl::Rigidbody>(true)) body->is_kinematic = true;
  // Unseen until the focus sends it; one sent on its first frame is already shown.
  if (!started_)
    if (auto* mesh = object().get_component<HideMesh>()) mesh->HideTheMesh();
}

Ambush::AMBGameController* Civilian::controller() {
  if (!controller_)
    if (sl::SceneObject* env = find_with_tag(tags::env)) controller_ = env->get_component<Ambush::AMBGameController>();
  return controller_.get();
}

void Civilian::SetTarget(sl::SceneObject* marker) {
  if (marker) target = marker->transform().position();
}

void Civilian::start_moving() {
  if (started_ || dead_) return;
  started_ = true;
  if (auto* mesh = object().get_component<HideMesh>()) mesh->ShowTheMesh();
  if (sl::distance(transform().position(), target) > k_near) {
    if (animator_) animator_->set_bool(anim_params::civilian_move, true);
    can_move = true;
  } else {
    if (animator_) animator_->set_bool(anim_params::civilian_still, true);
    can_stay_still = true;
  }
  const int pick = random().index(sound.size());
  if (audio_ && pick >= 0) audio_->play_one_shot(sound[size_t(pick)], k_voice_scale);
}

void Civilian::update() {
  if (can_move) walk();
  if (can_stay_still) {
    can_stay_still = false;
    start_routine("go_back_to_crawling");
  }
}

void Civilian::walk() {
  const float dt = time().delta_time;
  sl::Transform& tr = transform();
  const sl::Vec3 at = sl::move_towards(tr.position(), target, speed * dt);
  tr.set_position(at);
  // It turns upright, whatever the height of its marker.
  sl::Vec3 facing = target - at;
  facing.y = 0;
  if (glm::length(facing) > 1e-4f) tr.set_rotation(sl::quat_slerp(tr.rotation(), sl::look_rotation(facing), dt * speed));
  if (sl::distance(at, target) > k_near) return;
  if (is_backing) {
    can_move = false;
    destroy(object());
    return;
  }
  // Out of the line of fire: it no longer counts, and walks back where it came from.
  object().set_tag(sl::k_untagged);
  leave_waypoint();
  is_backing = true;
  target = my_swpan_point;
}

sl::Routine Civilian::go_back_to_crawling() {
  co_await sl::wait(k_stands);
  if (animator_) animator_->set_bool(anim_params::civilian_still, false);
  co_await sl::wait(k_turns_away);
  leave_waypoint();
  object().set_tag(sl::k_untagged);
  destroy(object(), k_then_gone);
}

void Civilian::leave_waypoint() {
  if (removed_) return;
  removed_ = true;
  if (Ambush::AMBGameController* gc = controller()) gc->RemoveElementFromArray(&object(), true);
}

void Civilian::die() {
  if (dead_) return;
  dead_ = true;
  // A standing civilian shot before it went: the body lies its full time.
  stop_routine("go_back_to_crawling");
  if (audio_) {
    audio_->stop();
    audio_->play_one_shot(death_sound, k_voice_scale);
  }
  leave_waypoint();
  if (sl::SceneObject* hud = find_with_tag(tags::ingamegui))
    if (auto* gui = hud->get_component<InGameGUI>()) gui->show_miss_life(objToTarget.get());
  can_move = false;
  can_stay_still = false;
  object().set_tag(sl::k_untagged);
  if (animator_) animator_->set_trigger(anim_params::civilian_die);
  destroy(object(), k_body_stays);
}

bool Civilian::answer_hit(Ambush::HitEvent&) {
  die();
  return true;
}
