// The hostile files that once crashed, hung or read out of bounds, one case each: every one is
// now a located error ("file: place: what"), and the game's loops over content always end.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "engine/anim/clip.h"
#include "engine/anim/detail/evaluator.h"
#include "engine/core/content_reader.h"
#include "engine/input/input_script.h"
#include "engine/nav/detail/nav_build.h"
#include "engine/render/mesh.h"
#include "engine/ui/graphics.h"
#include "support/run_program.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

namespace fs = std::filesystem;

// A content folder of its own, with files written per case.
struct Content {
  // Declared before root because members are initialised in declaration order and root is built
  // from dir.path.
  TempDir dir;
  // The content folder sits one level below the temporary folder, so a test can put a file beside
  // it that counts as outside the content.
  fs::path root = fs::path(dir.path) / "content";
  Content() {
    // The folders are made first because the symlink and fifo calls in the tests do not create
    // parent folders themselves.
    for (const char* sub : {"scenes", "templates", "models", "sprites", "clips", "scripts"}) fs::create_directories(root / sub);
  }
  void put(const std::string& rel, const std::string& text) { write_file((root / rel).string(), text); }
};

// Matches by substring, so want may be just the start of a message. An empty list gives false, so
// a file accepted by mistake fails the check too.
bool has(const std::vector<std::string>& lines, const std::string& want) {
  for (auto& l : lines)
    if (l.find(want) != std::string::npos) return true;
  return false;
}

// Joins the errors for a failure message. Each is cut to 300 characters, so a reader that quotes a
// huge file back cannot flood the test output.
std::string all(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += l.substr(0, 300) + "\n";
  return out;
}

// ---------------------------------------------------------------- models

// One triangle: 3 positions (36 bytes) and 3 u16 indices, as base64 in a data URI.
constexpr const char* k_tri_buffer = "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAACAPwAAAAAAAAAAAAABAAIAAAA=";

// Builds a glTF from JSON fragments, so that a case damages one part and keeps the rest sound. Two
// parameters are spliced in raw: extra is one or more whole members, and attributes also closes
// its own object and carries the "indices" member, which is why its default looks unbalanced.
std::string model(const std::string& accessors, const std::string& views = R"([{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}])",
                  const std::string& buffers = std::string(R"([{"byteLength": 44, "uri": ")") + k_tri_buffer + R"("}])",
                  const std::string& nodes = R"([{"mesh": 0}])", const std::string& extra = R"("scenes": [{"nodes": [0]}])",
                  const std::string& attributes = R"({"POSITION": 0}, "indices": 1)") {
  return R"({"asset": {"version": "2.0"}, )" + extra + R"(, "nodes": )" + nodes + R"(, "meshes": [{"primitives": [{"attributes": )" +
         attributes + R"(}]}], "buffers": )" + buffers + R"(, "bufferViews": )" + views + R"(, "accessors": )" + accessors + "}";
}

// These fill the default views exactly: 3 positions of 12 bytes take the 36 byte view, 3 indices
// of 2 bytes the 6 byte one. Any larger count or offset therefore runs past the end.
const std::string k_good_accessors =
    R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}, {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])";

// Needs at least one level, since the leaf is appended after a comma. With 30 levels, nodes 0 to
// 29 each name the next one twice and node 30 is the leaf: 31 nodes, but 2^30 (about a billion)
// paths for a loader that walks each path.
std::string shared_children(int levels) {
  // Every node has the next one as both of its children: 2^levels paths through `levels` nodes.
  std::string nodes = "[";
  for (int i = 0; i < levels; ++i) nodes += fmt::format("{}{{\"mesh\": 0, \"children\": [{}, {}]}}", i ? ", " : "", i + 1, i + 1);
  nodes += fmt::format(", {{\"mesh\": 0}}]");
  return nodes;
}

