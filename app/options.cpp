/*
 * Turns the command-line words into an options record plus at most one error text. One pass runs
 * from left to right: each word either sets a flag or takes the next word as its value, which is
 * checked for form and range before the pass goes on. The first bad word ends the pass, and what
 * was stored before it stays in the result, so the caller has to look at the error before using
 * the options. Rules about pairs of options are checked after the pass, so their order on the
 * command line does not matter. Whether files, folders or scenes exist is left to the caller.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "frontend/names.h"

namespace scopeline {

// The text is printed exactly as it stands and is kept in step with parse_options by hand, so a
// new option needs a line here as well as a branch there.
const char* usage_text() {
  return R"(usage: scopeline [options]
  --headless              no window, no sound card
  --fps N                 fixed frame time 1/N (headless default 60)
  --scene NAME            open a scene directly
  --level N               open the gameplay scene on level N
  --seed N                repeatable random numbers
  --frames N              stop after N frames
  --seconds S             stop after S seconds of unscaled time
  --script FILE           play timed input from a JSON-lines file
  --autoplay              the built-in player bot plays the mission
  --autoplay-miss P       the bot misses (or hits the body) with a share P of its shots, 0 to 1
  --record FILE           write the input this run received as a script
  --size WxH              screen size (default 1280x720)
  --dump FILE             write the state as JSON at exit
  --screenshot FILE       save the last frame as PNG
  --data-dir DIR          settings, logs and analytics (default $XDG_DATA_HOME/scopeline)
  --content DIR           the content folder to use
  --check                 validate all content and exit
  --quality Q             drawing quality low, medium or high (default: chosen on the first start)
  --version               print the version
  --help                  print this help
)";
}

namespace {

// Reads a whole number that must fill the entire string and lie within lo to hi, both included;
// `out` keeps its old value on failure.
template <class T>
bool parse_int(const std::string& s, T& out, T lo, T hi) {
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end pointer catches trailing text: "60x" parses as 60 but stops one character early. Empty
  // text and numbers too large for T set `ec`.
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// std::stod throws on text without a number and on overflow, and the catch turns both into false.
// It also accepts "inf" and "nan", hence the finite check.
bool parse_double(const std::string& s, double& out) {
  try {
    size_t used = 0;
    double v = std::stod(s, &used);
    if (used != s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // run() treats a start without arguments as the plain demo, so even a lone flag turns that off.
  o.any_option = !args.empty();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following word and moves `i` past it, so the loop does not read it as an option. A
    // word starting with "--" is refused, so "--dump --headless" reports a missing value; "-1"
    // gets through to the range checks.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--")) {
        r.error = fmt::format("{} needs a value", a);
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    // Flags do not end the pass, so a bad word after --help is still reported as an error.
    if (a == "--headless") o.headless = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--check") o.check = true;
    else if (a == "--version") o.version = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--fps") {
      int n = 0;
      if (!value(v)) break;
      if (!parse_int(v, n, 1, 1000)) {
        r.error = fmt::format("--fps: expected a whole number from 1 to 1000, got '{}'", v);
        break;
      }
      o.fps = n;
    } else if (a == "--size") {
      if (!value(v)) break;
      size_t x = v.find('x');
      int w = 0, h = 0;
      // For "1280x720" the split is at index 4, giving "1280" and "720". A second "x" stays in the
      // height part and fails there.
      if (x == std::string::npos || !parse_int(v.substr(0, x), w, 16, 16384) || !parse_int(v.substr(x + 1), h, 16, 16384)) {
        r.error = fmt::format("--size: expected WxH such as 1280x720 (16 to 16384 each), got '{}'", v);
        break;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--scene") {
      if (!value(o.scene)) break;
    } else if (a == "--level") {
      int n = 0;
      if (!value(v)) break;
      if (!parse_int(v, n, 1, 1000)) {
        r.error = fmt::format("--level: expected a level number from 1, got '{}'", v);
        break;
      }
      o.level = n;
    } else if (a == "--seed") {
      if (!value(v)) break;
      uint64_t s = 0;
      if (!parse_int<uint64_t>(v, s, 0, UINT64_MAX)) {
        r.error = fmt::format("--seed: expected a whole number >= 0, got '{}'", v);
        break;
      }
      o.seed = s;
      o.seed_given = true;
    } else if (a == "--frames") {
      int64_t n = 0;
      if (!value(v)) break;
      // T is named because the plain 1 and the 64-bit bound would deduce different types.
      if (!parse_int<int64_t>(v, n, 1, int64_t(1) << 40)) {
        r.error = fmt::format("--frames: expected a whole number >= 1, got '{}'", v);
        break;
      }
      o.frames = n;
    } else if (a == "--autoplay-miss") {
      double p = 0;
      if (!value(v)) break;
      if (!parse_double(v, p) || !(p >= 0 && p <= 1)) {
        r.error = fmt::format("--autoplay-miss: expected a share from 0 to 1, got '{}'", v);
        break;
      }
      o.autoplay_miss = p;
    } else if (a == "--quality") {
      if (!value(o.quality)) break;
      if (o.quality != "low" && o.quality != "medium" && o.quality != "high") {
        r.error = fmt::format("--quality: expected low, medium or high, got '{}'", o.quality);
        break;
      }
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v)) break;
      if (!parse_double(v, s) || s <= 0) {
        r.error = fmt::format("--seconds: expected a number of seconds > 0, got '{}'", v);
        break;
      }
      o.seconds = s;
    } else if (a == "--script") {
      if (!value(o.script)) break;
    } else if (a == "--record") {
      if (!value(o.record)) break;
    } else if (a == "--dump") {
      if (!value(o.dump)) break;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) break;
    } else if (a == "--data-dir") {
      if (!value(o.data_dir)) break;
    } else if (a == "--content") {
      if (!value(o.content_dir)) break;
    } else {
      r.error = fmt::format("unknown option '{}' (see --help)", a);
      break;
    }
  }
  // A level number already picks the gameplay scene in run(), so another scene name would be
  // silently ignored; naming the gameplay scene itself is allowed.
  if (r.error.empty() && o.level && !o.scene.empty() && o.scene != scenes::gameplay.name)
    r.error = "--level opens the gameplay scene \"1\"; it cannot be combined with another --scene";
  if (r.error.empty() && o.frames && o.seconds) r.error = "--frames and --seconds cannot be combined";
  return r;
}

}  // namespace scopeline
