#pragma once
// The size of a PNG picture read from its header, so that a picture over the pixel limit is
// refused before anything decodes it (a 1 MB file may unpack to gigabytes).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

struct PictureHeader {
  int width = 0;   // pixels
  int height = 0;  // pixels

  // From the first bytes of a file: null with a located error when it is not a PNG picture or
  // is over content_limit::k_max_picture_pixels / k_max_picture_side.
  static std::optional<PictureHeader> parse(std::string_view bytes, const std::string& label, std::vector<std::string>& errors);
  // Reads the file through ContentReader (regular file, size cap) and parses its header.
  static std::optional<PictureHeader> read(const std::filesystem::path& file, const std::string& label, std::vector<std::string>& errors);
};

}  // namespace sl
