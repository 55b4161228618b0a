#pragma once
// Files the command line asks the game to write (--dump, --record, --screenshot): never one of
// the data folder's own files, never half-written, and every failure reported.
#include <filesystem>
#include <string>
#include <string_view>

namespace scopeline {

// Why `path` must not be written, or "" when it may: it resolves (through links, "..", or a
// hard link) to one of the data folder's own files (the settings store and its side files, the
// log and its previous file). `option` names the option in the message.
std::string refuse_output(std::string_view option, const std::string& path, const std::filesystem::path& data_dir);

// Writes `bytes` to `path`: a regular file (or a new one) through a temporary file in the same
// folder that is renamed over it, so a failed write leaves the old file whole; a device or pipe
// (/dev/stdout) is written in place. "" on success, else what failed, naming the path.
std::string write_output(const std::string& path, std::string_view bytes);

}  // namespace scopeline
