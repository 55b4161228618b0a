// The scopeline program end to end: options, scripts, dumps, content checks.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run_program.h"

namespace sl::test {
namespace {

using nlohmann::json;

// A command line the program must reject, and the text its stderr must then contain.
struct BadLine {
  std::vector<std::string> args;
  std::string mentions;
};

// Each case is run by itself and must end with status 2, which the program uses for a bad command
// line or script, as opposed to 1 for faulty content.
TEST(Cli, BadOptionsAreClearErrors) {
  TempDir data;
  const std::vector<BadLine> cases = {
      {{"--bogus"}, "--bogus"},
      {{"--fps", "abc"}, "--fps"},
      {{"--fps"}, "--fps needs a value"},
      {{"--size", "12x"}, "--size"},
      {{"--seed", "-3"}, "--seed"},
      {{"--frames", "0"}, "--frames"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--headless", "--scene", "../../etc/passwd"}, "not a scene name"},
      {{"--headless", "--scene", "sub/dir"}, "not a scene name"},
      {{"--headless", "--scene", "nowhere"}, "scene not found"},
      {{"--content", "/nonexistent-folder"}, "--content"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Appending these last puts --data-dir right behind the bare --fps, so that case also shows
    // that an option is not swallowed as the missing value.
    args.insert(args.end(), {"--data-dir", data.path.string()});
    ProgramResult r = run_scopeline(args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << "stderr: " << r.err;
  }
}

// The component of one type on the object at `path` in a dump, or null.
const json* component(const json& dump, const std::string& path, const std::string& type) {
  // The result points into `dump`, which must outlive it. The const [] of the JSON library does
  // not check for a missing key, so the entries searched must have "path", "components" and
  // "type".
  for (auto& o : dump["objects"])
    if (o["path"] == path)
      for (auto& c : o["components"])
        if (c["type"] == type) return &c;
  return nullptr;
}

// The whole entry at `path`, for values such as position that belong to the object and not to one
// of its components. It points into `dump` too, and is null when no entry has that path.
const json* object(const json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

// A single run supplies all the evidence: the script clicks the button at 1 s, the run goes on to
// 4 s, and the checks read only the final dump.
TEST(Cli, SandboxDumpShowsEveryServiceAtWork) {
  TempDir dir;
  write_file(dir / "click.jsonl", "{\"t\": 1.0, \"click\": \"Canvas/ButtonPing\"}\n");
  ProgramResult r = run_scopeline({"--headless", "--scene", "sandbox", "--seconds", "4", "--seed", "7", "--data-dir", dir / "data",
                                   "--script", dir / "click.jsonl", "--dump", dir / "out.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  json d = json::parse(read_file(dir / "out.json"));
  // 4 s at the default 60 frames a second make 240 frames.
  EXPECT_EQ(d["frame"], 240);
  EXPECT_EQ(d["scene"], "sandbox");
  // A routine and a message: the spinner pulses and tells the listener.
  const json* spinner = component(d, "Spinner", "sandbox_spinner");
  ASSERT_TRUE(spinner);
  EXPECT_GE((*spinner)["fields"]["pulses"].get<int>(), 7);
  EXPECT_EQ((*spinner)["fields"]["listener"], "Listener");
  // Stop here on an empty list: [0] on a non-const JSON array would add a null entry, and the
  // checks below would then fail without showing the cause.
  ASSERT_FALSE(d["messages"].empty());
  EXPECT_EQ(d["messages"][0]["name"], "spinner_pulsed");
  EXPECT_EQ(d["messages"][0]["to"], "Listener");
  // Physics: the ball fell from 6 m and rests on the ground.
  const json* ball = object(d, "Ball");
  ASSERT_TRUE(ball);
  // Index 1 is y, the height; the ball's centre comes to rest at 0.5, give or take 0.05.
  EXPECT_NEAR((*ball)["position"][1].get<double>(), 0.5, 0.05);
  // Navigation: the agent walked round the wall to the far side.
  const json* agent = object(d, "Agent");
  ASSERT_TRUE(agent);
  EXPECT_GT((*agent)["position"][2].get<double>(), 6.0);
  EXPECT_GE((*component(d, "Agent", "sandbox_walker"))["fields"]["arrivals"].get<int>(), 1);
  // Animation, audio and UI report their own state.
  const json& services = d["services"];
  EXPECT_EQ(services["animation"]["animations"][0]["playing"][0]["name"], "sandbox_bob");
  EXPECT_EQ(services["audio"]["played"][0]["clip"], "sandbox_beep");
  EXPECT_EQ(services["ui"]["selected"], "Canvas/ButtonPing");
  // The scripted click pressed the real button.
  EXPECT_EQ((*component(d, "Listener", "sandbox_listener"))["fields"]["clicks"], 1);
  // No absolute paths leak into the dump.
  EXPECT_EQ(read_file(dir / "out.json").find(dir.path.string()), std::string::npos);
}

// The dumps are compared byte for byte, so a difference in the order of entries fails as surely as
// a different value.
TEST(Cli, SameSeedSameDump) {
  TempDir dir;
  for (const char* name : {"a.json", "b.json"}) {
    // Each run gets its own data folder, such as a.json.data, so the second cannot start from
    // settings the first one stored. The slash binds tighter than the plus, so the suffix is added
    // to the finished path.
    ProgramResult r = run_scopeline({"--headless", "--scene", "sandbox", "--seconds", "2", "--seed", "42", "--data-dir",
                                     dir / name + std::string(".data"), "--dump", dir / name});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(read_file(dir / "a.json"), read_file(dir / "b.json"));
}

TEST(Cli, ScriptErrorsNameTheLine) {
  TempDir dir;
  write_file(dir / "bad.jsonl",
             "{\"t\": 0.1, \"touch\": \"down\", \"id\": 0, \"x\": 1, \"y\": 2}\n"
             "\n"
             "{\"t\": 0.2, \"key\": \"NoSuchKey\", \"state\": \"down\"}\n"
             "{\"t\": 0.1, \"touch\": \"up\", \"id\": 0, \"x\": 1, \"y\": 2}\n"
             "not json\n");
  ProgramResult r = run_scopeline({"--headless", "--scene", "sandbox", "--frames", "5", "--data-dir", dir / "data", "--script", dir / "bad.jsonl"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.jsonl:3:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad.jsonl:4:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad.jsonl:5:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("bad.jsonl:1:"), std::string::npos) << r.err;
}

TEST(Cli, ClickOnAMissingObjectStopsTheRunNamingTheFileAndLine) {
  TempDir dir;
  write_file(dir / "click.jsonl", "\n{\"t\": 0.05, \"click\": \"Nothing/Here\"}\n");
  ProgramResult r = run_scopeline({"--headless", "--scene", "sandbox", "--frames", "30", "--data-dir", dir / "data", "--script", dir / "click.jsonl"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("click.jsonl:2: click: no object at 'Nothing/Here'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Nothing/Here"), std::string::npos) << r.err;
}

// The first run records what the hand-written script did, and the second replays that recording
// and records again. The two recordings are compared with each other and not with the script,
// because recording rewrites times and key names. All the input falls within the first 0.3 s of
// the 0.5 s run.
TEST(Cli, RecordingReplaysToTheSameInput) {
  TempDir dir;
  write_file(dir / "in.jsonl",
             "{\"t\": 0.1, \"touch\": \"down\", \"id\": 0, \"x\": 100, \"y\": 100}\n"
             "{\"t\": 0.1, \"touch\": \"up\", \"id\": 0, \"x\": 100, \"y\": 100}\n"
             "{\"t\": 0.2, \"key\": \"escape\", \"state\": \"down\"}\n"
             "{\"t\": 0.3, \"wheel\": -2}\n");
  ProgramResult a = run_scopeline({"--headless", "--scene", "sandbox", "--frames", "30", "--data-dir", dir / "d1", "--script",
                                   dir / "in.jsonl", "--record", dir / "rec1.jsonl"});
  ASSERT_EQ(a.status, 0) << a.err;
  ProgramResult b = run_scopeline({"--headless", "--scene", "sandbox", "--frames", "30", "--data-dir", dir / "d2", "--script",
                                   dir / "rec1.jsonl", "--record", dir / "rec2.jsonl"});
  ASSERT_EQ(b.status, 0) << b.err;
  std::string rec = read_file(dir / "rec1.jsonl");
  EXPECT_EQ(rec, read_file(dir / "rec2.jsonl"));
  // The up of the same instant landed a frame later, and the key took its SDL spelling.
  EXPECT_NE(rec.find("\"Escape\""), std::string::npos) << rec;
  // One line for each of the four events: none was lost, doubled or merged with another.
  EXPECT_EQ(std::count(rec.begin(), rec.end(), '\n'), 4);
}

// Five problems spread over three objects must all come out of one check, so neither a bad
// component nor a bad object may end the search. Object B has two at once, its layer and an
// unknown key, and C has two bad fields in the same component.
TEST(Cli, CheckListsEveryProblemOfTheContent) {
  TempDir dir;
  write_file(dir / "content/scenes/broken.json", R"({"objects": [
    {"name": "A", "components": [{"type": "NoSuchType"}]},
    {"name": "B", "layer": 40, "colour": 1},
    {"name": "C", "components": [{"type": "sandbox_spinner", "fields": {"pulse_interval": "fast", "listener": "Missing"}}]}
  ]})");
  write_file(dir / "content/scenes/fine.json", R"({"objects": [{"name": "Only"}]})");
  // The findings are the result of a check, so they are looked for on stdout, while errors in a
  // command line go to stderr.
  ProgramResult r = run_scopeline({"--check", "--content", dir / "content"});
  EXPECT_EQ(r.status, 1);
  for (const char* part : {"scenes/broken.json: A: NoSuchType: no such component type", "scenes/broken.json: B: layer",
                           "scenes/broken.json: B: unknown key 'colour'", "scenes/broken.json: C: sandbox_spinner.pulse_interval",
                           "scenes/broken.json: C: sandbox_spinner.listener: no object at 'Missing'"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  EXPECT_EQ(r.out.find("fine.json"), std::string::npos);

  // Without --content the check covers the program's default content, which must have no problems.
  ProgramResult ok = run_scopeline({"--check"});
  EXPECT_EQ(ok.status, 0) << ok.out;
}

TEST(Cli, BrokenSceneDoesNotStart) {
  TempDir dir;
  write_file(dir / "content/scenes/broken.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})");
  ProgramResult r = run_scopeline({"--headless", "--scene", "broken", "--frames", "3", "--content", dir / "content", "--data-dir", dir / "data"});
  EXPECT_EQ(r.status, 1);
  // Each problem is printed once (the log line), not again by the program.
  const std::string line = "scenes/broken.json: A: NoSuchType: no such component type";
  const size_t first = r.err.find(line);
  EXPECT_NE(first, std::string::npos) << r.err;
  // Searching from one past the first hit finds a repeat. Had there been no hit, npos + 1 wraps
  // round to 0 and the search covers the whole text, so this check stays valid.
  EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << r.err;
}

// Each link leads to the other, so no path through them can be resolved. The program must report
// that as a bad option, both for the link itself and for a folder below it.
TEST(Cli, LinkLoopsGivenAsFoldersAreClearErrors) {
  TempDir dir;
  // The target comes first and the new link second. This link dangles until the next call makes
  // its target, which a symbolic link allows.
  std::filesystem::create_symlink(dir / "b", dir / "a");
  std::filesystem::create_symlink(dir / "a", dir / "b");
  for (const char* content : {"a", "a/scenes"}) {
    ProgramResult r = run_scopeline({"--headless", "--frames", "1", "--content", dir / content, "--data-dir", dir / "data"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--content: cannot use '" + (dir / content) + "'"), std::string::npos) << r.err;
  }
  // The data folder may be created when it is absent, so here the failure is reported for the
  // creation and not for the use of the folder.
  ProgramResult data = run_scopeline({"--headless", "--frames", "1", "--data-dir", dir / "a/data"});
  EXPECT_EQ(data.status, 2) << data.err;
  EXPECT_NE(data.err.find("--data-dir: cannot create"), std::string::npos) << data.err;
}

// Without a display a command that would open a window says so in one line, and the bot plays
// what it names; a run that brings its own input or bot just runs headless.
TEST(Cli, NoDisplayLetsTheBotPlayWhatTheCommandNames) {
  TempDir dir;
  ProgramResult level = run_scopeline({"--level", "1", "--seed", "2", "--data-dir", dir / "a"});
  EXPECT_EQ(level.status, 0) << level.err;
  // A position of 0 means the notice is the very first thing on stdout, before any output of the
  // bot.
  EXPECT_EQ(level.out.find("No display found: the bot plays level 1 headless instead.\n"), 0u) << level.out;
  EXPECT_NE(level.out.find("result won"), std::string::npos) << level.out;

  // Options that name no scene would open the menus, which the bot does not play: level 1.
  ProgramResult unnamed = run_scopeline({"--seed", "2", "--data-dir", dir / "u"});
  EXPECT_EQ(unnamed.status, 0) << unnamed.err;
  EXPECT_EQ(unnamed.out.find("No display found: the bot plays level 1 headless instead.\n"), 0u) << unnamed.out;
  EXPECT_NE(unnamed.out.find("result won"), std::string::npos) << unnamed.out;

  // The notice names the scene given on the command line, and --frames still bounds the run.
  ProgramResult scene = run_scopeline({"--scene", "sandbox", "--frames", "10", "--data-dir", dir / "b"});
  EXPECT_EQ(scene.status, 0) << scene.err;
  EXPECT_EQ(scene.out.find("No display found: the bot plays scene 'sandbox' headless instead.\n"), 0u) << scene.out;

  // Even an empty script counts as the run's own input, so neither the notice nor the bot may
  // appear.
  write_file(dir / "none.jsonl", "");
  ProgramResult scripted = run_scopeline({"--scene", "sandbox", "--frames", "10", "--script", dir / "none.jsonl", "--data-dir", dir / "c"});
  EXPECT_EQ(scripted.status, 0) << scripted.err;
  EXPECT_EQ(scripted.out.find("No display"), std::string::npos) << scripted.out;
  EXPECT_EQ(scripted.out.find("autoplay"), std::string::npos) << scripted.out;
}

// Neither --frames nor --seconds is given, so only the program's own limit can end the run, with
// status 3. The near-empty scene and the low rate of 10 frames a second keep the work of getting
// there small.
TEST(Cli, HeadlessRunsStopAtTheTimeLimit) {
  TempDir dir;
  write_file(dir / "content/scenes/empty.json", R"({"objects": [{"name": "Only"}]})");
  ProgramResult r = run_scopeline({"--headless", "--scene", "empty", "--fps", "10", "--content", dir / "content", "--data-dir", dir / "data"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("900"), std::string::npos) << r.err;
}

// With --autoplay and --script the run ends when both are done: 2 s after the mission's end and
// 2 s after the script's last timed line; a line waiting for a message never sent holds nothing.
TEST(Cli, AutoplayWithAScriptEndsWhenBothAreDone) {
  TempDir dir;
  write_file(dir / "late.jsonl", "{\"after\": \"game_is_ended\", \"t\": 3, \"key\": \"F\", \"state\": \"down\"}\n");
  write_file(dir / "never.jsonl", "{\"after\": \"never_sent\", \"t\": 0, \"key\": \"F\", \"state\": \"down\"}\n");
  // Runs level 1 with the bot and returns the time at which the run ended. The seed is the same
  // for each call, so the missions match and the times can be subtracted; the data folder is named
  // after the run, so no progress carries over.
  auto real_time = [&](const std::string& name, const std::string& script) {
    std::vector<std::string> args = {"--headless", "--level", "1", "--autoplay", "--seed", "4", "--data-dir", dir / ("data-" + name),
                                     "--dump", dir / (name + ".json")};
    if (!script.empty()) {
      args.push_back("--script");
      args.push_back(dir / script);
    }
    ProgramResult r = run_scopeline(args);
    // An ASSERT would not compile here, since it returns without a value and this lambda returns a
    // double.
    EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
    return json::parse(read_file(dir / (name + ".json")))["real_time"].get<double>();
  };
  const double plain = real_time("plain", "");
  // The plain run ends 2 s after the mission. Here the key comes 3 s after the mission's end and
  // the run stops 2 s after that, at 5 s, which leaves a difference of 3.
  EXPECT_NEAR(real_time("late", "late.jsonl") - plain, 3.0, 0.05);
  EXPECT_NEAR(real_time("never", "never.jsonl"), plain, 0.05);
}

}  // namespace
}  // namespace sl::test
