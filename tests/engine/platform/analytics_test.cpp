/*
 * Checks that analytics events are written only with consent, one JSON object per line, and that
 * malformed ones are refused. The fixture opens a settings store in a temporary folder and hands
 * it to the world, which decides both where analytics.jsonl goes and where the consent answer is
 * kept. Tests then send events and read the file back through read_lines. The last test uses a
 * store in memory, where events stay in the service instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/json_lines_analytics.h"
#include "engine/settings/settings_store.h"
#include "support/test_world.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

// A missing file gives an empty list, while a line that is not valid JSON makes parse throw and so
// fails the test.
std::vector<Json> read_lines(const fs::path& p) {
  std::vector<Json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
  return out;
}

struct AnalyticsFixture : ::testing::Test {
  // Seed plus process id makes it unlikely that test processes running at once share a folder.
  fs::path dir = fs::temp_directory_path() / fmt::format("scopeline_analytics_{}", ::testing::UnitTest::GetInstance()->random_seed() + getpid());
  test::TestWorld w;
  std::unique_ptr<SettingsStore> store;
  JsonLinesAnalytics* a = nullptr;

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The file goes beside the settings, in the data folder.
    store = SettingsStore::open((dir / "settings.db").string());
    w->set_settings(store.get());
    a = w->service<JsonLinesAnalytics>();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(find_analytics(*w), a);
  }
  void TearDown() override {
    // The store goes first, as its settings file lies in the folder about to be deleted.
    store.reset();
    fs::remove_all(dir);
  }
};

TEST_F(AnalyticsFixture, NothingIsRecordedUntilConsentIsGiven) {
  struct Row {
    const char* what;
    std::optional<bool> answer;
  };
  // The order matters: the unanswered state can be tested only before set_consent stores an
  // answer. Each row adds one refusal, hence the 2 below.
  for (Row row : {Row{"not asked", std::nullopt}, Row{"declined", false}}) {
    if (row.answer) a->set_consent(*row.answer);
    EXPECT_FALSE(a->custom_event("ab_Level_Start", {{"level_number", 1}})) << row.what;
  }
  EXPECT_FALSE(fs::exists(dir / "analytics.jsonl"));
  EXPECT_EQ(a->dump()["refused"], 2);
  EXPECT_EQ(store->get_int("AnalyticsConsent"), 2);
}

TEST_F(AnalyticsFixture, EventsAreAppendedAsJsonLinesWithTheirParameters) {
  a->set_consent(true);
  w.step(30);
  ASSERT_TRUE(a->custom_event("ab_Level_Start", {{"level_number", 3}}));
  // The quote and the line break must be escaped. A raw line break would split this event over two
  // lines, and read_lines would fail to parse them.
  ASSERT_TRUE(a->custom_event("ab_Level_no_2", {{"_Fail_count_is", 4}, {"note", std::string("a \"quoted\"\nline")}, {"f", 0.5f}}));
  auto lines = read_lines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "ab_Level_Start");
  EXPECT_EQ(lines[0]["params"]["level_number"], 3);
  EXPECT_EQ(lines[0]["seq"], 1);
  EXPECT_NEAR(lines[0]["session_seconds"].get<double>(), 0.5, 1e-3);
  EXPECT_EQ(lines[1]["params"]["note"], "a \"quoted\"\nline");
  // Nothing about the player or the device rides along.
  EXPECT_EQ(lines[1].size(), 4u);
  // A second run appends to the same file.
  test::TestWorld again;
  // Consent is not given again here: the second world finds the answer in the store it shares with
  // the first.
  again->set_settings(store.get());
  ASSERT_TRUE(again->service<JsonLinesAnalytics>()->custom_event("ab_For_Home", {{"_Ad_count", 1}}));
  EXPECT_EQ(read_lines(dir / "analytics.jsonl").size(), 3u);
}

TEST_F(AnalyticsFixture, MalformedEventsAreRefusedWithAnError) {
  a->set_consent(true);
  const int errors = log::error_count();
  EXPECT_FALSE(a->custom_event(""));
  EXPECT_FALSE(a->custom_event("has space"));
  EXPECT_FALSE(a->custom_event("ok", {{"bad key", 1}}));
  EXPECT_FALSE(a->custom_event("ok", {{"v", std::string(1000, 'x')}}));
  // JSON has no way to write infinity as a number.
  EXPECT_FALSE(a->custom_event("ok", {{"v", std::numeric_limits<float>::infinity()}}));
  EXPECT_EQ(log::error_count(), errors + 5);
  EXPECT_FALSE(fs::exists(dir / "analytics.jsonl"));
}

TEST(AnalyticsInMemory, WithoutADataFolderEventsAreKeptForTheRun) {
  test::TestWorld w;
  auto store = SettingsStore::open_in_memory();
  w->set_settings(store.get());
  auto* a = w->service<JsonLinesAnalytics>();
  a->set_consent(true);
  EXPECT_TRUE(a->custom_event("ab_For_Reward", {{"_Ad_count", 2}}));
  ASSERT_EQ(a->events().size(), 1u);
  EXPECT_TRUE(a->file_path().empty());
}

}  // namespace
}  // namespace sl
