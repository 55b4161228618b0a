// The first start writes a couple of dozen default keys in one frame; the app commits once per frame,
// so they reach the file as one durable commit instead of one each.
#include <gtest/gtest.h>

#include "engine/settings/settings_store.h"
#include "support/run_program.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

TEST(FirstStart, DefaultsOfTheFirstFrameAreOneCommit) {
  TempDir dir;
  const std::string path = dir / "settings.db";
  size_t written = 0;
  {
    auto store = SettingsStore::open(path);
    TestWorld w;
    w->set_settings(store.get());
    w.load("progress_preload");
    w.step();
    written = store->entries().size();
    EXPECT_GE(written, 20u);
    EXPECT_EQ(store->commits(), 0);
    EXPECT_TRUE(store->commit());  // what the app does after every frame
    EXPECT_EQ(store->commits(), 1);
    // Later frames that write nothing new commit nothing.
    for (int i = 0; i < 10; ++i) {
      w.step();
      EXPECT_TRUE(store->commit());
    }
    EXPECT_EQ(store->commits(), 1);
    w->set_settings(nullptr);
  }
  EXPECT_GE(SettingsStore::open(path)->entries().size(), written);
}

}  // namespace
}  // namespace sl::test
