/*
 * Turns a root folder and a relative path into bytes or parsed JSON, in stages that return null
 * and append a message to the caller's list when they fail. read_json chains read, which resolves
 * the path and loads the file, with parse_json, which scans the nesting before it parses. The byte
 * and depth caps come from one table indexed by the kind of file. Error lists are only appended
 * to, so one list can gather the problems of many files.
 */
#include "engine/core/content_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace sl {

namespace fs = std::filesystem;

const ContentLimits& ContentReader::limits(ContentKind kind) {
  // Each cap is far above the largest real file of its kind (docs/content.md lists them).
  static const ContentLimits table[] = {
      {"scene", 64u << 20, 256},       // a 50,000-prop level is about 6 MB
      {"template", 16u << 20, 256},
      {"material", 1u << 20, 32},
      {"clip", 32u << 20, 32},
      {"animator", 4u << 20, 32},
      {"sprite", 1u << 20, 32},
      {"model", 64u << 20, 64},          // .gltf text or a whole .glb
      {"model buffer", 256u << 20, 0},
      {"sound", 64u << 20, 0},
      {"picture", 32u << 20, 0},
      {"input script", 16u << 20, 16},  // per line
      {"language", 1u << 20, 0},         // XML; every text of the game is about 10 KB
  };
  // The kind is the row index, so the rows must keep the order of ContentKind and each kind needs
  // one; a missing last row would be read past the end.
  return table[size_t(kind)];
}

namespace {

// Resolves symlinks in the part of the path that exists and normalizes the rest, so a missing file
// can still be checked. If that fails, the absolute path is only cleaned up as text.
fs::path canonical_or_weak(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  if (ec) return fs::absolute(p, ec).lexically_normal();
  return c;
}

}  // namespace

// Compares whole path components rather than characters, so /data/content2 is not inside
// /data/content. The root itself counts as inside.
bool ContentReader::is_inside(const fs::path& root, const fs::path& path) {
  fs::path r = canonical_or_weak(root);
  fs::path p = canonical_or_weak(path);
  auto ri = r.begin(), pi = p.begin();
  for (; ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // a trailing separator
    if (pi == p.end() || *ri != *pi) return false;
  }
  return true;
}

std::optional<fs::path> ContentReader::resolve(const fs::path& root, const fs::path& relative, const std::string& label,
                                               std::vector<std::string>& errors) {
  // Joining an absolute path to the root would discard the root, so it is refused before the join.
  if (relative.empty() || relative.is_absolute()) {
    errors.push_back(fmt::format("{}: '{}' is not a path inside the content folder", label, quote(relative.string())));
    return std::nullopt;
  }
  fs::path full = root / relative;
  if (!is_inside(root, full)) {
    errors.push_back(fmt::format("{}: '{}' leads outside the content folder", label, quote(relative.string())));
    return std::nullopt;
  }
  return full;
}

std::optional<std::string> ContentReader::read_file(const fs::path& path, const std::string& label, size_t max_bytes,
                                                    std::vector<std::string>& errors) {
  // Non-blocking open: a FIFO with no writer must not stop the game.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    errors.push_back(errno == ENOENT ? fmt::format("{}: no such file", label) : fmt::format("{}: cannot be read ({})", label, std::strerror(errno)));
    return std::nullopt;
  }
  // Closes the descriptor on each of the returns below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor rather than the path, so the type and size belong to the very file
  // that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    errors.push_back(fmt::format("{}: not a regular file", label));
    return std::nullopt;
  }
  if (size_t(st.st_size) > max_bytes) {
    errors.push_back(fmt::format("{}: {} bytes is over the limit of {} bytes", label, int64_t(st.st_size), max_bytes));
    return std::nullopt;
  }
  std::string out;
  out.resize(size_t(st.st_size));
  size_t got = 0;
  // A file that grows while read is cut at the size the check allowed.
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    // A signal interrupted the read before any data arrived; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      errors.push_back(fmt::format("{}: cannot be read ({})", label, std::strerror(errno)));
      return std::nullopt;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  // A file that shrank ends the loop early; this drops the unfilled tail.
  out.resize(got);
  return out;
}

std::optional<std::string> ContentReader::read(const fs::path& root, const fs::path& relative, ContentKind kind, const std::string& label,
                                               std::vector<std::string>& errors) {
  auto path = resolve(root, relative, label, errors);
  if (!path) return std::nullopt;
  return read_file(*path, label, limits(kind).max_bytes, errors);
}

int ContentReader::line_of(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + int(std::count(text.begin(), text.begin() + long(offset), '\n'));
}

// With a limit of 1, "[[1]]" fails at its second bracket. Bracket kinds are not matched here; that
// is left to the parser.
bool ContentReader::check_depth(std::string_view text, const std::string& label, int max_depth, std::vector<std::string>& errors) {
  // Depth first, by a scan that knows strings: the parser and everything that walks the value
  // afterwards recurse, so a deep file must never reach them.
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // Skips the escaped character, so \" does not end the string and brackets after it are still
      // taken as text.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        errors.push_back(fmt::format("{}: line {}: nested deeper than {} levels", label, line_of(text, i), max_depth));
        return false;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket never takes the depth below 0, which would let later nesting go
      // deeper than the limit.
      --depth;
    }
  }
  return true;
}

std::optional<nlohmann::json> ContentReader::parse_json(std::string_view text, const std::string& label, int max_depth,
                                                        std::vector<std::string>& errors) {
  if (!check_depth(text, label, max_depth, errors)) return std::nullopt;
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // The parser counts bytes from 1 while line_of takes an offset from 0; a position of 0 is kept
    // as it is.
    errors.push_back(fmt::format("{}: line {}: not valid JSON ({})", label, line_of(text, e.byte ? e.byte - 1 : 0), quote(e.what())));
  } catch (const nlohmann::json::out_of_range& e) {
    // "number overflow parsing '1e400'": find the number to name its line.
    std::string what = e.what();
    size_t line = 0;
    if (size_t a = what.find('\''), b = what.rfind('\''); a != std::string::npos && b > a + 1)
      if (size_t at = text.find(what.substr(a + 1, b - a - 1)); at != std::string_view::npos) line = size_t(line_of(text, at));
    std::string where = line ? fmt::format("line {}: ", line) : std::string();
    errors.push_back(fmt::format("{}: {}a number out of range ({})", label, where, quote(what)));
  } catch (const std::exception& e) {
    errors.push_back(fmt::format("{}: not valid JSON ({})", label, quote(e.what())));
  }
  return std::nullopt;
}

std::optional<nlohmann::json> ContentReader::read_json(const fs::path& root, const fs::path& relative, ContentKind kind,
                                                       const std::string& label, std::vector<std::string>& errors) {
  auto text = read(root, relative, kind, label, errors);
  if (!text) return std::nullopt;
  return parse_json(*text, label, limits(kind).max_depth, errors);
}

std::string ContentReader::quote(std::string_view data) {
  if (data.size() <= content_limit::k_quote) return std::string(data);
  // The cap counts bytes. If a two-byte character sits at 199 and 200, the byte at 200 is a
  // continuation, so the cut moves back to 199.
  size_t cut = content_limit::k_quote;
  while (cut > 0 && (uint8_t(data[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
  return std::string(data.substr(0, cut)) + "...";
}

// Dumps on one line. If even that throws, the name of the value's type stands in, so building an
// error message does not raise another error.
std::string ContentReader::quote_json(const nlohmann::json& value) {
  try {
    // Replacement keeps a bad UTF-8 string from throwing here.
    return quote(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } catch (const std::exception&) {
    return value.type_name();
  }
}

}  // namespace sl