// Builds a binary glTF with a JSON chunk and no BIN chunk. The override replaces only the length
// written for the chunk, and 0 means the real one. The total stays true: 12 bytes of file header,
// 8 of chunk header, then the JSON.
std::string glb(const std::string& json, uint32_t json_len_override = 0) {
  std::string j = json;
  while (j.size() % 4) j += ' ';
  // Little-endian, lowest byte first, as the binary glTF format requires.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  std::string out = "glTF" + u32(2) + u32(uint32_t(20 + j.size())) + u32(json_len_override ? json_len_override : uint32_t(j.size())) + "JSON" + j;
  return out;
}

// Writes every damaged model, then loads each by name and checks two things apart: that the error
// starts from the right file, and that it gives the expected reason.
TEST(HostileModels, BadIndicesOffsetsCountsAndPathsAreLocatedErrors) {
  // Same text as the defaults of model(). C++ arguments can be left out only from the end, so a
  // case that changes a later one has to pass these again.
  const std::string tri_views = R"([{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}])";
  const std::string tri_buffers = std::string(R"([{"byteLength": 44, "uri": ")") + k_tri_buffer + R"("}])";
  // The name serves as both file name and asset name, and expect is a part of the message. The
  // numbers are picked to cross one limit: view_past_buffer wants bytes 40 to 76 of a 44 byte
  // buffer, offset_past_view wants 30 + 36 = 66 bytes of a 36 byte view.
  struct Case {
    const char* name;
    std::string file;
    const char* expect;
  } cases[] = {
      {"huge_accessor", model(k_good_accessors, tri_views, tri_buffers, R"([{"mesh": 0}])", R"("scenes": [{"nodes": [0]}])", R"({"POSITION": 2147483647}, "indices": 1)"),
       "accessor 2147483647 of 2"},
      {"small_bad_accessor", model(k_good_accessors, tri_views, tri_buffers, R"([{"mesh": 0}])", R"("scenes": [{"nodes": [0]}])", R"({"POSITION": 0}, "indices": 5)"),
       "accessor out of bounds"},
      {"bad_view", model(R"([{"bufferView": 9, "componentType": 5126, "count": 3, "type": "VEC3"}, {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])"),
       "buffer view 9 of 2"},
      {"bad_buffer", model(k_good_accessors, R"([{"buffer": 3, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}])"), "buffer 3 of 1"},
      {"view_past_buffer", model(k_good_accessors, R"([{"buffer": 0, "byteOffset": 40, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}])"),
       "past buffer 0"},
      {"offset_past_view", model(R"([{"bufferView": 0, "byteOffset": 30, "componentType": 5126, "count": 3, "type": "VEC3"}, {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])"),
       "read past its buffer view"},
      {"billion_vertices", model(R"([{"bufferView": 0, "componentType": 5126, "count": 1000000000, "type": "VEC3"}, {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])"),
       "over the limit"},
      {"bad_stride", model(k_good_accessors, R"([{"buffer": 0, "byteLength": 36, "byteStride": 2}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}])"), "byteStride"},
      {"bad_component", model(R"([{"bufferView": 0, "componentType": 9999, "count": 3, "type": "VEC3"}, {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])"),
       "componentType"},
      {"bad_default_scene", model(k_good_accessors, tri_views, tri_buffers, R"([{"mesh": 0}])", R"("scene": 7, "scenes": [{"nodes": [0]}])"), "scene 7 of 1"},
      {"buffer_outside", model(k_good_accessors, tri_views, R"([{"byteLength": 44, "uri": "../../x.bin"}])"), "outside the content folder"},
      {"shared_children", model(k_good_accessors, tri_views, tri_buffers, shared_children(30)), "node paths"},
      {"deep_extras", model(k_good_accessors, tri_views, tri_buffers, R"([{"mesh": 0}])", R"("extras": )" + std::string(100000, '[') + std::string(100000, ']') + R"(, "scenes": [{"nodes": [0]}])"),
       "nested deeper than"},
      {"huge_number", model(k_good_accessors, tri_views, tri_buffers, R"([{"mesh": 0, "translation": [1e400, 0, 0]}])"), "models/huge_number.gltf: "},
  };
  Content c;
  // A file outside the content folder that the bad URI would reach.
  write_file((fs::path(c.dir.path) / "x.bin").string(), std::string(44, '\0'));
  for (auto& k : cases) c.put(std::string("models/") + k.name + ".gltf", k.file);
  // The 29 characters of JSON are padded to 32, while the chunk claims 4000 bytes, far more than
  // the file holds.
  c.put("models/bad_glb.glb", glb(R"({"asset": {"version": "2.0"}})", 4000));
  // Five bytes: the magic and one byte of the version, so even the 12 byte header is incomplete.
  c.put("models/truncated_glb.glb", "glTF\x02");
  TestWorld w(c.root.string());
  for (auto& k : cases) {
    std::string err;
    EXPECT_FALSE(w->assets().load<Mesh>(k.name, err)) << k.name;
    EXPECT_NE(err.find(std::string("models/") + k.name + ".gltf: "), std::string::npos) << k.name << ": " << err;
    EXPECT_NE(err.find(k.expect), std::string::npos) << k.name << ": " << err.substr(0, 300);
  }
  // Only the file label is fixed for the binary cases; the wording of the reason is left open.
  for (const char* name : {"bad_glb", "truncated_glb"}) {
    std::string err;
    EXPECT_FALSE(w->assets().load<Mesh>(name, err)) << name;
    EXPECT_NE(err.find(std::string("models/") + name + ".glb: "), std::string::npos) << err;
  }
  // The undamaged model still loads.
  c.put("models/fine.gltf", model(k_good_accessors));
  std::string err;
  auto mesh = w->assets().load<Mesh>("fine", err);
  // Fatal on failure, since the next check dereferences the mesh.
  ASSERT_TRUE(mesh) << err;
  EXPECT_EQ(mesh->indices.size(), 3u);
}

// ---------------------------------------------------------------- scenes and templates

std::string nested_children(int levels) {
  // Each level opens an object and an array, so the JSON depth is 2 * levels + 3 with the outer
  // pair and the leaf. 100 levels give 203, within the 256 allowed, and 20000 give 40003.
  std::string s = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) s += R"({"name": "N", "children": [)";
  s += R"({"name": "Leaf"})";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s + "]}";
}

