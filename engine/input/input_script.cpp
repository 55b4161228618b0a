/*
 * Turns lines of JSON into timed input events, plays those events into a World's input, and writes
 * an event back as such a line. The parser sorts good lines into two lists: those timed from the
 * start of the run and those timed from a message. The player holds the first list in a queue
 * ordered by time and passes its front to the input shortly before it is due. After late update it
 * reads new message records, gives lines whose message has now been sent a real time, merges them
 * into that queue, then feeds the input again.
 */
#include "engine/input/input_script.h"

#include <cctype>
#include <cmath>
#include <fmt/format.h>
#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/content_reader.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sl {

namespace {

std::vector<std::string> build_key_names() {
  std::vector<std::string> k;
  // The (1, c) arguments build a string of one copy of c, so this adds "A", "B" and so on.
  for (char c = 'A'; c <= 'Z'; ++c) k.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) k.emplace_back(1, c);
  for (int i = 1; i <= 12; ++i) k.push_back(fmt::format("F{}", i));
  for (int i = 0; i <= 9; ++i) k.push_back(fmt::format("Keypad {}", i));
  for (const char* n : {"Escape", "Space", "Return", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
                        "Left", "Right", "Up", "Down", "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt",
                        "Right Alt", "Left GUI", "Right GUI", "CapsLock", "Keypad Enter", "Keypad +", "Keypad -", "Keypad *",
                        "Keypad /", "Keypad .", "-", "=", "[", "]", "\\", ";", "'", ",", ".", "/", "`", "AC Back", "Menu"})
    k.emplace_back(n);
  return k;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast to uint8_t matters because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

}  // namespace

std::optional<std::string> canonical_key_name(std::string_view name) {
  // Built on the first call and kept. The search returns the list's own spelling, so "left shift"
  // and "LEFT SHIFT" both come out as "Left Shift".
  static const std::vector<std::string> names = build_key_names();
  for (auto& n : names)
    if (iequals(n, name)) return n;
  return std::nullopt;
}

