/*
 * Gets the width and height of a PNG from its first 24 bytes without decoding any pixels. read()
 * loads the file under the picture size cap and passes the bytes to parse(); failures add to the
 * caller's error list and return nothing.
 */
#include "engine/core/picture_header.h"

#include <cstring>
#include <fmt/format.h>

#include "engine/core/content_reader.h"

namespace sl {

namespace {
// PNG stores numbers high byte first; shifting gives the same value on any host, so 00 00 01 00 is
// 256.
uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }
}  // namespace

std::optional<PictureHeader> PictureHeader::parse(std::string_view bytes, const std::string& label, std::vector<std::string>& errors) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
  if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    errors.push_back(fmt::format("{}: not a PNG picture", label));
    return std::nullopt;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The width follows 8 signature bytes, the 4-byte length and the 4-byte chunk type.
  const uint32_t w = be32(p + 16), h = be32(p + 20);
  using namespace content_limit;
  // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32.
  if (w == 0 || h == 0 || w > uint32_t(k_max_picture_side) || h > uint32_t(k_max_picture_side) || int64_t(w) * int64_t(h) > k_max_picture_pixels) {
    errors.push_back(fmt::format("{}: {} x {} pixels is over the limit ({} pixels, {} a side)", label, w, h, k_max_picture_pixels, k_max_picture_side));
    return std::nullopt;
  }
  return PictureHeader{int(w), int(h)};
}

std::optional<PictureHeader> PictureHeader::read(const std::filesystem::path& file, const std::string& label, std::vector<std::string>& errors) {
  auto bytes = ContentReader::read_file(file, label, ContentReader::limits(ContentKind::picture).max_bytes, errors);
  if (!bytes) return std::nullopt;
  return parse(*bytes, label, errors);
}

}  // namespace sl