TEST(HostileScenes, DeepNestingHugeNumbersAndSpecialFilesAreLocatedErrors) {
  Content c;
  c.put("scenes/deep_json.json", nested_children(20000));
  c.put("scenes/deep_objects.json", nested_children(100));  // within the JSON depth, past the object depth
  // The brackets balance, so this is well-formed JSON and depth is the only ground to refuse it.
  c.put("scenes/deep_field.json", R"({"objects": [{"name": "A", "position": )" + std::string(50000, '[') + std::string(50000, ']') + "}]}");
  c.put("scenes/huge_number.json", "{\"objects\": [\n{\"name\": \"A\", \"position\": [1e400, 0, 0]}]}");
  // A key of 1048576 characters. The error has to quote only its beginning to pass the length
  // check below.
  c.put("scenes/long_key.json", R"({"objects": [{"name": "A", ")" + std::string(1 << 20, 'k') + R"(": 1}]})");
  // This scene and the next are sound themselves. The fault lies in the template they place, so
  // the error must carry the template's file name.
  c.put("scenes/uses_zero.json", R"({"objects": [{"name": "A", "template": "zero"}]})");
  c.put("scenes/uses_fifo.json", R"({"objects": [{"name": "A", "template": "fifo"}]})");
  // /dev/zero has no end, so a reader that followed the link and read to the end would never
  // return.
  fs::create_symlink("/dev/zero", c.root / "templates/zero.json");
  // Opening a fifo for reading normally blocks until a writer comes, and none does here. The
  // assert keeps the case from silently testing a missing file instead.
  ASSERT_EQ(::mkfifo((c.root / "templates/fifo.json").c_str(), 0600), 0);
  fs::create_directories(c.root / "scenes/folder.json");
  TestWorld w(c.root.string());
  struct Case {
    const char* scene;
    const char* expect;
  } cases[] = {
      {"deep_json", "scenes/deep_json.json: line 1: nested deeper than 256 levels"},
      {"deep_objects", "scenes/deep_objects.json: "},
      {"deep_field", "scenes/deep_field.json: line 1: nested deeper than"},
      {"huge_number", "scenes/huge_number.json: line 2: a number out of range"},
      {"long_key", "scenes/long_key.json: A: unknown key 'kkkk"},
      {"uses_zero", "templates/zero.json: '"},
      {"uses_fifo", "templates/fifo.json: not a regular file"},
  };
  for (auto& k : cases) {
    std::vector<std::string> errors = w->check_scene(k.scene);
    EXPECT_TRUE(has(errors, k.expect)) << k.scene << ":\n" << all(errors);
    for (auto& e : errors) EXPECT_LT(e.size(), 500u) << k.scene << ": " << e.substr(0, 300);
  }
  // The table checks only the file label for this scene; here the reason is checked, which shows
  // that the object limit of 64 refused it and not the JSON limit.
  EXPECT_TRUE(has(w->check_scene("deep_objects"), "children nested deeper than 64 levels"));
  EXPECT_TRUE(has(w->check_template("zero"), "leads outside the content folder"));
  // A running game is refused the same files, with the same words, and does not start them.
  EXPECT_TRUE(has(w->load_scene_now("deep_json"), "nested deeper than 256 levels"));
  // A directory with a scene's file name. Some error is required, but its wording is not fixed.
  EXPECT_FALSE(w->load_scene_now("folder").empty());
}