ScriptResult parse_input_script(const std::string& text, const std::string& label) {
  using Json = nlohmann::json;
  ScriptResult r;
  r.label = label;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Times must not go backwards within one base, but the bases are independent: t 5 from the
  // start, then t 1 after a message, is fine, while a plain t 4 after those is an error.
  std::map<std::string, double> last_t;  // per time base: "" is the start of the run
  constexpr size_t k_max_errors = 100;   // a binary file must not print a million lines
  while (std::getline(in, line)) {
    ++number;
    // Tested before the next line is parsed, so the list holds at most 100 line errors plus this
    // closing notice.
    if (r.errors.size() >= k_max_errors) {
      r.errors.push_back(fmt::format("{}: more than {} bad lines; the rest is not checked", label, k_max_errors));
      break;
    }
    // Blank lines are skipped after the count went up, so reported numbers still match the file.
    // "\r" is in the set because getline leaves it on lines that end in CRLF.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto fail = [&](const std::string& what) { r.errors.push_back(fmt::format("{}:{}: {}", label, number, ContentReader::quote(what))); };
    // A line is one flat object: deeper nesting and numbers out of range are errors, not throws.
    std::vector<std::string> why;
    std::optional<Json> parsed = ContentReader::parse_json(line, "", ContentReader::limits(ContentKind::input_script).max_depth, why);
    if (!parsed || !parsed->is_object()) {
      // The reader's place is the line itself, already named: only its "what" is kept.
      std::string what = why.empty() ? "" : why.front().substr(std::min<size_t>(2, why.front().size()));
      if (what.starts_with("line ")) what = what.substr(std::min(what.size(), what.find(": ") + 2));
      fail(what.empty() ? "not a JSON object" : "not a JSON object (" + what + ")");
      continue;
    }
    Json& j = *parsed;
    // The contains test must come first: operator[] on a non-const object inserts a missing key as
    // null, and later checks would then see it.
    if (!j.contains("t") || !j["t"].is_number() || !std::isfinite(j["t"].get<double>()) || j["t"].get<double>() < 0) {
      fail("\"t\" must be a number of seconds >= 0");
      continue;
    }
    std::string after;
    if (j.contains("after")) {
      if (!j["after"].is_string() || j["after"].get<std::string>().empty()) {
        fail("\"after\" must be a message name");
        continue;
      }
      after = j["after"].get<std::string>();
      // Removed so that the lists given to allowed() below need not name it for each kind of line.
      j.erase("after");
    }
    InputEvent e;
    e.t = j["t"].get<double>();
    e.line = number;
    e.source = label;
    // A base seen for the first time starts at 0, which a valid t cannot be below. Equal times
    // pass, so several events may share one moment and keep file order.
    double& last = last_t[after];
    if (e.t < last) {
      fail(fmt::format("\"t\" {} is earlier than the line before ({})", e.t, last));
      continue;
    }
    last = e.t;
    // Reads the position into the event. With neither coordinate given and none required, it
    // succeeds and leaves the position at 0; one coordinate without the other is an error.
    auto point = [&](bool required) {
      if (!j.contains("x") && !j.contains("y") && !required) return true;
      if (!j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number()) {
        fail("needs \"x\" and \"y\" in pixels");
        return false;
      }
      e.position = {float(j["x"].get<double>()), float(j["y"].get<double>())};
      // Checked after narrowing to float, because a value such as 1e39 is finite as a double but
      // not as a float.
      if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) {
        fail("\"x\" and \"y\" must be finite");
        return false;
      }
      return true;
    };
    // Rejects keys that do not belong to this kind of line, so a misspelt optional key is reported
    // and not silently ignored.
    auto allowed = [&](std::initializer_list<const char*> keys) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : keys) ok |= it.key() == k;
        if (!ok) {
          fail(fmt::format("unknown key \"{}\"", it.key()));
          return false;
        }
      }
      return true;
    };
    // Exactly one must be present. The chain below depends on that: its last branch reads "wheel"
    // without testing for it.
    int kinds = int(j.contains("touch")) + int(j.contains("key")) + int(j.contains("click")) + int(j.contains("mouse")) + int(j.contains("wheel"));
    if (kinds != 1) {
      fail("a line has exactly one of \"touch\", \"key\", \"click\", \"mouse\", \"wheel\"");
      continue;
    }
    if (j.contains("touch")) {
      if (!allowed({"t", "touch", "id", "x", "y"})) continue;
      // A value that is not a string becomes "" and so ends in the error branch with the unknown
      // phases.
      std::string phase = j["touch"].is_string() ? j["touch"].get<std::string>() : "";
      if (phase == "down") e.kind = InputEvent::Kind::touch_down;
      else if (phase == "move") e.kind = InputEvent::Kind::touch_move;
      else if (phase == "up") e.kind = InputEvent::Kind::touch_up;
      else if (phase == "cancel") e.kind = InputEvent::Kind::touch_cancel;
      else {
        fail("\"touch\" must be \"down\", \"move\", \"up\" or \"cancel\"");
        continue;
      }
      // Compared as 64-bit before the cast to int, so 4294967296 is refused and not cut down to
      // finger 0.
      if (!j.contains("id") || !j["id"].is_number_integer() || j["id"].get<int64_t>() < 0 || j["id"].get<int64_t>() > 9) {
        fail("\"id\" must be a finger number 0..9");
        continue;
      }
      e.id = int(j["id"].get<int64_t>());
      if (!point(true)) continue;
    } else if (j.contains("key")) {
      if (!allowed({"t", "key", "state"})) continue;
      std::optional<std::string> name = j["key"].is_string() ? canonical_key_name(j["key"].get<std::string>()) : std::nullopt;
      if (!name) {
        fail(fmt::format("unknown key name {}", ContentReader::quote_json(j["key"])));
        continue;
      }
      e.key = *name;
      std::string state = j.contains("state") && j["state"].is_string() ? j["state"].get<std::string>() : "";
      if (state == "down") e.kind = InputEvent::Kind::key_down;
      else if (state == "up") e.kind = InputEvent::Kind::key_up;
      else {
        fail("\"state\" must be \"down\" or \"up\"");
        continue;
      }
    } else if (j.contains("click")) {
      if (!allowed({"t", "click"})) continue;
      if (!j["click"].is_string() || j["click"].get<std::string>().empty()) {
        fail("\"click\" must be an object path");
        continue;
      }
      e.kind = InputEvent::Kind::click;
      // The object path travels in the key field. Here it is only checked for being non-empty;
      // whether the object exists is not known at this point.
      e.key = j["click"].get<std::string>();
    } else if (j.contains("mouse")) {
      if (!allowed({"t", "mouse", "button", "x", "y"})) continue;
      std::string what = j["mouse"].is_string() ? j["mouse"].get<std::string>() : "";
      if (what == "down") e.kind = InputEvent::Kind::mouse_down;
      else if (what == "up") e.kind = InputEvent::Kind::mouse_up;
      else if (what == "move") e.kind = InputEvent::Kind::mouse_move;
      else {
        fail("\"mouse\" must be \"down\", \"up\" or \"move\"");
        continue;
      }
      if (e.kind != InputEvent::Kind::mouse_move) {
        if (!j.contains("button") || !j["button"].is_number_integer() || j["button"].get<int>() < 0 || j["button"].get<int>() > 2) {
          fail("\"button\" must be 0 (left), 1 (right) or 2 (middle)");
          continue;
        }
        e.id = j["button"].get<int>();
      }
      // A move and the left button need a position, as they drive the pointer. The right and
      // middle buttons may leave it out.
      if (!point(e.kind == InputEvent::Kind::mouse_move || e.id == 0)) continue;
    } else {
      if (!allowed({"t", "wheel"})) continue;
      if (!j["wheel"].is_number() || !std::isfinite(j["wheel"].get<double>())) {
        fail("\"wheel\" must be a number of notches");
        continue;
      }
      e.kind = InputEvent::Kind::wheel;
      e.wheel = float(j["wheel"].get<double>());
    }
    // An empty name can stand for "from the start" because an empty "after" was refused above.
    if (after.empty()) r.events.push_back(std::move(e));
    else r.after.push_back({std::move(after), std::move(e)});
  }
  // One bad line empties both lists, so callers tell failure by looking at the errors, not by the
  // absence of events.
  if (!r.errors.empty()) {
    r.events.clear();
    r.after.clear();
  }
  return r;
}

