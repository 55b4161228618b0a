#include "engine/anim/detail/json_file.h"
#include <nlohmann/json.hpp>

#include "engine/core/content_reader.h"
#include "engine/core/world.h"

namespace sl::anim_detail {

std::optional<Json> read_json_file(World& world, const std::string& folder, const std::string& name, const std::string& label,
                                   std::vector<std::string>& errors) {
  // Asset names are plain names, so a field can never reach outside the content folder.
  if (!World::is_valid_scene_name(name)) {
    errors.push_back(fmt::format("{}: '{}' is not a plain asset name", label, ContentReader::quote(name)));
    return std::nullopt;
  }
  const ContentKind kind = folder == "clips" ? ContentKind::clip : ContentKind::animator;
  return ContentReader::read_json(world.config().content_dir, std::filesystem::path(folder) / (name + ".json"), kind, label, errors);
}

std::string join_errors(const std::vector<std::string>& errors) {
  // An asset's error is one line: its first problems, each quoted short, and a count of the rest.
  constexpr size_t k_shown = 4;
  std::string out;
  for (size_t i = 0; i < errors.size() && i < k_shown; ++i) {
    if (!out.empty()) out += "; ";
    out += ContentReader::quote(errors[i]);
  }
  if (errors.size() > k_shown) out += fmt::format("; and {} more", errors.size() - k_shown);
  return out;
}

}  // namespace sl::anim_detail