TEST(HostileScenes, AHugePropCountIsRefusedByItsLimit) {
  Content c;
  // The template exists, so the reference to it is not what gets the scene refused.
  c.put("templates/crate.json", R"({"name": "Crate"})");
  c.put("scenes/props.json", R"({"objects": [{"name": "Field", "components": [{"type": "sandbox_prop_field",
    "fields": {"prop": "template:crate", "count": 2147483647, "columns": 20, "spacing": 2.5}}]}]})");
  TestWorld w(c.root.string());
  std::vector<std::string> errors = w->check_scene("props");
  // 2147483647 is the largest signed 32-bit value, so it is a legal integer and only the field's
  // own range can refuse it.
  EXPECT_TRUE(has(errors, "scenes/props.json: Field: sandbox_prop_field.count: 2147483647 is outside 0..100000")) << all(errors);
}

// ---------------------------------------------------------------- pictures, clips, navigation

TEST(HostilePictures, APictureOverThePixelLimitIsRefusedFromItsHeader) {
  Content c;
  // Makes a PNG that stops after its first chunk: signature, a 13 byte IHDR (two sizes of 4 bytes
  // and 5 more), then four zero bytes in the checksum's place. No pixel data follows, so the size
  // error can come only from the header.
  auto png_header = [](uint32_t w, uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Highest byte first, the PNG order, opposite to the glTF helper above.
    for (uint32_t v : {w, h}) s += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return s + std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
  };
  // 16384 x 16384 is 268435456 pixels, 16 times the limit, and each side is twice its own limit.
  c.put("sprites/huge.png", png_header(16384, 16384));
  c.put("sprites/not_png.png", "GIF89a");
  TestWorld w(c.root.string());
  std::string err;
  EXPECT_FALSE(w->assets().load<Sprite>("huge", err));
  EXPECT_EQ(err, "sprites/huge.png: 16384 x 16384 pixels is over the limit (16777216 pixels, 8192 a side)");
  EXPECT_FALSE(w->assets().load<Sprite>("not_png", err));
  // The whole text is compared and err still held the previous message, so the loader must replace
  // it, not append to it.
  EXPECT_EQ(err, "sprites/not_png.png: not a PNG picture");
}

