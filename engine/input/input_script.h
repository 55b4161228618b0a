#pragma once
// Input scripts: JSON lines of timed input (docs/script.md), read for --script and written by --record.
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace sl {

struct ScriptResult {
  std::vector<InputEvent> events;
  std::vector<std::string> errors;  // "file:line: what is wrong"
};

// Parses a whole script; every bad line is reported, none is applied when any is bad.
ScriptResult parse_input_script(const std::string& text, const std::string& label);
ScriptResult load_input_script(const std::string& path);
// One script line for an applied event, at the unscaled time it took effect.
std::string script_line(const InputEvent& e, double t);
// The SDL spelling of a key name ("escape" -> "Escape"), or nullopt for an unknown key.
std::optional<std::string> canonical_key_name(std::string_view name);

}  // namespace sl