ScriptResult load_input_script(const std::string& path) {
  ScriptResult r;
  r.label = path;
  // A regular file of bounded size: a FIFO, a directory or /dev/zero is an error, not a wait.
  std::optional<std::string> text = ContentReader::read_file(path, path, ContentReader::limits(ContentKind::input_script).max_bytes, r.errors);
  if (!text) return r;
  return parse_input_script(*text, path);
}

// ---------------------------------------------------------------- playing

namespace {
// Lines are handed to the input a little ahead of their time, in time order, so the input's
// queue applies each on the first frame at or after it, as a script queued whole would. Ahead
// by a few frames only: a line timed from a message that comes due sooner than lines already
// handed over waits behind them.
constexpr double k_feed_before_start = 0.1;  // seconds: the first frames
constexpr int k_feed_frames = 3;             // frames of the last frame's length
}  // namespace

// Expects the events in time order, as the parser leaves them, because feed() looks no further
// than the front of the queue. The first feed happens here so that the opening frames have their
// input before after_late_update has run.
void ScriptPlayer::play(ScriptResult script) {
  label_ = script.label;
  timed_.assign(std::make_move_iterator(script.events.begin()), std::make_move_iterator(script.events.end()));
  waiting_ = std::move(script.after);
  if (!waiting_.empty() && !world_.config().record_messages)
    log::errorf("{}: lines timed from a message need the message record (WorldConfig::record_messages); they will not play", label_);
  feed(world_.time().unscaled_time + k_feed_before_start);
}

// Hands over lines up to and including the given time. They keep their own t, so the input still
// decides on which frame they apply.
void ScriptPlayer::feed(double until) {
  while (!timed_.empty() && timed_.front().t <= until) {
    world_.input().queue(std::move(timed_.front()));
    timed_.pop_front();
  }
}