TEST(HostileClips, ATinyLengthIsRefusedAndEventSeriesAlwaysEnd) {
  std::vector<std::string> errors;
  EXPECT_FALSE(parse_clip(Json::parse(R"({"length": 1e-30, "events": [{"time": 0, "function": "ping"}]})"), "tiny", "clips/tiny.json", errors));
  EXPECT_TRUE(has(errors, "clips/tiny.json: length: 1e-30 s is shorter than the shortest clip")) << all(errors);

  // A clip made in code still cannot stall the frame: the series stops when time stops advancing.
  TestWorld w;
  SceneObject& o = w->create_object("Target");
  Recorder* r = o.add_component<Recorder>();
  AnimationClip clip;
  // Set directly on the struct, which bypasses the length check that parse_clip makes.
  clip.length = 1e-30f;
  clip.events.push_back({0, "ping", {}});
  // The 1/60 s window would hold about 1.7e28 repeats of this clip. Near 100.0 neighbouring
  // doubles are about 1.4e-14 apart, so adding 1e-30 does not move the time at all, and a loop
  // waiting for it to reach the window's end would spin forever.
  for (WrapMode mode : {WrapMode::loop, WrapMode::ping_pong})
    anim_detail::fire_events(o, clip, mode, 100.0, 100.0 + 1.0 / 60.0, false, Ref<Component>(r));
  EXPECT_LE(r->heard.size(), 512u);
}

TEST(HostileNavigation, HugeBoundsAreRefusedBeforeRecastAllocates) {
  detail::NavBox box;
  // The three low bits of i choose x, y and z, giving all eight corners: i = 5 sets bits 0 and 2,
  // so it is (1e30, 0, 1e30). The values are huge but finite, so a test for infinity would not
  // catch them.
  for (int i = 0; i < 8; ++i) box.corners[i] = Vec3((i & 1) ? 1e30f : -1e30f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1e30f : -1e30f);
  NavBuildSettings s;
  int polygons = 0;
  std::string error;
  dtNavMesh* mesh = detail::build_nav_mesh({box}, s, polygons, error);
  EXPECT_EQ(mesh, nullptr);
  EXPECT_NE(error.find("over the limit"), std::string::npos) << error;
}

// ---------------------------------------------------------------- input scripts

TEST(HostileScripts, SpecialFilesDeepLinesAndHugeNumbersAreLocatedErrors) {
  Content c;
  const fs::path fifo = c.root / "scripts/fifo.jsonl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The loader takes a plain path, not a name under the content folder, so a device, a fifo, a
  // directory and an absent file can each be given directly.
  struct Case {
    std::string path;
    const char* expect;
  } cases[] = {
      {"/dev/zero", "/dev/zero: not a regular file"},
      {fifo.string(), "fifo.jsonl: not a regular file"},
      {(c.root / "scripts").string(), "scripts: "},
      {(c.root / "scripts/none.jsonl").string(), "none.jsonl: no such file"},
  };
  for (auto& k : cases) {
    ScriptResult r = load_input_script(k.path);
    EXPECT_TRUE(has(r.errors, k.expect)) << k.path << ":\n" << all(r.errors);
  }
  ScriptResult deep = parse_input_script("{\"t\": 0, \"key\": \"F\", \"state\": \"down\"}\n{\"t\": 1, \"key\": " + std::string(100000, '[') + "}\n"
                                         "{\"t\": 1e400, \"key\": \"F\", \"state\": \"up\"}\n{\"t\": 2, \"key\": \"" + std::string(100000, 'x') + "\", \"state\": \"up\"}\n",
                                         "s.jsonl");
  EXPECT_TRUE(has(deep.errors, "s.jsonl:2: not a JSON object (nested deeper than 16 levels)")) << all(deep.errors);
  EXPECT_TRUE(has(deep.errors, "s.jsonl:3: not a JSON object (a number out of range")) << all(deep.errors);
  EXPECT_TRUE(has(deep.errors, "s.jsonl:4: unknown key name \"xxx")) << all(deep.errors);
  for (auto& e : deep.errors) EXPECT_LT(e.size(), 300u);
  // One bad line voids the script: even the good first line yields no event.
  EXPECT_TRUE(deep.events.empty());
}

