// Named messages: receivers, argument conversion and the error paths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/events.h"
#include "tests/engine/core/probe.h"

namespace sl::test {
namespace {

// Each row gets its own world and one Recorder, so heard holds only what that row delivered. The
// result of send_message says that a handler exists, not that it ran: rows whose argument is
// dropped still return true, and the drop shows as an empty heard together with a log line naming
// the handler.
TEST(Messages, ArgumentsConvertOrAreDropped) {
  struct Case {
    const char* message;
    Variant arg;
    std::vector<std::string> heard;  // empty: dropped
    bool logged;                     // an error names the handler
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"take_float", 3, {"float:3"}, false},  // an int arrives as a float
      {"take_float", 2.5f, {"float:2.5"}, false},
      {"take_float", true, {"float:1"}, false},
      {"take_int", 2.9f, {"int:2"}, false},  // truncated toward zero
      {"take_int", -2.9f, {"int:-2"}, false},
      {"take_int", 7, {"int:7"}, false},
      {"take_float", nan, {}, true},  // non-finite numbers never reach a handler
      {"take_float", inf, {}, true},
      {"take_int", -inf, {}, true},
      {"take_int", 1e20f, {}, true},
      {"take_int", "12", {}, true},  // strings are not parsed
      {"take_float", Variant(), {}, true},
      {"ping", 7, {"ping"}, false},  // a no-argument handler takes anything
      {"ping", "text", {"ping"}, false},
      {"ping", nan, {"ping"}, false},
      {"note", Vec3(1, 2, 3), {"note:vector"}, false},
      {"note", Variant(), {"note:none"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << "(" << c.arg.type_name() << ")");
    TestWorld w;
    SceneObject& o = w->create_object("O");
    auto* r = o.add_component<Recorder>();
    // The captured log may already hold lines from earlier rows, so the search below starts at
    // this count instead of at zero.
    size_t lines = log::captured().size();
    EXPECT_TRUE(w->send_message(o, c.message, c.arg));  // a handler was found either way
    EXPECT_EQ(r->heard, c.heard);
    bool logged = false;
    for (size_t i = lines; i < log::captured().size(); ++i)
      logged |= log::captured()[i].find(std::string("Recorder.") + c.message) != std::string::npos;
    // Compared in both directions: a dropped argument must name its handler in the log, and a
    // converted one must leave no such line.
    EXPECT_EQ(logged, c.logged);
  }
}

// Each row sends twice and both sends must miss, so the expected difference is twice the row's
// count. A required row logs one error from send_message and one from send_message_upwards, 2 in
// total; an optional row logs 0.
TEST(Messages, RequiredReceiverLogsAMiss) {
  struct Case {
    Receiver receiver;
    bool inactive;
    int errors;
  };
  const Case cases[] = {
      {Receiver::optional, false, 0}, {Receiver::required, false, 1}, {Receiver::required, true, 1}, {Receiver::optional, true, 0}};
  for (const auto& c : cases) {
    TestWorld w;
    SceneObject& o = w->create_object("Lonely");
    o.add_component<Recorder>();
    if (c.inactive) o.set_active(false);
    int before = log::error_count();
    // The inactive rows send "ping", which Recorder does handle, so their miss can only come from
    // the object being inactive and not from an unknown name.
    EXPECT_FALSE(w->send_message(o, c.inactive ? "ping" : "no_such_message", {}, c.receiver));
    EXPECT_FALSE(w->send_message_upwards(o, "no_such_message", {}, c.receiver));
    EXPECT_EQ(log::error_count() - before, 2 * c.errors);
    if (c.errors) {
      EXPECT_NE(log::captured().back().find("Lonely"), std::string::npos);
    }
  }
}

// The sends build on one chain, Root over Mid over Leaf, and the later checks depend on what the
// earlier sends left in each heard list, so their order matters.
TEST(Messages, ReachEveryComponentDisabledOnesTooButNotInactiveObjects) {
  TestWorld w;
  SceneObject& root = w->create_object("Root");
  SceneObject& mid = w->create_object("Mid", &root);
  SceneObject& leaf = w->create_object("Leaf", &mid);
  auto* r_root = root.add_component<Recorder>();
  auto* r_mid = mid.add_component<Recorder>();
  auto* r_leaf = leaf.add_component<Recorder>();
  auto* r_leaf2 = leaf.add_component<Recorder>();
  r_leaf2->set_enabled(false);

  EXPECT_TRUE(w->send_message(leaf, "ping"));
  EXPECT_EQ(r_leaf->heard.size(), 1u);
  EXPECT_EQ(r_leaf2->heard.size(), 1u);  // disabled still hears
  EXPECT_TRUE(r_mid->heard.empty());

  EXPECT_TRUE(w->send_message_upwards(leaf, "take_int", 4));
  // Upwards delivery does not stop at the first object that handles the message: both recorders on
  // Leaf hear it, then Mid, then Root.
  for (Recorder* r : {r_root, r_mid, r_leaf, r_leaf2}) EXPECT_EQ(r->heard.back(), "int:4");

  mid.set_active(false);  // Mid and Leaf are inactive now; upwards still reaches Root
  // Emptied so that the next send alone decides both lists: one ping for Root, nothing for the
  // inactive Leaf.
  r_root->heard.clear();
  r_leaf->heard.clear();
  EXPECT_TRUE(w->send_message_upwards(leaf, "ping"));
  EXPECT_EQ(r_root->heard, std::vector<std::string>{"ping"});
  EXPECT_TRUE(r_leaf->heard.empty());
  EXPECT_FALSE(w->send_message(leaf, "ping"));
  EXPECT_TRUE(w->broadcast_message(root, "ping"));
  // Two pings: one from the upwards send and one from the broadcast.
  EXPECT_EQ(r_root->heard.size(), 2u);
  EXPECT_TRUE(r_leaf->heard.empty());
}

// A direct call addresses one component, and its result is stricter than that of send_message: it
// is false for a rejected argument as well as for an unknown message.
TEST(Messages, DirectCallsAndTheRecord) {
  TestWorld w;
  SceneObject& o = w->create_object("O");
  auto* r = o.add_component<Recorder>();
  EXPECT_TRUE(w->call(*r, "take_int", 5));
  EXPECT_FALSE(w->call(*r, "no_such_message"));
  // Read after the unknown message, so the difference below counts only the rejected string.
  int before = log::error_count();
  EXPECT_FALSE(w->call(*r, "take_int", "five"));
  EXPECT_EQ(log::error_count(), before + 1);
  EXPECT_EQ(r->heard, std::vector<std::string>{"int:5"});

  // Sent messages are kept for the dump, with where they went.
  w.step();
  w->send_message(o, "take_float", 1.5f);
  ASSERT_FALSE(w->messages().empty());
  const MessageRecord& m = w->messages().back();
  EXPECT_EQ(m.name, "take_float");
  EXPECT_EQ(m.to, "O");
  // The world was stepped once before this send, hence frame 1.
  EXPECT_EQ(m.frame, 1);
  // 1.5 has an exact binary form, so the float and the JSON number compare equal without a
  // tolerance.
  EXPECT_EQ(m.arg(), Json(1.5));
}

TEST(Messages, EventListsSkipTargetsThatAreGone) {
  TestWorld w;
  SceneObject& a = w->create_object("A");
  SceneObject& b = w->create_object("B");
  auto* ra = a.add_component<Recorder>();
  b.add_component<Recorder>();
  EventList list;
  // The entries for B stand on both sides of the one for A, so a list that stopped at its first
  // missing target would never reach take_int.
  list.calls = {{&b, "ping", {}, ""}, {&a, "take_int", 3, ""}, {&b, "SetActive", false, ""}};
  w->destroy(b);
  // Destruction takes effect at the end of the frame, so B is gone only after this step.
  w.step();
  int errors = log::error_count();
  list.invoke();
  EXPECT_EQ(ra->heard, std::vector<std::string>{"int:3"});
  EXPECT_EQ(log::error_count(), errors);

  // A live target without the handler is an error: event lists name a receiver on purpose.
  list.calls = {{&a, "no_such_message", {}, ""}};
  list.invoke();
  EXPECT_EQ(log::error_count(), errors + 1);
}

}  // namespace
}  // namespace sl::test
