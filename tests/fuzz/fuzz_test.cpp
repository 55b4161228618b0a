// Damaged content files: a seeded mutator over a small corpus of every kind the readers take.
// Each case must end (no crash, no hang: the readers are bounded) and a rejected file must say
// which file it was ("file: ...").
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/input/input_script.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/core/content_reader.h"
#include "engine/ui/graphics.h"
#include "frontend/Language_Changer_Manager.h"
#include "support/run_program.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& rel) { return read_file(std::string(SCOPELINE_TEST_FIXTURES) + "/" + rel); }

// What a reader said about one file: accepted, or the problems it gave.
struct Verdict {
  bool accepted = false;
  std::vector<std::string> errors;
};

struct Kind {
  const char* name;
  std::string folder;     // under the content folder
  std::string extension;  // with the dot
  std::function<std::string()> seed;
  // Reads content/folder/NAME.extension.
  std::function<Verdict(World& world, const std::string& name)> read;
};

template <class T>
Verdict load_asset(World& world, const std::string& name) {
  std::string err;
  bool ok = bool(world.assets().load<T>(name, err));
  return {ok, ok ? std::vector<std::string>{} : std::vector<std::string>{err}};
}

// The fixture triangle as a binary glTF: the JSON chunk, then the buffer as the BIN chunk.
std::string glb_seed() {
  const std::string bin = std::string("\0\0\0\0\0\0\0\0\0\0\0\0", 12) + std::string("\0\0\x80\x3f\0\0\0\0\0\0\0\0", 12) +
                          std::string("\0\0\0\0\0\0\x80\x3f\0\0\0\0", 12) + std::string("\0\0\x01\0\x02\0\0\0", 8);
  std::string json = R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}], )"
                     R"("buffers": [{"byteLength": 44}], "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}], )"
                     R"("accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}, {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]})";
  while (json.size() % 4) json += ' ';
  auto u32 = [](size_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  return "glTF" + u32(2) + u32(12 + 8 + json.size() + 8 + bin.size()) + u32(json.size()) + "JSON" + json + u32(bin.size()) + std::string("BIN\0", 4) + bin;
}

std::vector<Kind> kinds() {
  return {
      {"scene", "scenes", ".json",
       [] {
         return std::string(R"({"objects": [{"name": "A", "position": [1, 2, 3], "components": [{"type": "Light", "fields": {"intensity": 2}}],
           "children": [{"name": "B", "children": [{"name": "C", "template": "fuzz_base"}]}]}, {"name": "D", "layer": 3, "active": false}]})");
       },
       [](World& w, const std::string& name) {
         auto e = w.check_scene(name);
         return Verdict{e.empty(), e};
       }},
      {"template", "templates", ".json",
       [] { return std::string(R"({"name": "T", "tag": "x", "scale": [1, 1, 1], "children": [{"name": "U", "rotation": [0, 90, 0]}]})"); },
       [](World& w, const std::string& name) {
         auto e = w.check_template(name);
         return Verdict{e.empty(), e};
       }},
      {"material", "materials", ".json", [] { return fixture("materials/render_red.json"); }, load_asset<Material>},
      {"clip", "clips", ".json", [] { return fixture("clips/anim_steps.json"); }, load_asset<AnimationClip>},
      {"animator", "animators", ".json", [] { return fixture("animators/anim_soldier.json"); }, load_asset<AnimatorController>},
      {"model", "models", ".gltf", [] { return fixture("models/render_tri.gltf"); }, load_asset<Mesh>},
      {"model", "models", ".glb", glb_seed, load_asset<Mesh>},
      {"sound", "sounds", ".wav", [] { return fixture("sounds/audio_beep.wav"); }, load_asset<AudioClip>},
      {"sound", "sounds", ".ogg", [] { return fixture("sounds/audio_tone.ogg"); }, load_asset<AudioClip>},
      {"picture", "sprites", ".png", [] { return fixture("sprites/ui_box.png"); }, load_asset<Sprite>},
      {"input script", "scripts", ".jsonl",
       [] { return std::string("{\"t\": 0.5, \"key\": \"F\", \"state\": \"down\"}\n{\"t\": 1, \"touch\": \"down\", \"id\": 0, \"x\": 3, \"y\": 4}\n"
                               "{\"after\": \"game_is_ended\", \"t\": 1.5, \"click\": \"Canvas/Next\"}\n"); },
       [](World& w, const std::string& name) {
         ScriptResult r = load_input_script((w.config().content_dir / "scripts" / (name + ".jsonl")).string());
         return Verdict{r.errors.empty(), r.errors};
       }},
      {"language", "languages", ".xml", [] { return read_file(std::string(SCOPELINE_TEST_FIXTURES) + "/../../content/languages/arabic.xml"); },
       [](World& w, const std::string& name) {
         std::vector<std::string> errors;
         const std::string label = "languages/" + name + ".xml";
         auto text = ContentReader::read(w.config().content_dir, "languages/" + name + ".xml", ContentKind::language, label, errors);
         bool ok = text && Language_Changer_Manager::parse(*text, label, errors).has_value();
         return Verdict{ok, errors};
       }},
  };
}

