#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace scopeline {
namespace {

// The data folder's own files start with these names ("settings.db-wal", "settings.db.corrupt-1",
// "scopeline.log.1").
constexpr const char* k_own_prefixes[] = {"settings.db", "scopeline.log"};
constexpr const char* k_own_files[] = {"settings.db", "settings.db-wal", "settings.db-shm", "settings.db-journal",
                                       "scopeline.log", "scopeline.log.1"};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

std::string failed(const std::string& path, std::string_view what) {
  return fmt::format("cannot write '{}': {}: {}", path, what, std::strerror(errno));
}

// The descriptor a path names when it is one of this process's own streams (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), else -1. Opening such a path again would start at offset 0 of a
// redirected file, or rename over it; writing to the descriptor appends where the shell expects.
int own_stream(std::string_view path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix)) continue;
    std::string_view digits = path.substr(prefix.size());
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    return std::stoi(std::string(digits));
  }
  return -1;
}

mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string refuse_output(std::string_view option, const std::string& path, const fs::path& data_dir) {
  std::error_code ec;
  fs::path target = fs::weakly_canonical(fs::path(path), ec);
  fs::path data = fs::weakly_canonical(data_dir, ec);
  std::string name = target.filename().string();
  bool own = !target.empty() && !data.empty() && target.parent_path() == data;
  if (own) {
    own = false;
    for (const char* prefix : k_own_prefixes) own = own || name.starts_with(prefix);
  }
  // A hard link to one of them is the same file under another name.
  struct stat out;
  if (!own && ::stat(path.c_str(), &out) == 0) {
    for (const char* file : k_own_files) {
      struct stat st;
      std::string p = (data_dir / file).string();
      if (::stat(p.c_str(), &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino) own = true;
    }
  }
  if (!own) return {};
  return fmt::format("{}: '{}' is one of the game's own files in its data folder '{}'; choose another path", option, path,
                     data_dir.string());
}

std::string write_output(const std::string& path, std::string_view bytes) {
  if (int fd = own_stream(path); fd >= 0) {
    if (::fflush(nullptr) != 0 || !write_all(fd, bytes)) return failed(path, "writing");
    return {};
  }
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return failed(path, "it is a folder");
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe: nothing to rename over, so it is written as it stands.
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return failed(path, "opening it");
    bool ok = write_all(fd, bytes);
    int saved = errno;
    if (::close(fd) != 0 && ok) return failed(path, "closing it");
    errno = saved;
    return ok ? std::string() : failed(path, "writing");
  }

  // Rename over what a link points to, so the link stays a link.
  std::error_code ec;
  fs::path target = exists ? fs::canonical(fs::path(path), ec) : fs::path(path);
  if (ec) target = path;
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string temp = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return failed(path, fmt::format("making a temporary file in '{}'", folder.string()));
  std::string error;
  // Each step runs only while the ones before it worked; the first failure is the one reported.
  auto step = [&](bool worked, std::string_view what) {
    if (error.empty() && !worked) error = failed(path, what);
  };
  step(::fchmod(fd, exists ? (st.st_mode & 07777) : new_file_mode()) == 0, "setting the permissions of its temporary file");
  if (error.empty()) step(write_all(fd, bytes), "writing");
  if (error.empty()) step(::fsync(fd) == 0, "syncing");
  step(::close(fd) == 0, "closing");
  if (error.empty()) step(::rename(temp.c_str(), target.c_str()) == 0, "renaming its temporary file over it");
  if (!error.empty()) ::unlink(temp.c_str());
  return error;
}

}  // namespace scopeline
