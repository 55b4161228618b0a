#include "engine/anim/detail/json_file.h"

#include <fstream>
#include <sstream>

namespace sl::anim_detail {

std::optional<Json> read_json_file(World& world, const std::string& folder, const std::string& name, const std::string& label,
                                   std::vector<std::string>& errors) {
  // Asset names are plain names, so a field can never reach outside the content folder.
  if (!World::is_valid_scene_name(name)) {
    errors.push_back(fmt::format("{}: '{}' is not a plain asset name", label, name));
    return std::nullopt;
  }
  std::ifstream in(world.config().content_dir / folder / (name + ".json"), std::ios::binary);
  if (!in) {
    errors.push_back(fmt::format("{}: no such file", label));
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const Json::parse_error& e) {
    errors.push_back(fmt::format("{}: not valid JSON: {}", label, e.what()));
    return std::nullopt;
  }
}

std::string join_errors(const std::vector<std::string>& errors) {
  std::string out;
  for (const auto& e : errors) {
    if (!out.empty()) out += "; ";
    out += e;
  }
  return out;
}

}  // namespace sl::anim_detail