// Damage that hostile files were seen to carry, beside plain byte noise.
const char* const k_tokens[] = {"1e400", "-1e400", "2147483648", "-2147483649", "18446744073709551616", "1e-30", "NaN", "null", "\"\"",
                                "\"../../x.bin\"", "\"/dev/zero\"", "[", "]", "{", "}", ",", ":", "\"", "\\u0000", "\xff\xfe", "\"children\": [",
                                "{\"name\": \"Z\", \"children\": [", "\"template\": \"fuzz_base\"", "\"count\": 1000000000"};

std::string mutate(std::string s, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
  int edits = 1 + int(rng() % 4);
  for (int k = 0; k < edits; ++k) {
    size_t at = pick(s.size() + 1);
    switch (rng() % 9) {
      case 0: if (!s.empty()) s[pick(s.size())] = char(rng()); break;
      case 1: s.insert(at, 1, char(rng())); break;
      case 2: s.erase(at, pick(16) + 1); break;
      case 3: s.insert(at, k_tokens[pick(std::size(k_tokens))]); break;
      case 4: s.resize(pick(s.size() + 1)); break;  // truncated
      case 5: {  // a region repeated, the way nesting grows
        size_t len = pick(32) + 1;
        std::string part = s.substr(at, len);
        for (int r = int(pick(64)); r > 0; --r) s.insert(at, part);
        break;
      }
      case 6: s.insert(at, std::string(pick(3) ? pick(400) : 30000, "[{"[rng() % 2])); break;  // deep nesting
      case 7: {  // a number replaced by an extreme one
        size_t d = s.find_first_of("0123456789", at);
        if (d != std::string::npos) s.replace(d, 1, k_tokens[pick(5)]);
        break;
      }
      default: s.insert(at, std::string(pick(5000), char('a' + pick(26)))); break;  // a long string
    }
  }
  return s;
}

bool located(const std::string& error, const Kind& kind, const std::string& name) {
  const std::string file = kind.folder + "/" + name + kind.extension;
  // Problems of a template a scene places are named by the template's file.
  return error.find(file) != std::string::npos || error.starts_with("templates/");
}

TEST(Fuzz, DamagedFilesOfEveryKindAreRejectedWithTheirNameAndNeverCrash) {
  TempDir dir;
  const fs::path content = fs::path(dir.path) / "content";
  for (const char* sub : {"scenes", "templates", "materials", "clips", "animators", "models", "sounds", "sprites", "scripts", "languages"})
    fs::create_directories(content / sub);
  // What the corpus refers to: the clips of the animator, the template of the scene.
  for (const char* clip : {"anim_at_zero", "anim_at_ten", "anim_ramp"}) write_file((content / "clips" / (std::string(clip) + ".json")).string(), fixture(std::string("clips/") + clip + ".json"));
  write_file((content / "templates/fuzz_base.json").string(), R"({"name": "Base", "children": [{"name": "Part"}]})");

  TestWorld w(content.string());
  // A fixed seed for the suite; SCOPELINE_FUZZ_SEED runs another series by hand.
  const char* seed_env = std::getenv("SCOPELINE_FUZZ_SEED");
  std::mt19937 rng(seed_env ? uint32_t(std::strtoul(seed_env, nullptr, 10)) : 20261224u);
  const int k_cases_per_kind = 500;
  // The readers' own messages are what the test checks; the log would print each of them again.
  log::set_stderr_level(LogLevel(int(LogLevel::error) + 1));
  int rejected = 0, total = 0;
  for (const Kind& kind : kinds()) {
    const std::string seed = kind.seed();
    ASSERT_FALSE(seed.empty()) << kind.name;
    for (int i = 0; i < k_cases_per_kind; ++i) {
      // A fresh name each case: accepted assets are cached by name.
      const std::string name = fmt::format("fuzz_{}_{}", kind.folder, i);
      const std::string data = i == 0 ? seed : mutate(seed, rng);
      const fs::path file = content / kind.folder / (name + kind.extension);
      write_file(file.string(), data);
      Verdict v = kind.read(*w, name);
      ++total;
      if (i == 0) {
        EXPECT_TRUE(v.accepted) << kind.name << " seed: " << (v.errors.empty() ? "" : v.errors.front());
      }
      if (!v.accepted) {
        ++rejected;
        ASSERT_FALSE(v.errors.empty()) << kind.name << " case " << i;
        for (auto& e : v.errors) {
          EXPECT_TRUE(located(e, kind, name)) << kind.name << " case " << i << ": " << e.substr(0, 300);
          // One line quotes little of the file: the label, a place and at most 200 characters.
          EXPECT_LT(e.size(), 1000u) << kind.name << " case " << i << ": " << e.substr(0, 300);
        }
      }
      fs::remove(file);
    }
  }
  log::set_stderr_level(LogLevel::info);
  // The mutator must actually damage most files, or the test shows nothing.
  EXPECT_GT(rejected, total / 2);
}

}  // namespace
}  // namespace sl::test
