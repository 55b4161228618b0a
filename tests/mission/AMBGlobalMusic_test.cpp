// One music object across scene loads, and the buttons that load scenes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/open_address.h"
#include "mission/AMBGlobalMusic.h"
#include "mission/AMBLoadLevel.h"
#include "support/test_world.h"

namespace {

// Loads the "menu" scene and steps it once before a test touches it. loader() looks the component
// up afresh on each call and checks nothing, so the scene must have a "Loader" object carrying it.
struct Menus {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/framework"};
  Menus() {
    w.load("menu");
    w.step();
  }
  Ambush::AMBLoadLevel* loader() { return w->find_path("Loader")->get_component<Ambush::AMBLoadLevel>(); }
};

}  // namespace

TEST(AMBGlobalMusic, TheFirstMusicObjectKeepsPlayingAndTheSecondGoes) {
  Menus m;
  sl::SceneObject* first = m.w->find_with_tag("Music");
  // The serial is kept because it can be compared later without reading an object that the scene
  // change may have destroyed.
  const uint64_t serial = first->serial();
  m.w->load_scene("next_menu");
  m.w.step(3);
  ASSERT_EQ(m.w->active_scene(), "next_menu");
  const auto music = m.w->find_all_with_tag("Music");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0]->serial(), serial);
  EXPECT_NE(m.w->find("Other"), nullptr);
}

TEST(AMBLoadLevel, LoadsTheNamedSceneAfterTheDelay) {
  Menus m;
  m.loader()->LoadLevel();
  // 30 steps of 0.02 s make 0.6 s, too early for the load. The 25 below bring the total to 1.1 s,
  // so the delay must end between the two.
  m.w.step(30, 1.0f / 50);
  EXPECT_EQ(m.w->active_scene(), "menu");
  m.w.step(25, 1.0f / 50);
  EXPECT_EQ(m.w->active_scene(), "next_menu");
}

TEST(AMBLoadLevel, AScenePathOrUnknownNameAndAnUnsafeAddressAreRefused) {
  for (const char* name : {"../scenes/menu", "no_such_scene", ""}) {
    SCOPED_TRACE(name);
    Menus m;
    m.loader()->levelName = name;
    // The error count is a running total, so only its growth is compared. The 80 steps last 1.6 s,
    // long enough for a wrongly accepted load to show.
    const int errors = sl::log::error_count();
    m.loader()->LoadLevel();
    m.w.step(80, 1.0f / 50);
    EXPECT_EQ(m.w->active_scene(), "menu");
    EXPECT_EQ(sl::log::error_count(), errors + 1);
  }
  Menus m;
  m.loader()->urlName = "javascript:alert(1)";
  m.loader()->LoadURL();
  m.w.step(80, 1.0f / 50);
  auto* opener = m.w->service<sl::AddressOpener>();
  ASSERT_NE(opener, nullptr);
  // A refused address still leaves a record, and this size check must pass before the record is
  // indexed.
  ASSERT_EQ(opener->records().size(), 1u);
  EXPECT_FALSE(opener->records()[0].opened);
}
