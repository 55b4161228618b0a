// Scene files: checking, references, asynchronous loads and what survives a switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/run_program.h"
#include "tests/engine/core/probe.h"

namespace sl::test {
namespace {

// Looks for part of a line, so an expected text may stop early, as "Bad: Probe.speed: " does, and
// leave the exact wording of the detail open.
bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  for (auto& l : lines)
    if (l.find(want) != std::string::npos) return true;
  return false;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

// A good scene is loaded first so that the failed load has something to leave in place. Each
// expected problem is searched for separately, so neither the order of the errors nor an extra one
// matters.
TEST(SceneFiles, EveryProblemIsReportedAtOnceAndTheSceneDoesNotStart) {
  TestWorld w;
  w.load("core_find");
  // Cleared after the good scene has woken, so an empty journal later means that no probe of the
  // broken scene ran.
  journal().clear();
  std::vector<std::string> errors = w->load_scene_now("core_broken");

  const char* expected[] = {
      "scenes/core_broken.json: unknown section 'weather'",
      "scenes/core_broken.json: Bad: unknown key 'colour'",
      "scenes/core_broken.json: Bad: NoSuchThing: no such component type",
      "scenes/core_broken.json: Bad: Probe.speed: ",
      "scenes/core_broken.json: Bad: Probe.nope: no such field",
      "scenes/core_broken.json: Bad: Probe.link: no object at 'Missing/Child'",
      "scenes/core_broken.json: Bad/Kid: layer: expected a whole number 0..31",
      "scenes/core_broken.json: Bad/Kid: position: ",
      "scenes/core_broken.json: core_absent: template 'core_absent' is missing or broken",
      "scenes/core_broken.json: Pointer: Probe.link: template 'core_absent_too' is missing or broken",
      "scenes/core_broken.json: Pointer: Probe.count: ",
  };
  for (const char* e : expected) EXPECT_TRUE(has_line(errors, e)) << "missing: " << e << "\ngot:\n" << joined(errors);

  // Nothing of it ran and the old scene is still there.
  EXPECT_EQ(w->active_scene(), "core_find");
  EXPECT_NE(w->find("Sniper"), nullptr);
  EXPECT_EQ(w->find_path("Good"), nullptr);
  EXPECT_EQ(w->find_path("Bad"), nullptr);
  EXPECT_TRUE(journal().empty());

  // Checking reports the same problems without touching the running scene.
  std::vector<std::string> checked = w->check_scene("core_broken");
  for (const char* e : expected) EXPECT_TRUE(has_line(checked, e)) << "check missing: " << e;
  EXPECT_NE(w->find("Sniper"), nullptr);
}

TEST(SceneFiles, BadFilesAndBadNamesAreRefused) {
  struct Case {
    const char* scene;
    const char* error;
  };
  // The first three names are well formed and fail because of the file, so their errors speak of
  // the file or the scene. The others are refused for the name itself.
  const Case cases[] = {
      {"core_bad_json", "scenes/core_bad_json.json: line 3: not valid JSON"},
      {"core_no_objects", "scenes/core_no_objects.json: a scene file is {\"objects\": [...]}"},
      {"core_missing", "scene not found: 'core_missing'"},
      {"../scenes/core_find", "is not a scene name"},
      {"../x", "is not a scene name"},
      {"a/b", "is not a scene name"},
      {"..", "is not a scene name"},
      {"", "is not a scene name"},
      {"/etc/passwd", "is not a scene name"},
      {"core\\find", "is not a scene name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    // A new world with a running scene for each row, so every refusal is checked against a scene
    // that has to survive it.
    TestWorld w;
    w.load("core_order");
    std::vector<std::string> errors = w->load_scene_now(c.scene);
    EXPECT_TRUE(has_line(errors, c.error)) << joined(errors);
    EXPECT_EQ(w->active_scene(), "core_order");
    EXPECT_NE(w->find("A"), nullptr);
  }
  TestWorld w;
  // The last name would lead back to a fixture that does exist, as the check after the loop shows,
  // so its refusal comes from the name rule and not from a missing file.
  for (const char* name : {"../x", "a/b", "..", "../scenes/core_find"}) {
    EXPECT_FALSE(World::is_valid_scene_name(name)) << name;
    EXPECT_FALSE(w->scene_exists(name)) << name;
    EXPECT_EQ(w->load_template(name), nullptr) << name;
  }
  EXPECT_TRUE(w->scene_exists("core_find"));
}

TEST(SceneFiles, ReloadingTheRunningSceneReportsItsProblems) {
  // A private content folder lets the test rewrite a scene file without touching the shared
  // fixtures.
  TempDir content;
  std::filesystem::create_directories(content.path / "scenes");
  write_file(content / "scenes/core_level.json", R"({"objects": [{"name": "Keep"}]})");
  TestWorld w(content.path.string());
  w.load("core_level");
  ASSERT_NE(w->find("Keep"), nullptr);

  // The file changes between the two loads, so the second one has to read it again; a kept copy of
  // the first text would report no problem.
  write_file(content / "scenes/core_level.json", R"({"objects": [{"name": "Keep", "colour": 1}]})");
  std::vector<std::string> errors = w->load_scene_now("core_level");
  EXPECT_TRUE(has_line(errors, "scenes/core_level.json: Keep: unknown key 'colour'")) << joined(errors);
  EXPECT_EQ(w->active_scene(), "core_level");
  EXPECT_NE(w->find("Keep"), nullptr);  // the running copy stays
}

TEST(SceneFiles, ReferencesByPathAndTemplate) {
  TestWorld w;
  w.load("core_refs");
  auto* key = w->find("Key")->get_component<Probe>();
  SceneObject* box2 = w->find_path("Box#2");
  ASSERT_NE(box2, nullptr);
  EXPECT_FALSE(box2->active_in_hierarchy());  // references may point at inactive objects
  // The path leads to the second child of Box#2. Comparing addresses rules out an object of the
  // same name under the first Box.
  EXPECT_EQ(key->link.get(), &box2->transform().child(1)->object());
  // A component may refer to itself.
  EXPECT_EQ(key->peer.get(), key);
  ASSERT_EQ(key->links.size(), 3u);
  EXPECT_EQ(key->links[0].get(), w->find("Box"));
  EXPECT_EQ(key->links[1].get(), box2);
  EXPECT_EQ(key->links[2].get(), w->load_template("core_round"));
  EXPECT_TRUE(key->links[2]->is_template());
}

TEST(SceneLoads, AsyncHoldsAtNineTenthsUntilAllowed) {
  TestWorld w;
  w.load("core_find");
  Ref<SceneObject> old(w->find("Sniper"));
  journal().clear();
  std::shared_ptr<AsyncLoad> op = w->load_scene_async("core_order");
  // Has to be set before the first step, since activation is allowed by default and the scene
  // could otherwise switch during the loop.
  op->allow_scene_activation = false;
  float last = 0;
  for (int i = 0; i < 10; ++i) {
    w.step();
    // Equal values are accepted because progress stands still once it reaches the hold.
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    EXPECT_FALSE(op->is_done());
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_EQ(w->active_scene(), "core_find");
  EXPECT_TRUE(old);
  EXPECT_EQ(w->find("A"), nullptr);  // built but not awake
  EXPECT_TRUE(journal().empty());

  op->allow_scene_activation = true;
  // One step is enough here, as the scene was built during the loop and only the switch remains.
  w.step();
  EXPECT_TRUE(op->is_done());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(w->active_scene(), "core_order");
  EXPECT_FALSE(old);
  EXPECT_NE(w->find("A"), nullptr);
  EXPECT_NE(std::find(journal().begin(), journal().end(), "A.awake"), journal().end());
}

TEST(SceneLoads, AsyncProgressClimbsWhileALargeSceneBuilds) {
  TempDir content;
  std::filesystem::create_directories(content.path / "scenes");
  std::string text = "{\"objects\": [";
  // A comma goes before each entry but the first, and doubled braces are how fmt writes a literal
  // brace. At 200 roots a frame the 450 objects need three building frames: 200, 200 and 50.
  for (int i = 0; i < 450; ++i) text += fmt::format("{}{{\"name\": \"O{}\", \"components\": [{{\"type\": \"Recorder\"}}]}}", i ? "," : "", i);
  write_file(content / "scenes/core_large.json", text + "]}");

  TestWorld w(content.path.string());
  std::shared_ptr<AsyncLoad> op = w->load_scene_async("core_large");
  std::vector<float> seen;
  // The limit of 8 turns a load that never finishes into failed checks instead of an endless loop.
  for (int i = 0; i < 8 && !op->is_done(); ++i) {
    w.step();
    seen.push_back(op->progress());
  }
  // Parsed, then 200 roots a frame, then held for activation (allowed by default, so it goes on).
  ASSERT_GE(seen.size(), 4u);
  // Strictly rising, unlike the held load: with activation allowed, no frame passes without
  // progress.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  // By the second frame the scene is still being built, so progress must be short of the 0.9 at
  // which a finished build waits.
  EXPECT_LT(seen[1], 0.9f);
  EXPECT_TRUE(op->is_done());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(w->find_components<Recorder>().size(), 450u);
}

TEST(SceneLoads, ANewerSwitchReplacesAHeldOne) {
  TestWorld w;
  w.load("core_order");
  // The same scene runs at the start and at the end, so an equal count shows that nothing of the
  // held scene was left behind.
  size_t live = object_table::live_count();
  std::shared_ptr<AsyncLoad> held = w->load_scene_async("core_find");
  held->allow_scene_activation = false;
  w.step(3);
  EXPECT_GT(object_table::live_count(), live);  // built and waiting

  w->load_scene("core_order");
  w.step();
  // The replaced load is both done and failed, so code that waits for it must look at failed()
  // before taking the scene as loaded.
  EXPECT_TRUE(held->is_done());  // a loading screen waiting on it does not hang
  EXPECT_TRUE(held->failed());
  EXPECT_EQ(w->active_scene(), "core_order");
  EXPECT_EQ(object_table::live_count(), live);  // the held scene's objects are gone
  EXPECT_EQ(w->find("Sniper"), nullptr);
}

TEST(SceneLoads, AsyncOfABrokenSceneFails) {
  TestWorld w;
  w.load("core_order");
  // The caller gets an operation even for a broken scene, and the problem shows only through
  // failed() once it is done.
  std::shared_ptr<AsyncLoad> op = w->load_scene_async("core_broken");
  w.step(5);
  EXPECT_TRUE(op->is_done());
  EXPECT_TRUE(op->failed());
  EXPECT_EQ(w->active_scene(), "core_order");
  EXPECT_NE(w->find("A"), nullptr);
}

TEST(SceneLoads, SurvivorsKeepTheirWholeTree) {
  TestWorld w;
  w.load("core_find");
  journal().clear();
  SceneObject* head = w->find("Head");
  w->dont_destroy_on_load(*head);  // marks its root, Squad
  // Made was created while the scene ran and does not come from its file, yet it goes with the
  // scene too: only marked trees stay.
  Ref<SceneObject> squad(w->find("Squad")), sniper(w->find("Sniper")), made(&w->create_object("Made"));
  Ref<Recorder> rec(sniper->get_component<Recorder>());

  w->load_scene("core_order");  // switches at the end of the frame
  EXPECT_EQ(w->active_scene(), "core_find");
  w.step();
  EXPECT_EQ(w->active_scene(), "core_order");
  EXPECT_TRUE(squad);
  EXPECT_NE(w->find_path("Squad/Soldier#3/Head/Hat"), nullptr);
  EXPECT_FALSE(sniper);
  EXPECT_FALSE(rec);
  EXPECT_FALSE(made);
  // These are the two active soldiers under Squad. Sniper, the third enemy of the old scene, went
  // with it.
  EXPECT_EQ(w->find_all_with_tag("enemy").size(), 2u);
  EXPECT_NE(w->find("A"), nullptr);

  // And the next switch too.
  EXPECT_TRUE(w->load_scene_now("core_refs").empty());
  // The mark is not used up by the first switch. load_scene_now switches within the call, so no
  // step is needed before these checks.
  EXPECT_TRUE(squad);
  EXPECT_EQ(w->find("A"), nullptr);
}

}  // namespace
}  // namespace sl::test
