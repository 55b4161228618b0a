#pragma once
// Input scripts: JSON lines of timed input (docs/script.md), read for --script and written by --record.
#include <optional>
#include <string>
#include <vector>

#include <deque>
#include <map>

#include "engine/core/service.h"
#include "engine/input/input.h"

namespace sl {

class World;

// A line timed from a message: `event.t` is seconds of unscaled time after `after` was first sent.
struct ScriptWaitLine {
  std::string after;
  InputEvent event;
};

struct ScriptResult {
  std::vector<InputEvent> events;     // timed from the start of the run
  std::vector<ScriptWaitLine> after;  // timed from a message, in file order
  std::vector<std::string> errors;    // "file:line: what is wrong"
  std::string label;                  // the file, for later messages
};

// Parses a whole script; every bad line is reported, none is applied when any is bad.
ScriptResult parse_input_script(const std::string& text, const std::string& label);
ScriptResult load_input_script(const std::string& path);
// Plays a script into its World's input: lines timed from the start at once, lines timed from
// a message ({"after": "game_is_ended", "t": 1.5, ...}) once that message is first sent (read
// from the message record, so WorldConfig::record_messages must be on for them).
class ScriptPlayer final : public Service {
 public:
  explicit ScriptPlayer(World& world) : world_(world) {}
  void play(ScriptResult script);
  // Every line has been queued and applied.
  bool done() const;
  // Every line with a known time has been applied (lines waiting for a message not yet sent do
  // not count).
  bool timed_done() const;
  // Lines still waiting for their message.
  size_t waiting() const { return waiting_.size(); }

  void after_late_update() override;
  Json dump() const override;
  const char* name() const override { return "input_script"; }

 private:
  void feed(double until);

  World& world_;
  std::string label_;
  std::deque<InputEvent> timed_;  // lines with a known time, not yet handed to the input
  std::vector<ScriptWaitLine> waiting_;
  std::map<std::string, double> first_sent_;  // message -> unscaled time it was first sent
  size_t scanned_ = 0;
  double last_scan_time_ = 0;
};

// One script line for an applied event, at the unscaled time it took effect.
std::string script_line(const InputEvent& e, double t);
// The SDL spelling of a key name ("escape" -> "Escape"), or nullopt for an unknown key.
std::optional<std::string> canonical_key_name(std::string_view name);

}  // namespace sl
