/*
 * Drives a navigation agent round a list of points and fills a grid with clones of a template. The
 * walker's routine sets a destination, polls the agent each frame until it is close enough, rests,
 * then moves to the next index. The prop field does its work once, in start().
 */
#include "demo/sandbox_walker.h"

#include "engine/core/content_reader.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "engine/nav/nav_mesh_agent.h"

namespace demo {

SL_REGISTER(sandbox_walker)
SL_REGISTER(sandbox_prop_field)

void sandbox_walker::reflect(sl::TypeBuilder<sandbox_walker>& t) {
  t.field("targets", &sandbox_walker::targets);
  t.field("rest_seconds", &sandbox_walker::rest_seconds);
  t.field("current", &sandbox_walker::current);
  t.field("arrivals", &sandbox_walker::arrivals);
  t.routine("walk", &sandbox_walker::walk);
}

void sandbox_walker::start() {
  if (targets.empty() || !get_component<sl::NavMeshAgent>()) {
    sl::log::info("sandbox_walker: nothing to walk");
    return;
  }
  start_routine("walk");
}

sl::Routine sandbox_walker::walk() {
  for (;;) {
    sl::NavMeshAgent* agent = get_component<sl::NavMeshAgent>();
    if (!agent) co_return;
    // The modulo keeps a `current` set through its field within the list: 5 with three targets
    // picks index 2.
    agent->set_destination(targets[size_t(current) % targets.size()]);
    co_await sl::next_frame();
    while (agent->path_pending() || agent->remaining_distance() > agent->stopping_distance + 0.05f) co_await sl::next_frame();
    ++arrivals;
    current = (current + 1) % int(targets.size());
    co_await sl::wait(rest_seconds);
  }
}

void sandbox_prop_field::reflect(sl::TypeBuilder<sandbox_prop_field>& t) {
  t.field("prop", &sandbox_prop_field::prop);
  t.field("count", &sandbox_prop_field::count).range(0, sl::content_limit::k_max_prop_count);
  t.field("columns", &sandbox_prop_field::columns);
  t.field("spacing", &sandbox_prop_field::spacing);
  t.field("made", &sandbox_prop_field::made);
}

void sandbox_prop_field::start() {
  sl::SceneObject* p = prop.get();
  // The column count divides the index below, so zero must stop here.
  if (!p || columns < 1) return;
  sl::Vec3 origin = transform().position();
  for (int i = 0; i < count; ++i) {
    // Fills row by row: with 10 columns and spacing 2, prop 23 sits 6 along x and 4 along z.
    sl::Vec3 at = origin + sl::Vec3(float(i % columns) * spacing, 0, float(i / columns) * spacing);
    if (sl::SceneObject* o = world().instantiate(*p, at, sl::angle_axis(float((i * 37) % 90), sl::vec3::up), &object())) {
      o->transform().set_position(at);
      ++made;
    }
  }
}

}  // namespace demo
