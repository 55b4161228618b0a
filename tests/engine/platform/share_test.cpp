/*
 * Checks that ShareSheet passes a request to its current layer, records the outcome and shows a
 * short notice only on success. One test uses the headless layer that a TestWorld starts with, the
 * other swaps in a layer that fails.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/backends/headless/headless_share.h"
#include "engine/core/dump.h"
#include "engine/platform/share.h"
#include "engine/ui/graphics.h"
#include "support/test_world.h"

namespace sl {
namespace {

// Fails every share with a known error text, so the test can find that text again in the sheet's
// records.
class FailingLayer final : public ShareLayer {
 public:
  bool share(const ShareRequest&, std::string& error) override {
    error = "no clipboard";
    return false;
  }
  std::string notice() const override { return "never"; }
  const char* name() const override { return "failing"; }
};

TEST(ShareSheet, HeadlessShareRecordsTheTextShowsANoticeAndDumpsIt) {
  test::TestWorld w;
  ShareSheet* sheet = find_share(*w);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->share({"Scopeline", "Real awesome game", "Try this game as a challenge https://example.org/x"}));
  // The cast relies on the sheet still having its default layer, so it must not follow a set_layer
  // call.
  auto& headless = static_cast<HeadlessShare&>(sheet->layer());
  ASSERT_EQ(headless.texts().size(), 1u);
  EXPECT_EQ(headless.texts()[0], "Try this game as a challenge https://example.org/x");
  w.step();
  SceneObject* notice = w->find("ShareNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->get_component_in_children<Text>()->text, "Link ready to share");
  // The notice goes after two seconds of real time, frozen game or not.
  w->time().time_scale = 0;
  // 125 steps of 1/60 s make 2.08 s, just past the notice's two seconds.
  w.step(125);
  EXPECT_EQ(w->find("ShareNotice"), nullptr);
  Json d = make_dump(*w)["services"]["share"];
  ASSERT_EQ(d["shared"].size(), 1u);
  EXPECT_EQ(d["shared"][0]["subject"], "Real awesome game");
  EXPECT_EQ(d["shared"][0]["ok"], true);
}

TEST(ShareSheet, AFailedOrEmptyShareIsReportedAndShowsNoNotice) {
  test::TestWorld w;
  ShareSheet* sheet = find_share(*w);
  FailingLayer failing;
  sheet->set_layer(&failing);
  const int errors = log::error_count();
  EXPECT_FALSE(sheet->share({"t", "s", "text"}));
  // Null brings back the headless layer, as the second record shows. The empty text is then
  // refused even though this layer can share.
  sheet->set_layer(nullptr);
  EXPECT_FALSE(sheet->share({"t", "s", ""}));
  EXPECT_EQ(log::error_count(), errors + 2);
  w.step();
  EXPECT_EQ(w->find("ShareNotice"), nullptr);
  ASSERT_EQ(sheet->records().size(), 2u);
  EXPECT_EQ(sheet->records()[0].error, "no clipboard");
  EXPECT_EQ(sheet->records()[1].layer, "headless");
}

}  // namespace
}  // namespace sl
