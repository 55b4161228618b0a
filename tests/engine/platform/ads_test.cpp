#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/house_ads.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "support/test_world.h"

namespace sl {
namespace {

// The house-ad panel comes from the real content's template, copied beside a scene of engine
// types only (the engine tests link no game types) for the scene-change case.
struct AdContent {
  std::filesystem::path dir;
  AdContent() {
    char tmpl[] = "/tmp/scopeline-ads-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir = tmpl;
    std::filesystem::create_directories(dir / "templates");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::copy_file(std::filesystem::path(SCOPELINE_DEFAULT_CONTENT_DIR) / "templates/house_ad.json", dir / "templates/house_ad.json");
    std::ofstream(dir / "scenes/next.json") << R"({"objects": [{"name": "Camera", "components": [{"type": "Camera"}]}]})";
  }
  ~AdContent() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

struct AdsFixture : ::testing::Test {
  AdContent content;
  test::TestWorld w{content.dir.string()};
  std::unique_ptr<SettingsStore> store = SettingsStore::open_in_memory();
  HouseAds* ads = nullptr;
  test::Recorder* owner = nullptr;
  std::vector<std::pair<bool, std::string>> calls;

  void SetUp() override {
    w->set_settings(store.get());
    ads = w->service<HouseAds>();
    ASSERT_NE(ads, nullptr);
    ASSERT_EQ(find_ads(*w), ads);
    owner = w->create_object("Owner").add_component<test::Recorder>();
  }
  bool show() {
    return ads->show_rewarded_video(owner, [this](bool done, const std::string& who) { calls.emplace_back(done, who); });
  }
  SceneObject* part(const char* path) { return w->find_path(std::string("HouseAd/Ad/") + path); }
  void press_close() {
    SceneObject* close = part("Full/Card/Close");
    ASSERT_NE(close, nullptr);
    close->get_component<Button>()->press();
  }
};

TEST_F(AdsFixture, ConsentIsStoredAsOneOrTwoAndAbsentUntilAnswered) {
  EXPECT_EQ(ads->consent(), Consent::not_asked);
  EXPECT_FALSE(store->has_key("UserConsent"));
  ads->set_consent(true);
  ads->set_ccpa_consent(false);
  EXPECT_EQ(store->get_int("UserConsent"), 1);
  EXPECT_EQ(store->get_int("CcpaConsent"), 2);
  EXPECT_EQ(ads->consent(), Consent::granted);
  EXPECT_EQ(ads->ccpa_consent(), Consent::declined);
  store->set_int("UserConsent", 7);  // a value nobody wrote is no answer
  EXPECT_EQ(ads->consent(), Consent::not_asked);
}

// A video that runs out pays once, at the end, in real time even while the game is frozen;
// closing it afterwards calls nothing more.
TEST_F(AdsFixture, RewardedVideoCompletesExactlyOnceInRealTime) {
  w->time().time_scale = 0;
  ASSERT_TRUE(ads->is_rewarded_video_ready());
  ASSERT_TRUE(show());
  EXPECT_TRUE(ads->is_rewarded_video_ready()) << "loaded, though refused while one shows";
  EXPECT_FALSE(show()) << "a second video while one shows";
  EXPECT_TRUE(part("Full")->active_self());
  EXPECT_EQ(part("Full/Card/Countdown")->get_component<Text>()->text, "Reward in 5");
  EXPECT_EQ(part("Full/Card/Close/Label")->get_component<Text>()->text, "SKIP");
  w.step(60 * 4);
  EXPECT_TRUE(calls.empty());
  w.step(61);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].first);
  EXPECT_EQ(calls[0].second, "house");
  EXPECT_EQ(part("Full/Card/Close/Label")->get_component<Text>()->text, "CLOSE");
  w.step(120);
  press_close();
  w.step();
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(part("Full")->active_self());
  EXPECT_TRUE(ads->is_rewarded_video_ready());
}

TEST_F(AdsFixture, SkippedVideoReportsNotCompletedOnceAndNeverCompletesLater) {
  ASSERT_TRUE(show());
  w.step(60);
  press_close();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].first);
  w.step(600);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(ads->countdown_left(), 0);
}

TEST_F(AdsFixture, OwnerGoneMeansNoCallAndAScenelessCloseIsHarmless) {
  ASSERT_TRUE(show());
  w->destroy(owner->object());
  w.step(600);
  EXPECT_TRUE(calls.empty());
  ads->close();
  ads->close();
  EXPECT_FALSE(ads->is_showing());
}

// The earned panel stays up until closed: a callback asking for the next video at once is refused
// without being called again, and the next video after the close pays once more.
TEST_F(AdsFixture, CallbackMayAskAgainSafely) {
  int runs = 0;
  std::function<void(bool, const std::string&)> again = [&](bool, const std::string&) {
    ++runs;
    EXPECT_FALSE(ads->show_rewarded_video(owner, again));
  };
  ASSERT_TRUE(ads->show_rewarded_video(owner, again));
  w.step(60 * 6);
  EXPECT_EQ(runs, 1);
  press_close();
  ASSERT_TRUE(ads->show_rewarded_video(owner, again));
  w.step(60 * 6);
  EXPECT_EQ(runs, 2);
}

TEST_F(AdsFixture, InterstitialAndBannerShareOnePanel) {
  ads->show_banner();
  EXPECT_TRUE(part("Banner")->active_self());
  ASSERT_TRUE(ads->show_interstitial("any_network"));
  EXPECT_FALSE(part("Banner")->active_self()) << "the card covers the banner";
  EXPECT_EQ(part("Full/Card/Title")->get_component<Text>()->text, "SCOPELINE");
  EXPECT_FALSE(ads->show_interstitial());
  press_close();
  EXPECT_TRUE(part("Banner")->active_self());
  ads->hide_banner();
  EXPECT_FALSE(part("Banner")->active_self());
  EXPECT_EQ(ads->dump()["interstitials_shown"], 1);
}

TEST(HouseAdsWithoutTemplate, NothingIsReadyAndTheProblemIsLogged) {
  test::TestWorld w;  // the fixtures hold no house-ad template
  auto* ads = w->service<HouseAds>();
  int calls = 0;
  auto* owner = w->create_object("Owner").add_component<test::Recorder>();
  EXPECT_FALSE(ads->show_rewarded_video(owner, [&](bool, const std::string&) { ++calls; }));
  EXPECT_FALSE(ads->is_rewarded_video_ready());
  EXPECT_FALSE(ads->show_interstitial());
  EXPECT_GE(log::error_count(), 1);
  w.step(600);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// A video cut short by a scene change reports "not completed" once to an owner that survives it.
TEST_F(AdsFixture, ASceneChangeEndsAVideoAsNotCompleted) {
  w->dont_destroy_on_load(owner->object());
  ASSERT_TRUE(show());
  w.step(30);
  ASSERT_TRUE(w->load_scene_now("next").empty());
  w.step(600);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].first);
  EXPECT_FALSE(ads->is_showing());
  EXPECT_TRUE(ads->show_interstitial()) << "a fresh panel in the new scene";
  EXPECT_NE(w->find_path("HouseAd/Ad/Full"), nullptr);
}

}  // namespace
}  // namespace sl
