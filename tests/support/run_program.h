#pragma once
// Runs the scopeline of this build tree as a child process (end-to-end tests).
#include <filesystem>
#include <string>
#include <vector>

namespace sl::test {

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

ProgramResult run_scopeline(const std::vector<std::string>& args);
// Any program: a bare name is looked up on PATH.
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args);

// A fresh temporary folder, removed when the object goes.
struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

std::string read_file(const std::string& path);
// Runs scopeline with `args` plus a fresh data folder and a dump; the dump's text, or empty when
// the run failed.
std::string dump_of_run(const std::vector<std::string>& args);
void write_file(const std::string& path, const std::string& text);

}  // namespace sl::test
