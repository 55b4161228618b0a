#pragma once
// Shared by the UI tests: pointer input through the input model and lookups in fixture scenes.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "support/test_world.h"

namespace sl::test {

// Queues one finger event for the next frame and runs that frame.
inline void touch(TestWorld& w, InputEvent::Kind kind, Vec2 point, int finger = 0) {
  w->input().queue(InputEvent{kind, w->time().unscaled_time, finger, point});
  w.step();
}
inline void down(TestWorld& w, Vec2 p, int finger = 0) { touch(w, InputEvent::Kind::touch_down, p, finger); }
inline void drag_to(TestWorld& w, Vec2 p, int finger = 0) { touch(w, InputEvent::Kind::touch_move, p, finger); }
inline void up(TestWorld& w, Vec2 p, int finger = 0) { touch(w, InputEvent::Kind::touch_up, p, finger); }
inline void tap(TestWorld& w, Vec2 p) {
  down(w, p);
  up(w, p);
}

template <class T>
T* get(TestWorld& w, const std::string& path) {
  SceneObject* o = w->find_path(path);
  EXPECT_NE(o, nullptr) << path;
  T* c = o ? o->get_component<T>() : nullptr;
  EXPECT_NE(c, nullptr) << path << " has no " << T::static_type().name;
  return c;
}

inline EventSystem& events(TestWorld& w) {
  EventSystem* es = w->service<EventSystem>();
  EXPECT_NE(es, nullptr);
  return *es;
}

inline std::string path_or_none(TestWorld& w, SceneObject* o) { return o ? w->path_of(*o) : "none"; }

}  // namespace sl::test
