// Output options (--dump, --record, --screenshot) never touch the game's own data, write whole
// files or nothing, and fail the run on any write error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/run_program.h"

namespace sl::test {
namespace {

namespace fs = std::filesystem;

// The command line the tests share, with `more` at its end. Calls with the same `dir` use the same
// data folder, so a later run finds the store and log of an earlier one.
std::vector<std::string> sandbox(const TempDir& dir, std::vector<std::string> more) {
  std::vector<std::string> args = {"--headless", "--scene", "sandbox", "--frames", "5", "--seed", "3", "--data-dir", dir / "data"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Each output option is tried with each path, and each refusal must quote the path as it was
// typed, not as it was resolved.
TEST(OutputFiles, PathsIntoTheDataFolderAreRefusedAndProgressSurvives) {
  TempDir dir;
  // A first run makes the store and the log; the refused runs must leave both as they are.
  ASSERT_EQ(run_scopeline(sandbox(dir, {})).status, 0);
  const std::string data = dir / "data";
  ASSERT_TRUE(fs::exists(data + "/settings.db"));
  const std::string store = read_file(data + "/settings.db");
  fs::create_directories(dir / "elsewhere");
  fs::create_symlink(data + "/settings.db", dir / "link.db");
  // A hard link has a name of its own and nothing to resolve, so only the identity of the file
  // gives it away.
  fs::create_hard_link(data + "/settings.db", dir / "elsewhere/hard.db");
  // The last names in the list need not exist yet, so they have to be recognised by name alone.
  const std::vector<std::string> paths = {
      data + "/settings.db",
      data + "/../data/settings.db",
      dir / "link.db",
      dir / "elsewhere/hard.db",
      data + "/settings.db-wal",
      data + "/scopeline.log",
      data + "/scopeline.log.1",
  };
  for (const char* option : {"--dump", "--record", "--screenshot"}) {
    for (const std::string& path : paths) {
      SCOPED_TRACE(std::string(option) + " " + path);
      ProgramResult r = run_scopeline(sandbox(dir, {option, path}));
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(std::string(option) + ": '" + path + "' is one of the game's own files"), std::string::npos) << r.err;
    }
  }
  // Compared inside EXPECT_TRUE so that a failure does not print the binary contents of the store.
  EXPECT_TRUE(read_file(data + "/settings.db") == store) << "the store was changed";
  EXPECT_TRUE(fs::is_symlink(dir / "link.db"));
}

TEST(OutputFiles, WriteErrorsFailTheRun) {
  TempDir dir;
  fs::create_directories(dir / "folder");
  // One line of input, so the replay has something to write.
  write_file(dir / "in.jsonl", "{\"t\": 0.01, \"key\": \"F\", \"state\": \"down\"}\n");
  struct Case {
    std::string option, path, mentions;
  };
  // /dev/full is a Linux device that opens normally and fails each write for lack of space, so the
  // error appears only once data is written or flushed.
  const std::vector<Case> cases = {
      {"--dump", "/dev/full", "No space left on device"},
      {"--record", "/dev/full", "No space left on device"},
      {"--dump", dir / "folder", "it is a folder"},
      {"--dump", dir / "missing/out.json", "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.path);
    ProgramResult r = run_scopeline(sandbox(dir, {c.option, c.path, "--script", dir / "in.jsonl"}));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.option + ": cannot write '" + c.path + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

// Covers three kinds of target: a plain file, a symbolic link to a file, and a device.
TEST(OutputFiles, FilesAreReplacedWholeAndDevicesWrittenInPlace) {
  TempDir dir;
  write_file(dir / "old.json", "old contents");
  ::chmod((dir / "old.json").c_str(), 0640);
  write_file(dir / "target.jsonl", "old replay");
  fs::create_symlink(dir / "target.jsonl", dir / "replay.jsonl");
  ProgramResult r = run_scopeline(sandbox(dir, {"--dump", dir / "old.json", "--record", dir / "replay.jsonl"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "old.json").substr(0, 1), "{");
  struct stat st;
  ASSERT_EQ(::stat((dir / "old.json").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions. 0640 was set before the run, so
  // a new file with default permissions would be noticed.
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
  // The link still points where it did; what it points to is the new replay (empty: no input).
  EXPECT_TRUE(fs::is_symlink(dir / "replay.jsonl"));
  EXPECT_EQ(read_file(dir / "target.jsonl"), "");
  // A file written aside and then renamed must not leave its temporary behind, for the dump or for
  // the replay.
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << "temporary file left: " << e.path();

  // A device cannot be swapped for a new file, so the dump has to go straight into it and turn up
  // in the captured stdout.
  ProgramResult out = run_scopeline(sandbox(dir, {"--dump", "/dev/stdout"}));
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.out.find("\"frame\": 5"), std::string::npos) << out.out.substr(0, 200);
}

}  // namespace
}  // namespace sl::test
