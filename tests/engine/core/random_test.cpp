// The seeded generator and whole-run determinism.
#include <gtest/gtest.h>

#include "engine/core/dump.h"
#include "engine/core/reflect_codecs.h"
#include "tests/engine/core/probe.h"

namespace sl::test {
namespace {

// Drifts by random steps each frame and tells its target where it is.
class Wanderer : public Behaviour {
  SL_COMPONENT(Wanderer, Behaviour)

 public:
  static void reflect(TypeBuilder<Wanderer>& t) {
    t.field("target", &Wanderer::target);
    t.field("picks", &Wanderer::picks);
  }
  Ref<SceneObject> target;
  std::vector<int> picks;
  void update() override {
    // The braces fix the order of the draws: x is drawn before z. Plain function arguments may be
    // evaluated in either order, which could give different runs from the same seed.
    transform().translate({random().range(-1.0f, 1.0f), 0, random().range(-1.0f, 1.0f)});
    // Integer arguments select the integer range, so the picks are 0 to 9.
    picks.push_back(random().range(0, 10));
    if (target) world().send_message(*target, "take_int", picks.back());
  }
  void fixed_update() override { transform().rotate({0, random().range(0.0f, 5.0f), 0}); }
};

}  // namespace

SL_REGISTER(Wanderer)

namespace {

TEST(RandomNumbers, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    uint64_t x = a.next_u64();
    ASSERT_EQ(x, b.next_u64()) << i;
    // Gathered over the whole loop, because two seeds may agree on a single value without being
    // the same sequence.
    differs |= x != c.next_u64();
  }
  EXPECT_TRUE(differs);
  a.set_seed(42);
  Random fresh(42);
  EXPECT_EQ(a.next_u64(), fresh.next_u64());
  // seed() still gives the value that was set, although a number has been drawn since.
  EXPECT_EQ(a.seed(), 42u);
}

TEST(RandomNumbers, IntegerRangeExcludesTheUpperBound) {
  struct Case {
    int lo, hi;
  };
  // The last row spans 4294967295 values, more than an int can hold, so a width computed as hi -
  // lo in int would overflow.
  const Case cases[] = {{0, 1}, {0, 2}, {-3, 3}, {5, 6}, {-2147483647 - 1, 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << ")");
    Random r(7);
    int lowest = c.hi, highest = c.lo;
    for (int i = 0; i < 20000; ++i) {
      int v = r.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // With at most 6 possible values, 20000 draws are expected to hit both ends: -3 and 2 for the
    // range from -3 to 3. The full int range is left out, as its exact ends are unlikely to come
    // up.
    if (int64_t(c.hi) - c.lo <= 6) {
      EXPECT_EQ(lowest, c.lo);
      EXPECT_EQ(highest, c.hi - 1);
    }
  }
  Random r(1);
  EXPECT_EQ(r.range(4, 4), 4);  // an empty range gives its lower bound
  EXPECT_EQ(r.range(4, 1), 4);
}

TEST(RandomNumbers, RealRangeIncludesBothEnds) {
  Random r(9);
  // Both start outside the 0 to 1 of value(), so the first draw replaces them.
  float lowest = 2, highest = -1;
  for (int i = 0; i < 100000; ++i) {
    float v = r.range(-1.0f, 2.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 2.0f);
    float u = r.value();
    lowest = std::min(lowest, u);
    highest = std::max(highest, u);
  }
  EXPECT_LT(lowest, 1e-3f);
  EXPECT_GT(highest, 1 - 1e-3f);
  EXPECT_FLOAT_EQ(r.range(3.0f, 3.0f), 3.0f);
}

TEST(RandomNumbers, IndexOfAnEmptyListIsMinusOne) {
  Random r(3);
  EXPECT_EQ(r.index(0), -1);
  EXPECT_EQ(r.index(1), 0);
  for (int i = 0; i < 1000; ++i) {
    int v = r.index(3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
  }
}

// Fixes everything but the seed: the scene, the order of the wanderers, the frame lengths, a
// change of time scale and a destruction midway. Two calls with equal seeds must therefore agree
// in the whole dump.
Json run(uint64_t seed) {
  TestWorld w(SCOPELINE_TEST_FIXTURES, seed);
  w.load("core_order");
  for (const char* path : {"A", "B", "C/Deep"}) {
    auto* wand = w->find_path(path)->add_component<Wanderer>();
    wand->target = w->find_path("A/A2");
  }
  w.step(45);
  w->time().time_scale = 0.5f;
  w.step(30, 1.0f / 30);
  w->destroy(*w->find("B"));
  w.step(10);
  return make_dump(*w);
}

TEST(Determinism, SameSeedSameStepsSameDump) {
  Json a = run(11);
  Json b = run(11);
  EXPECT_EQ(a.dump(1), b.dump(1));
  EXPECT_FALSE(a["messages"].empty());
  Json c = run(12);
  // Guards the equality above: it would mean little if the dump did not reflect the random numbers
  // at all.
  EXPECT_NE(a["objects"], c["objects"]);
}

}  // namespace
}  // namespace sl::test
