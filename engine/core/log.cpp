/*
 * Sends each line to stderr, to an optional file and to an in-memory capture, all held in one
 * process-wide State. write() does the counting, level filtering, rotation and output under the
 * mutex, while open_file() swaps the file and sets its size limit. Without an open file, lines
 * still reach stderr and the capture.
 */
#include "engine/core/log.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace sl::log {
namespace {

struct State {
  std::mutex mutex;
  LogLevel stderr_level = LogLevel::info;
  FILE* file = nullptr;
  std::string file_path;
  // Running size of the open file, kept by hand so that write() can decide on rotation without
  // asking the file system.
  size_t file_bytes = 0;
  size_t file_limit = k_log_file_limit;
  std::vector<std::string> lines;
  int errors = 0;
  int warnings = 0;
};

State& state() {
  static State s;
  return s;
}

// Once this many lines are held the oldest stay and later ones are not captured; the counters go
// on.
constexpr size_t k_capture_limit = 20000;

const char* prefix(LogLevel l) {
  switch (l) {
    case LogLevel::warning: return "warning: ";
    case LogLevel::error: return "error: ";
    default: return "";
  }
}

// Moves the current file to "<path>.1" and starts an empty one. Called with the mutex held.
void rotate(State& s) {
  if (s.file) std::fclose(s.file);
  std::rename(s.file_path.c_str(), (s.file_path + ".1").c_str());
  s.file = std::fopen(s.file_path.c_str(), "a");
  s.file_bytes = 0;
}

}  // namespace

void write(LogLevel level, std::string_view text) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (level == LogLevel::error) ++s.errors;
  if (level == LogLevel::warning) ++s.warnings;
  if (level >= s.stderr_level) std::fprintf(stderr, "%s%.*s\n", prefix(level), int(text.size()), text.data());
  // Placed after the stderr test, so a lowered stderr level can show debug lines.
  if (level == LogLevel::debug) return;
  if (s.file) {
    // The 1 is the newline. With a limit of 100 and 95 bytes written, a 5-character info line
    // needs 6 and rotates first. An empty file is not rotated, so a line longer than the limit is
    // still written whole.
    size_t bytes = std::strlen(prefix(level)) + text.size() + 1;
    if (s.file_bytes > 0 && s.file_bytes + bytes > s.file_limit) rotate(s);
  }
  // Tested again because rotate() leaves the file null when the new one cannot be opened.
  if (s.file) {
    std::fprintf(s.file, "%s%.*s\n", prefix(level), int(text.size()), text.data());
    std::fflush(s.file);
    s.file_bytes += std::strlen(prefix(level)) + text.size() + 1;
  }
  if (s.lines.size() < k_capture_limit) s.lines.emplace_back(text);
}

void set_stderr_level(LogLevel level) {
  std::lock_guard lock(state().mutex);
  state().stderr_level = level;
}

bool open_file(const std::string& path, size_t max_bytes) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  // Cleared before the path is tried, so an empty path or a failed open leaves no dangling
  // pointer.
  s.file = nullptr;
  s.file_path = path;
  s.file_limit = max_bytes;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  if (!s.file) return false;
  struct stat st;
  s.file_bytes = ::fstat(fileno(s.file), &st) == 0 ? size_t(st.st_size) : 0;
  // A file grown by earlier runs starts this run as the previous one.
  if (s.file_bytes >= s.file_limit) rotate(s);
  return s.file != nullptr;
}

const std::vector<std::string>& captured() { return state().lines; }

void clear_captured() {
  std::lock_guard lock(state().mutex);
  state().lines.clear();
  state().errors = 0;
  state().warnings = 0;
}

int error_count() { return state().errors; }
int warning_count() { return state().warnings; }

}  // namespace sl::log
