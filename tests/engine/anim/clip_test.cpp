/*
 * Checks how clip and controller files are read, and that each mistake is reported with its file
 * and its place in the JSON. Small texts go straight to parse_clip and parse_controller, which
 * append to a list of errors and return nothing when there is a problem. The loader tests then go
 * through a world's assets, where one error string comes back, and through a scene check, which
 * must carry the clip's message up to the component that names it. Messages are matched as
 * substrings, so a changed wording or index breaks these tests.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "support/test_world.h"

namespace sl::test {

namespace {

// Parses the text as a clip and returns its errors joined, one a line. The text must be
// well-formed JSON, because only the clip's own rules are under test.
std::string clip_problems(const std::string& text) {
  std::vector<std::string> errors;
  auto clip = parse_clip(Json::parse(text), "t", "clips/t.json", errors);
  // A clip and errors exclude each other: this fails for a clip returned despite errors, and for a
  // null without any explanation.
  EXPECT_EQ(clip == nullptr, !errors.empty());
  std::string all;
  for (auto& e : errors) all += e + "\n";
  return all;
}

}  // namespace

TEST(ClipFile, ProblemsNameTheFileAndPlace) {
  struct Case {
    const char* json;
    const char* problem;
  };
  // A key is its time followed by the values, so a position key needs 4 numbers and [1, 1, 1] is
  // one short. The first key of Image.color has three numbers, too few for a colour, so the track
  // is taken as a plain number and 2 are expected.
  const Case cases[] = {
      {R"({"length": 1, "tracks": [{"property": "position", "keys": [[0, 0, 0, 0], [1, 1, 1]]}]})",
       "clips/t.json: tracks[0].keys[1]: expected 4 numbers"},
      {R"({"length": 1, "tracks": [{"property": "active", "keys": [[0, 1], [1, "on"]]}]})", "clips/t.json: tracks[0].keys[1][1]: expected a number"},
      {R"({"length": 1, "tracks": [{"property": "position", "keys": [[0.5, 0, 0, 0], [0.2, 1, 1, 1]]}]})",
       "clips/t.json: tracks[0].keys[1]: time 0.2 comes before"},
      {R"({"length": 1, "tracks": [{"property": "colour", "keys": [[0, 1]]}]})", "clips/t.json: tracks[0].property: unknown property 'colour'"},
      {R"({"length": 1, "tracks": [{"property": "Image.color", "keys": [[0, 1, 1]]}]})", "clips/t.json: tracks[0].keys[0]: expected 2 numbers"},
      {R"({"length": 1, "tracks": [{"property": "scale", "keys": []}]})", "clips/t.json: tracks[0].keys: expected a list of at least one key"},
      {R"({"tracks": []})", "clips/t.json: length: expected a number of seconds above 0"},
      {R"({"length": 0})", "clips/t.json: length: expected a number of seconds above 0"},
      {R"({"length": 1, "wrap_mode": "forever"})", "clips/t.json: wrap_mode: expected"},
      {R"({"length": 1, "events": [{"time": 2, "function": "step"}]})", "clips/t.json: events[0].time: 2 is past the clip's length 1"},
      {R"({"length": 1, "events": [{"time": 0.5}]})", "clips/t.json: events[0].function: expected a message name"},
      {R"({"length": 1, "loop": true})", "clips/t.json: unknown key 'loop'"},
      {R"([1, 2])", "clips/t.json: expected an object"},
  };
  // Searching for a part lets a row give just the start of a message, as with wrap_mode, and
  // tolerates further problems in the same text.
  for (const Case& c : cases) EXPECT_NE(clip_problems(c.json).find(c.problem), std::string::npos) << c.json << "\n got: " << clip_problems(c.json);
}

TEST(ClipFile, ReadsTracksEventsAndDefaults) {
  std::vector<std::string> errors;
  auto clip = parse_clip(Json::parse(R"({"length": 2, "tracks": [
      {"path": "A/B", "property": "Image.color", "keys": [[0, 1, 0, 0], [1, 0, 1, 0, 0.5]]},
      {"property": "Camera.field_of_view", "keys": [[0, 60]]}],
      "events": [{"time": 1.5, "function": "late"}, {"time": 0.5, "function": "early", "arg": 2}]})"),
                         "t", "clips/t.json", errors);
  ASSERT_TRUE(clip) << errors.front();
  EXPECT_EQ(clip->wrap_mode, WrapMode::unset);
  ASSERT_EQ(clip->tracks.size(), 2u);
  // The same Component.field form gives a colour or a number track; the length of the keys
  // decides, with 4 or 5 entries meaning a colour.
  EXPECT_EQ(clip->tracks[0].kind, TrackProperty::color);
  // A colour given as r, g, b is opaque.
  EXPECT_EQ(clip->tracks[0].values, (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 0.5f}));
  EXPECT_EQ(clip->tracks[1].kind, TrackProperty::number);
  EXPECT_EQ(clip->tracks[1].component, "Camera");
  EXPECT_EQ(clip->tracks[1].field, "field_of_view");
  ASSERT_EQ(clip->events.size(), 2u);
  EXPECT_EQ(clip->events[0].function, "early");  // sorted by time
  // The file lists the event at 1.5 s first, so index 0 holds the argument 2 only if sorting moved
  // each argument along with its event.
  EXPECT_EQ(std::get<int>(clip->events[0].arg.value), 2);
  EXPECT_TRUE(clip->events[1].arg.is_none());
}

TEST(ClipFile, LoaderReportsMissingAndBrokenFiles) {
  TestWorld w;
  std::string err;
  EXPECT_FALSE(w->assets().load<AnimationClip>("anim_none", err));
  EXPECT_EQ(err, "clips/anim_none.json: no such file");
  // The scene fixture exists, but a name that climbs out of the clips folder is refused for its
  // form.
  EXPECT_FALSE(w->assets().load<AnimationClip>("../scenes/anim_rig", err));
  EXPECT_NE(err.find("not a plain asset name"), std::string::npos) << err;

  // A scene naming a broken clip does not start, and says which file and key is wrong.
  auto problems = w->check_scene("anim_broken_clip");
  // Exactly one problem: the broken clip must not be reported a second time.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Animation.clip"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("clips/anim_broken.json: tracks[0].keys[1]: expected 4 numbers"), std::string::npos) << problems[0];
}

TEST(ClipFile, ClipsInsideModelsLoadByModelAtName) {
  TestWorld w;
  std::string err;
  // The part before the @ names the model and the part after it the animation inside.
  auto clip = w->assets().load<AnimationClip>("skin_bar@snap", err);
  ASSERT_TRUE(clip) << err;
  ASSERT_EQ(clip->tracks.size(), 1u);
  EXPECT_EQ(clip->tracks[0].path, "root/tip");  // the bone's path below the skinned object
  EXPECT_EQ(clip->tracks[0].kind, TrackProperty::rotation);
  // A stepped track holds each key until the next instead of blending.
  EXPECT_TRUE(clip->tracks[0].step);
  EXPECT_FLOAT_EQ(clip->length, 1.0f);
  // One row for each way such a name can fail: an unknown animation, an absent model and a name
  // holding a path.
  struct Row {
    const char* name;
    const char* error;
  } rows[] = {
      {"skin_bar@walk", "models/skin_bar.gltf: clip 'walk': no such animation (the model has: bend, snap)"},
      {"no_model@walk", "clip 'no_model@walk': no models/no_model.gltf or .glb"},
      {"../clips/x@walk", "is not a plain asset name"},
  };
  for (const Row& r : rows) {
    EXPECT_FALSE(w->assets().load<AnimationClip>(r.name, err)) << r.name;
    EXPECT_NE(err.find(r.error), std::string::npos) << err;
  }
}

TEST(ControllerFile, ProblemsNameTheFileAndPlace) {
  struct Case {
    const char* json;
    const char* problem;
  };
  // Shared by most rows through the placeholder STATES, so each row shows just its own mistake.
  // The row {STATES, "default_state": "walk"} becomes an object with the states idle and run, and
  // walk is then unknown.
  const char* states = R"("states": [{"name": "idle"}, {"name": "run"}])";
  const Case cases[] = {
      {R"({"states": []})", "animators/t.json: states: a controller needs at least one state"},
      {R"({STATES, "default_state": "walk"})", "animators/t.json: default_state: no state named \"walk\""},
      {R"({STATES, "transitions": [{"from": "idle", "to": "jump", "has_exit_time": true}]})",
       "animators/t.json: transitions[0].to: no state named \"jump\""},
      {R"({STATES, "transitions": [{"from": "idle", "to": "run"}]})", "animators/t.json: transitions[0]: needs conditions or an exit time"},
      {R"({STATES, "transitions": [{"from": "idle", "to": "run", "conditions": [{"parameter": "go", "mode": "if"}]}]})",
       "animators/t.json: transitions[0].conditions[0].parameter: no parameter named \"go\""},
      {R"({STATES, "parameters": [{"name": "go", "type": "float"}],
          "transitions": [{"from": "idle", "to": "run", "conditions": [{"parameter": "go", "mode": "if"}]}]})",
       "animators/t.json: transitions[0].conditions[0].mode: \"if\" does not suit the number parameter 'go'"},
      {R"({STATES, "parameters": [{"name": "go", "type": "bool", "default": 1}]})", "animators/t.json: parameters[0].default: expected a bool"},
      {R"({STATES, "parameters": [{"name": "go", "type": "string"}]})", "animators/t.json: parameters[0].type: expected"},
      {R"({"states": [{"name": "idle", "clip": "anim_none"}]})",
       "animators/t.json: states[0].clip: clip 'anim_none': clips/anim_none.json: no such file"},
  };
  // The parser takes the world because a state may name a clip, which has to be loaded; the last
  // row relies on that.
  TestWorld w;
  for (const Case& c : cases) {
    std::string text = c.json;
    // The placeholder is not valid JSON, so it must be replaced before parsing. Rows that bring
    // their own states have none, and the search then leaves them unchanged.
    if (auto at = text.find("STATES"); at != std::string::npos) text.replace(at, 6, states);
    std::vector<std::string> errors;
    auto ctrl = parse_controller(*w, Json::parse(text), "t", "animators/t.json", errors);
    // A single mistake must yield no controller at all, not a partly filled one.
    EXPECT_FALSE(ctrl) << text;
    std::string all;
    for (auto& e : errors) all += e + "\n";
    EXPECT_NE(all.find(c.problem), std::string::npos) << text << "\n got: " << all;
  }
}

}  // namespace sl::test
