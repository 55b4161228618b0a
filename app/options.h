#pragma once
// The command line of scopeline (README and docs/ describe it).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scopeline {

struct Options {
  bool headless = false;
  std::optional<int> fps;            // fixed frame rate; headless runs default to 60
  int width = 1280, height = 720;
  std::string scene;                 // empty: the default first scene
  std::optional<int> level;
  uint64_t seed = 1;
  bool seed_given = false;
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  std::string script, record, dump, screenshot, data_dir, content_dir;
  bool autoplay = false;
  double autoplay_miss = 0;          // share of the bot's shots that are not head shots, 0..1
  std::string quality;               // "low", "medium" or "high"; empty: the stored choice
  bool check = false;
  bool version = false;
  bool help = false;
  bool any_option = false;           // false for a plain `scopeline`
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the line was good
};

ParseResult parse_options(const std::vector<std::string>& args);
const char* usage_text();

}  // namespace scopeline
