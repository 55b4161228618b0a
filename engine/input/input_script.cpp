#include "engine/input/input_script.h"

#include <cctype>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sl {

namespace {

std::vector<std::string> build_key_names() {
  std::vector<std::string> k;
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
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

}  // namespace

std::optional<std::string> canonical_key_name(std::string_view name) {
  static const std::vector<std::string> names = build_key_names();
  for (auto& n : names)
    if (iequals(n, name)) return n;
  return std::nullopt;
}

ScriptResult parse_input_script(const std::string& text, const std::string& label) {
  using Json = nlohmann::json;
  ScriptResult r;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  double last_t = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto fail = [&](const std::string& what) { r.errors.push_back(fmt::format("{}:{}: {}", label, number, what)); };
    Json j;
    try {
      j = Json::parse(line);
    } catch (const Json::parse_error&) {
      fail("not a JSON object");
      continue;
    }
    if (!j.is_object()) {
      fail("not a JSON object");
      continue;
    }
    if (!j.contains("t") || !j["t"].is_number() || !std::isfinite(j["t"].get<double>()) || j["t"].get<double>() < 0) {
      fail("\"t\" must be a number of seconds >= 0");
      continue;
    }
    InputEvent e;
    e.t = j["t"].get<double>();
    e.line = number;
    if (e.t < last_t) {
      fail(fmt::format("\"t\" {} is earlier than the line before ({})", e.t, last_t));
      continue;
    }
    last_t = e.t;
    auto point = [&](bool required) {
      if (!j.contains("x") && !j.contains("y") && !required) return true;
      if (!j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number()) {
        fail("needs \"x\" and \"y\" in pixels");
        return false;
      }
      e.position = {float(j["x"].get<double>()), float(j["y"].get<double>())};
      if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) {
        fail("\"x\" and \"y\" must be finite");
        return false;
      }
      return true;
    };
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
    int kinds = int(j.contains("touch")) + int(j.contains("key")) + int(j.contains("click")) + int(j.contains("mouse")) + int(j.contains("wheel"));
    if (kinds != 1) {
      fail("a line has exactly one of \"touch\", \"key\", \"click\", \"mouse\", \"wheel\"");
      continue;
    }
    if (j.contains("touch")) {
      if (!allowed({"t", "touch", "id", "x", "y"})) continue;
      std::string phase = j["touch"].is_string() ? j["touch"].get<std::string>() : "";
      if (phase == "down") e.kind = InputEvent::Kind::touch_down;
      else if (phase == "move") e.kind = InputEvent::Kind::touch_move;
      else if (phase == "up") e.kind = InputEvent::Kind::touch_up;
      else if (phase == "cancel") e.kind = InputEvent::Kind::touch_cancel;
      else {
        fail("\"touch\" must be \"down\", \"move\", \"up\" or \"cancel\"");
        continue;
      }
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
        fail(fmt::format("unknown key name {}", j["key"].dump()));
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
    r.events.push_back(std::move(e));
  }
  if (!r.errors.empty()) r.events.clear();
  return r;
}

ScriptResult load_input_script(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{}, {fmt::format("{}: cannot be read", path)}};
  std::stringstream ss;
  ss << in.rdbuf();
  return parse_input_script(ss.str(), path);
}

std::string script_line(const InputEvent& e, double t) {
  using Json = nlohmann::json;
  using K = InputEvent::Kind;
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
