/*
 * Turns a hit, whether it comes as a message or through answer_hit, into one explosion. The
 * visible effects and the sound go out at once, while the damage waits for a routine on the barrel
 * itself. The barrel is therefore hidden first and destroyed only when that routine ends.
 */
#include "actors/on_barrel_explode.h"

#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "frontend/names.h"

SL_REGISTER(on_barrel_explode)

namespace {
constexpr float k_wound = 50;  // hit points for a soldier between the two distances
}

void on_barrel_explode::reflect(sl::TypeBuilder<on_barrel_explode>& t) {
  t.field("destroy_prefab", &on_barrel_explode::destroy_prefab);
  t.field("fire_particles", &on_barrel_explode::fire_particles);
  t.field("min_explode_distance", &on_barrel_explode::min_explode_distance);
  t.field("max_explode_distance", &on_barrel_explode::max_explode_distance);
  t.message("explode_barrel", &on_barrel_explode::explode_barrel);
  t.routine("check_and_strike", &on_barrel_explode::check_and_strike);
}

void on_barrel_explode::explode_barrel() {
  // A second round (or the rifle's message after the controller's call) finds it gone off.
  if (exploded_) return;
  // Set before anything else, so a second hit during the remaining frame spawns no second wreck or
  // strike.
  exploded_ = true;
  const sl::Vec3 at = transform().position();
  if (destroy_prefab) instantiate(*destroy_prefab, at, transform().rotation());
  if (fire_particles) instantiate(*fire_particles, at, sl::quat_identity());
  start_routine("check_and_strike");
  if (sl::SceneObject* cues = find_with_tag(tags::interactive_sound)) world().send_message(*cues, msg::barrel_shot_sound);
  hide_and_disarm();
}

void on_barrel_explode::hide_and_disarm() {
  for (sl::Collider* c : object().get_components_in_children<sl::Collider>(true)) c->set_enabled(false);
  for (sl::MeshRenderer* r : object().get_components_in_children<sl::MeshRenderer>(true)) r->set_enabled(false);
}

sl::Routine on_barrel_explode::check_and_strike() {
  co_await sl::next_frame();
  const sl::Vec3 at = transform().position();
  // The search is by tag at the time of the strike, so a soldier retagged as dead by then is not
  // struck.
  for (sl::SceneObject* soldier : find_all_with_tag(tags::enemy_soldier)) {
    const float d = sl::distance(soldier->transform().position(), at);
    // Both limits are exclusive. With 15 and 25, a soldier at 10 dies, one at 15 or 20 takes 50
    // points, and one at 25 takes nothing.
    if (d < min_explode_distance)
      world().send_message(*soldier, msg::die_with_barrel_explosion);
    else if (d < max_explode_distance)
      world().send_message(*soldier, msg::damage_is, k_wound);
  }
  destroy(object());
}

bool on_barrel_explode::answer_hit(Ambush::HitEvent&) {
  // The hit is reported as answered even when the barrel had already gone off.
  explode_barrel();
  return true;
}
