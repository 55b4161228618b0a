#pragma once
// Process-wide log: stderr, an optional file in the data folder, and a capture kept for the dump.
// The game's own debug lines are passed verbatim; warnings and errors get a level prefix on
// stderr and in the file only.
#include <cstdio>
#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

enum class LogLevel { debug, info, warning, error };

namespace log {

void write(LogLevel level, std::string_view text);
inline void debug(std::string_view t) { write(LogLevel::debug, t); }
inline void info(std::string_view t) { write(LogLevel::info, t); }
inline void warning(std::string_view t) { write(LogLevel::warning, t); }
inline void error(std::string_view t) { write(LogLevel::error, t); }

template <class... A> void infof(fmt::format_string<A...> f, A&&... a) { info(fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void warnf(fmt::format_string<A...> f, A&&... a) { warning(fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void errorf(fmt::format_string<A...> f, A&&... a) { error(fmt::format(f, std::forward<A>(a)...)); }

// Lowest level shown on stderr (default info). The file and the capture take every level but debug.
void set_stderr_level(LogLevel level);
// Appends to this file from now on; empty path closes it. Returns false if it cannot be opened.
// The file is kept under `max_bytes`: before a line would pass it, the file becomes
// "<path>.1" (replacing the previous one) and a new file is started.
constexpr size_t k_log_file_limit = 10 * 1000 * 1000;
bool open_file(const std::string& path, size_t max_bytes = k_log_file_limit);
// Lines kept for the dump, in order, without prefixes. Capture is capped at `limit` lines.
const std::vector<std::string>& captured();
void clear_captured();
// Counts of warnings and errors written since the last clear (tests check misuse is reported).
int error_count();
int warning_count();

}  // namespace log
}  // namespace sl
