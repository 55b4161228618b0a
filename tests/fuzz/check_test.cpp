// --check opens every asset with the game's limits and names each problem once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/run_program.h"

namespace sl::test {
namespace {

namespace fs = std::filesystem;

// Fills a content folder with one fault per kind of asset and runs the real program on it. All
// problems must appear in a single run, so the check may not stop at the first one.
TEST(CheckOption, OpensPicturesModelsClipsAndSoundsAndReportsEachProblemOnce) {
  TempDir dir;
  const fs::path c = fs::path(dir.path) / "content";
  for (const char* sub : {"scenes", "templates", "clips", "models", "sprites", "sounds", "textures"}) fs::create_directories(c / sub);
  // Explicit lengths keep the zero bytes, at which a plain C string would end. No picture data
  // follows, so the size limit has to be applied from the header alone.
  std::string huge_png = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0d", 4) + "IHDR" + std::string("\0\0\x40\0\0\0\x40\0", 8) + std::string(9, '\0');
  write_file((c / "sprites/huge.png").string(), huge_png);
  write_file((c / "textures/huge.png").string(), huge_png);
  // The length is positive, so a test for zero or less would let it pass.
  write_file((c / "clips/tiny.json").string(), R"({"length": 1e-30, "events": [{"time": 0, "function": "ping"}]})");
  // The node refers to mesh 3 in a model that has no meshes.
  write_file((c / "models/bad.gltf").string(), R"({"asset": {"version": "2.0"}, "nodes": [{"mesh": 3}]})");
  write_file((c / "sounds/noise.wav").string(), "RIFF----WAVEjunk");
  // Two scenes place the same broken template: its problem is printed once.
  write_file((c / "templates/broken.json").string(), R"({"name": "B", "colour": 1})");
  write_file((c / "scenes/a.json").string(), R"({"objects": [{"name": "X", "template": "broken"}]})");
  write_file((c / "scenes/b.json").string(), R"({"objects": [{"name": "Y", "template": "broken"}]})");
  ProgramResult r = run_scopeline({"--check", "--content", c.string()});
  EXPECT_EQ(r.status, 1);
  for (const char* part : {"sprites/huge.png: 16384 x 16384 pixels is over the limit", "textures/huge.png: 16384 x 16384 pixels is over the limit",
                           "clips/tiny.json: length: 1e-30 s is shorter than the shortest clip", "models/bad.gltf: ", "sounds/noise.wav: ",
                           "templates/broken.json: B: unknown key 'colour'"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  const std::string once = "templates/broken.json: B: unknown key 'colour'";
  size_t first = r.out.find(once);
  // Searches again just past the first hit; any second hit means the shared template was reported
  // once per scene.
  EXPECT_EQ(r.out.find(once, first + 1), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find(once), std::string::npos) << "printed on stderr as well:\n" << r.err;
}

}  // namespace
}  // namespace sl::test