TEST(InputScriptAfter, LinesTimedFromAMessagePlayThatLongAfterItIsFirstSent) {
  ScriptResult s = parse_input_script(
      "{\"t\": 0.1, \"key\": \"A\", \"state\": \"down\"}\n"
      "{\"after\": \"ping\", \"t\": 0.5, \"key\": \"B\", \"state\": \"down\"}\n"
      "{\"after\": \"ping\", \"t\": 0.25, \"key\": \"C\", \"state\": \"down\"}\n"
      "{\"after\": \"never\", \"t\": 0, \"key\": \"D\", \"state\": \"down\"}\n"
      "{\"after\": 3, \"t\": 0, \"key\": \"D\", \"state\": \"down\"}\n",
      "a.jsonl");
  ASSERT_EQ(s.errors.size(), 2u) << all(s.errors);
  EXPECT_TRUE(has(s.errors, "a.jsonl:3: \"t\" 0.25 is earlier than the line before (0.5)"));
  EXPECT_TRUE(has(s.errors, "a.jsonl:5: \"after\" must be a message name"));

  s = parse_input_script(
      "{\"t\": 0.1, \"key\": \"A\", \"state\": \"down\"}\n"
      "{\"after\": \"ping\", \"t\": 0.5, \"key\": \"B\", \"state\": \"down\"}\n"
      "{\"after\": \"never\", \"t\": 0, \"key\": \"D\", \"state\": \"down\"}\n",
      "a.jsonl");
  ASSERT_TRUE(s.errors.empty()) << all(s.errors);
  // Lines with a plain time go to events, lines tied to a message go to after.
  EXPECT_EQ(s.events.size(), 1u);
  ASSERT_EQ(s.after.size(), 2u);

  WorldConfig cfg;
  cfg.content_dir = SCOPELINE_TEST_FIXTURES;
  cfg.record_messages = true;
  World world(cfg);
  SceneObject& o = world.create_object("Target");
  o.add_component<Recorder>();
  ScriptPlayer* player = world.service<ScriptPlayer>();
  ASSERT_NE(player, nullptr);
  // The script is moved into the player, so s must not be read from here on.
  player->play(std::move(s));
  std::map<std::string, double> down;  // key -> unscaled time of the frame that applied its press
  const float dt = 1.0f / 60.0f;
  double sent_at = -1;
  // 180 frames are 3 s. The message goes out after the 60th step, at about 1 s, so B is due near
  // 1.5 s and has ample frames left.
  for (int f = 0; f < 180; ++f) {
    world.step(dt);
    for (auto& e : world.input().applied())
      if (e.kind == InputEvent::Kind::key_down && !down.count(e.key)) down[e.key] = world.time().unscaled_time;
    // Sent between two steps, so the time noted is that of the frame just finished.
    if (f == 59) {
      world.send_message(o, "ping");
      sent_at = world.time().unscaled_time;
    }
  }
  // A key that was never pressed gives -1, which fails the lower bounds below instead of passing
  // unnoticed.
  auto down_time = [&](const char* key) { return down.count(key) ? down[key] : -1.0; };
  const double b_seen = down_time("B");
  // The tiny margin absorbs rounding in a time summed from many frame steps.
  EXPECT_GE(down_time("A") + 1e-9, 0.1);
  EXPECT_LT(down_time("A"), 0.1 + dt);
  ASSERT_GT(sent_at, 0);
  // Pressed on the first frame at or after 0.5 s past the message.
  EXPECT_GE(b_seen + 1e-9, sent_at + 0.5);
  EXPECT_LT(b_seen, sent_at + 0.5 + dt + 1e-6);
  EXPECT_EQ(player->waiting(), 1u);  // "never" was never sent
  // A line still waiting for its message keeps the player from being done.
  EXPECT_FALSE(player->done());
}

}  // namespace
}  // namespace sl::test
