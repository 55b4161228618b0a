/*
 * Checks that a message's argument is converted to the receiver's parameter type (2.9f arrives as
 * 2) and that two frames give one start, two updates.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace sl::test {

TEST(Smoke, MessagesConvertAndRoutinesRun) {
  TestWorld w;
  SceneObject& o = w->create_object("a");
  auto* r = o.add_component<Recorder>();
  w->send_message(o, "take_float", 3);
  w->send_message(o, "take_int", 2.9f);
  w->send_message(o, "ping", 7);
  EXPECT_EQ(r->heard, (std::vector<std::string>{"float:3", "int:2", "ping"}));
  w.step(2);
  EXPECT_EQ(r->starts, 1);
  EXPECT_EQ(r->updates, 2);
}

}  // namespace sl::test