// The order of the steps matters: new messages are recorded first, then waiting lines get their
// time, then the queue is fed. A line can thus reach the input in the same call that found its
// message.
void ScriptPlayer::after_late_update() {
  const double now = world_.time().unscaled_time;
  if (!waiting_.empty()) {
    const auto& sent = world_.messages();
    const int64_t frame = world_.time().frame_count;
    // scanned_ persists between calls, so a record is looked at once; this relies on the message
    // record growing at its end.
    for (; scanned_ < sent.size(); ++scanned_) {
      const MessageRecord& m = sent[scanned_];
      // Sent this frame: now; sent after last frame's scan (while objects were freed or a
      // scene started): that frame's time.
      if (!first_sent_.count(m.name)) first_sent_[m.name] = m.frame == frame ? now : last_scan_time_;
    }
    // A line whose message has been sent joins the timed lines at its place in time.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      auto base = first_sent_.find(it->after);
      if (base == first_sent_.end()) {
        ++it;
        continue;
      }
      // From here t counts from the start of the run: a line with t 1.5 whose message was first
      // sent at 12.0 becomes due at 13.5.
      it->event.t += base->second;
      // upper_bound places the line behind those with the same time, which keeps the queue sorted
      // and ties in their order of arrival.
      auto at = std::upper_bound(timed_.begin(), timed_.end(), it->event.t, [](double t, const InputEvent& e) { return t < e.t; });
      timed_.insert(at, std::move(it->event));
      it = waiting_.erase(it);
    }
  }
  // Updated even when no line waits, so it holds the time of the previous call when the next scan
  // needs it.
  last_scan_time_ = now;
  // At time 2.0 with a last frame of 0.02 seconds this feeds lines up to 2.06. The tiny extra term
  // keeps rounding from holding back a line that falls right on the limit.
  feed(now + k_feed_frames * double(world_.time().unscaled_delta_time) + 1e-9);
}

// An event can be in two places, the player's queue or the input's, so both must be empty. The
// input's queue counts whoever filled it, so live events also delay this.
bool ScriptPlayer::timed_done() const { return timed_.empty() && !world_.input().has_pending(); }
bool ScriptPlayer::done() const { return waiting_.empty() && timed_.empty() && !world_.input().has_pending(); }

Json ScriptPlayer::dump() const {
  // The label is empty until play() sets it, so a player without a script dumps as null.
  if (label_.empty()) return nullptr;
  Json waiting = Json::array();
  for (auto& w : waiting_) waiting.push_back({{"after", w.after}, {"line", w.event.line}});
  // The file's name only: a dump does not depend on where the run's files are.
  return Json{{"script", std::filesystem::path(label_).filename().string()}, {"waiting", waiting}};
}

// The time is the caller's t, not e.t, since an event may take effect later than it was due. The
// keys written for a kind are ones the parser accepts for it.
std::string script_line(const InputEvent& e, double t) {
  using Json = nlohmann::json;
  using K = InputEvent::Kind;
  // For example, 1.2345678 is written as 1.234567; rounding to 1.234568 would place the event
  // after the frame it belongs to.
  Json j;
  // Rounded down so a replay applies the event on the same frame.
  j["t"] = std::floor(t * 1e6) / 1e6;
  auto xy = [&] {
    j["x"] = e.position.x;
    j["y"] = e.position.y;
  };
  switch (e.kind) {
    case K::touch_down: j["touch"] = "down", j["id"] = e.id, xy(); break;
    case K::touch_move: j["touch"] = "move", j["id"] = e.id, xy(); break;
    case K::touch_up: j["touch"] = "up", j["id"] = e.id, xy(); break;
    case K::touch_cancel: j["touch"] = "cancel", j["id"] = e.id, xy(); break;
    case K::key_down: j["key"] = e.key, j["state"] = "down"; break;
    case K::key_up: j["key"] = e.key, j["state"] = "up"; break;
    case K::mouse_down: j["mouse"] = "down", j["button"] = e.id, xy(); break;
    case K::mouse_up: j["mouse"] = "up", j["button"] = e.id, xy(); break;
    case K::mouse_move: j["mouse"] = "move", xy(); break;
    case K::wheel: j["wheel"] = e.wheel; break;
    case K::click: j["click"] = e.key; break;
  }
  return j.dump();
}

}  // namespace sl
