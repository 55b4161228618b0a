// The log file in the data folder stays under its size limit, keeping one previous file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "support/run_program.h"

namespace sl::test {
namespace {

namespace fs = std::filesystem;

TEST(LogFile, RotatesBeforeItPassesTheLimitKeepingOnePreviousFile) {
  TempDir dir;
  const std::string path = dir / "scopeline.log";
  log::set_stderr_level(LogLevel::error);
  ASSERT_TRUE(log::open_file(path, 1000));
  const std::string line(99, 'x');  // 100 bytes with its newline
  for (int i = 0; i < 25; ++i) log::info(line + std::to_string(i % 10));
  log::open_file("");
  log::set_stderr_level(LogLevel::info);
  EXPECT_LE(fs::file_size(path), 1000u);
  EXPECT_LE(fs::file_size(path + ".1"), 1000u);
  EXPECT_FALSE(fs::exists(path + ".2"));
  // The newest lines are in the file, the ones before them in the previous file.
  EXPECT_NE(read_file(path).find(line + "4\n"), std::string::npos);
  EXPECT_GE(fs::file_size(path) + fs::file_size(path + ".1"), 1000u);
  log::clear_captured();
}

TEST(LogFile, AFileGrownByEarlierRunsBecomesThePreviousOne) {
  TempDir dir;
  const std::string path = dir / "scopeline.log";
  write_file(path, std::string(log::k_log_file_limit, 'o'));
  write_file(path + ".1", "the oldest run");
  ProgramResult r = run_scopeline({"--headless", "--scene", "sandbox", "--frames", "3", "--data-dir", dir.path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::file_size(path + ".1"), log::k_log_file_limit);
  EXPECT_LT(fs::file_size(path), 10000u);
}

}  // namespace
}  // namespace sl::test
