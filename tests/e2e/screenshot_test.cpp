// The sandbox drawn by scopeline: offscreen with no display, and in an X window under Xvfb when
// it is installed; a fixed --fps steps both runs through the same frames, so the pictures match.
// The window test takes a lock for its X server instead of retrying.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/run_program.h"

namespace sl::test {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
};

Picture load_png(const std::string& path) {
  Picture p;
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return p;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(s);
  if (!c) return p;
  p.w = c->w;
  p.h = c->h;
  for (int y = 0; y < c->h; ++y) {
    auto* row = static_cast<uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch);
    p.rgb.insert(p.rgb.end(), row, row + size_t(c->w) * 3);
  }
  SDL_FreeSurface(c);
  return p;
}

// Average colour of a block, for coarse checks of what is where.
std::array<int, 3> block(const Picture& p, int x0, int y0, int x1, int y1) {
  long sum[3] = {0, 0, 0};
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      for (int c = 0; c < 3; ++c) sum[c] += p.rgb[(size_t(y) * size_t(p.w) + size_t(x)) * 3 + size_t(c)];
      ++n;
    }
  return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

std::vector<std::string> sandbox_args(const TempDir& dir, const std::string& shot) {
  return {"--scene", "sandbox", "--fps", "60", "--frames", "60", "--seed", "5", "--size", "640x360", "--data-dir", dir / "data", "--screenshot", dir / shot};
}

TEST(Screenshot, OffscreenSandboxShowsSkyGroundAndUi) {
  TempDir dir;
  ProgramResult r = run_scopeline(sandbox_args(dir, "off.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  Picture p = load_png(dir / "off.png");
  ASSERT_EQ(p.w, 640);
  ASSERT_EQ(p.h, 360);
  // PNG rows run top down: sky above, green ground below, the blue button at the bottom right.
  auto sky = block(p, 300, 5, 340, 20);
  auto ground = block(p, 280, 320, 360, 340);
  auto button = block(p, 560, 320, 600, 335);
  EXPECT_GT(sky[2], sky[0]) << "sky should be blue";
  EXPECT_GT(ground[1], ground[2]) << "ground should be green";
  EXPECT_GT(button[2], 150) << "button should be blue";
}

// Held while a test runs its own X server: xvfb-run -a picks the first free display number, and
// two servers starting at once (tests of several build trees on one machine) pick the same one.
class DisplayLock {
 public:
  DisplayLock() : fd_(::open("/tmp/scopeline-xvfb.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~DisplayLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

TEST(Screenshot, WindowUnderXvfbMatchesOffscreen) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  ProgramResult off = run_scopeline(sandbox_args(dir, "off.png"));
  ASSERT_EQ(off.status, 0) << off.err;
  std::string cmd = std::string("xvfb-run -a -s '-screen 0 1280x720x24' ") + SCOPELINE_BINARY;
  for (auto& a : sandbox_args(dir, "x.png")) cmd += " '" + a + "'";
  cmd += " >'" + (dir / "x.log") + "' 2>&1";
  int status = -1;
  {
    DisplayLock lock;
    ASSERT_TRUE(lock.held());
    status = std::system(cmd.c_str());
  }
  ASSERT_EQ(status, 0) << read_file(dir / "x.log");
  Picture a = load_png(dir / "off.png"), b = load_png(dir / "x.png");
  ASSERT_EQ(a.w, b.w);
  ASSERT_EQ(a.h, b.h);
  long diff = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) diff += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  double mean = double(diff) / double(a.rgb.size());
  EXPECT_LT(mean, 2.0) << "mean channel difference";
}

// Closing the window ends the run like a frame limit does: the last frame is still saved. SDL
// turns SIGTERM into the same quit event a window's close button sends.
TEST(Screenshot, SavedWhenThePlayerClosesTheWindow) {
  TempDir dir;
  const std::string err_path = dir / "err";
  std::vector<std::string> args = {SCOPELINE_BINARY, "--scene", "sandbox", "--size", "320x180", "--data-dir", dir / "data", "--screenshot", dir / "closed.png"};
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!std::freopen(err_path.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout)) ::_exit(126);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Wait until it draws, let a few frames go by, then close it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (read_file(err_path).find("drawing with") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(err_path);
  Picture p = load_png(dir / "closed.png");
  EXPECT_EQ(p.w, 320);
  EXPECT_EQ(p.h, 180);
}

}  // namespace
}  // namespace sl::test
