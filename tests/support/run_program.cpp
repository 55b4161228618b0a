/*
 * Runs a program as a child process and returns its exit status and output as text. The child
 * writes stdout and stderr to files in a temporary folder, which are read only after it has ended,
 * so no pipe can fill up and block it. The folder goes when the call returns, so the results are
 * copied out first.
 */
#include "support/run_program.h"

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace sl::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "scopeline-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  path = made ? made : tmpl;
}

// The error code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

ProgramResult run_scopeline(const std::vector<std::string>& args) { return run_program(SCOPELINE_BINARY, args); }

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args) {
  TempDir io;
  std::string out_path = io / "out", err_path = io / "err";
  pid_t pid = fork();
  if (pid == 0) {
    FILE* o = std::freopen(out_path.c_str(), "w", stdout);
    FILE* e = std::freopen(err_path.c_str(), "w", stderr);
    (void)o;
    (void)e;
    std::vector<char*> argv;
    std::string bin = program;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // No display: end-to-end runs stay headless whatever the developer's session has.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (bin.find('/') == std::string::npos) execvp(bin.c_str(), argv.data());
    else execv(bin.c_str(), argv.data());
    // Reached only when exec fails; _exit skips the exit handlers and stdio buffers inherited from
    // the test process.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramResult r;
  // A child ended by a signal reports 128 plus its number, so SIGSEGV (11) gives 139.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

std::string dump_of_run(const std::vector<std::string>& args) {
  TempDir dir;
  std::vector<std::string> all = args;
  all.insert(all.end(), {"--data-dir", dir / "data", "--dump", dir / "out.json"});
  if (run_scopeline(all).status != 0) return {};
  return read_file(dir / "out.json");
}

}  // namespace sl::test
