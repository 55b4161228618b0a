#include "engine/core/log.h"

#include <mutex>

namespace sl::log {
namespace {

struct State {
  std::mutex mutex;
  LogLevel stderr_level = LogLevel::info;
  FILE* file = nullptr;
  std::vector<std::string> lines;
  int errors = 0;
  int warnings = 0;
};

State& state() {
  static State s;
  return s;
}

constexpr size_t k_capture_limit = 20000;

const char* prefix(LogLevel l) {
  switch (l) {
    case LogLevel::warning: return "warning: ";
    case LogLevel::error: return "error: ";
    default: return "";
  }
}

}  // namespace

void write(LogLevel level, std::string_view text) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (level == LogLevel::error) ++s.errors;
  if (level == LogLevel::warning) ++s.warnings;
  if (level >= s.stderr_level) std::fprintf(stderr, "%s%.*s\n", prefix(level), int(text.size()), text.data());
  if (level == LogLevel::debug) return;
  if (s.file) {
    std::fprintf(s.file, "%s%.*s\n", prefix(level), int(text.size()), text.data());
    std::fflush(s.file);
  }
  if (s.lines.size() < k_capture_limit) s.lines.emplace_back(text);
}

void set_stderr_level(LogLevel level) {
  std::lock_guard lock(state().mutex);
  state().stderr_level = level;
}

bool open_file(const std::string& path) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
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
