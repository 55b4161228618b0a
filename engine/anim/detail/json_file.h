#pragma once
// Reading the module's asset files (clips/, animators/) with problems that name the file and place.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace sl::anim_detail {

// Reads content_dir/folder/NAME.json; null with a problem appended when missing, unreadable or not JSON.
std::optional<Json> read_json_file(World& world, const std::string& folder, const std::string& name, const std::string& label,
                                   std::vector<std::string>& errors);
// One text for an asset loader's error: the problems joined by "; ".
std::string join_errors(const std::vector<std::string>& errors);

}  // namespace sl::anim_detail
