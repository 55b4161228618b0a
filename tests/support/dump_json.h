#pragma once
// Reading the game's --dump in end-to-end tests: objects by path, component fields by type.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sl::test {

// The file's JSON, or a discarded value when it is missing or broken.
inline nlohmann::json read_json(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

inline const nlohmann::json* object_at(const nlohmann::json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

inline bool active_at(const nlohmann::json& dump, const std::string& path) {
  const nlohmann::json* o = object_at(dump, path);
  return o && (*o)["active"] == true;
}

// The fields of the component of `type` on the object at `path`, or null.
inline const nlohmann::json* component(const nlohmann::json& dump, const std::string& path, const std::string& type) {
  if (const nlohmann::json* o = object_at(dump, path))
    for (auto& c : (*o)["components"])
      if (c["type"] == type) return &c["fields"];
  return nullptr;
}

// The fields of the first component of `type` anywhere in the dump, or null.
inline const nlohmann::json* first_component(const nlohmann::json& dump, const std::string& type) {
  for (auto& o : dump["objects"])
    for (auto& c : o["components"])
      if (c["type"] == type) return &c["fields"];
  return nullptr;
}

// The recorded messages of one name, in order.
inline std::vector<nlohmann::json> messages_named(const nlohmann::json& dump, const std::string& name) {
  std::vector<nlohmann::json> out;
  for (auto& m : dump["messages"])
    if (m["name"] == name) out.push_back(m);
  return out;
}

// Times of the recorded messages of one name, in order.
inline std::vector<double> message_times(const nlohmann::json& dump, const std::string& name) {
  std::vector<double> out;
  for (auto& m : dump["messages"])
    if (m["name"] == name) out.push_back(m["time"].get<double>());
  return out;
}

}  // namespace sl::test
