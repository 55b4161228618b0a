#pragma once
// The SDL2 window (or SDL's offscreen video driver when there is no display), its OpenGL ES 3.0
// context (OpenGL 3.3 core where ES is missing) and its events, turned into engine input.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace sl {

struct WindowConfig {
  int width = 1280;        // first size, pixels
  int height = 720;
  bool offscreen = false;  // SDL's offscreen driver: no display needed (screenshots, tests)
  bool vsync = true;
  std::string title = "Scopeline";
};

struct WindowEvents {
  bool quit = false;
  bool resized = false;
  bool focus_lost = false;
  bool focus_gained = false;
};

class SdlWindow {
 public:
  // Opens the window and its GL context; null with `error` set when it cannot.
  static std::unique_ptr<SdlWindow> open(const WindowConfig& config, std::string& error);
  ~SdlWindow();

  // Moves the pending SDL events into `input` as events at unscaled time `now`.
  WindowEvents pump(Input& input, double now);
  void swap();
  int drawable_width() const { return drawable_w_; }
  int drawable_height() const { return drawable_h_; }
  bool is_gles() const { return gles_; }
  const std::string& gl_description() const { return gl_description_; }
  void toggle_fullscreen();
  // The drawn frame's pixels, RGBA, bottom row first (the back buffer before swap).
  std::vector<unsigned char> read_pixels() const;
  // The last drawn frame (the back buffer before swap) encoded as PNG into `png`; the caller
  // writes it where it belongs.
  bool screenshot_png(std::string& png, std::string& error) const;

 private:
  SdlWindow() = default;
  int finger_slot(long long sdl_finger, bool allocate);
  void release_finger(long long sdl_finger);
  void refresh_size();

  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  int drawable_w_ = 0, drawable_h_ = 0;
  int window_w_ = 0, window_h_ = 0;
  bool gles_ = false;
  bool fullscreen_ = false;
  std::string gl_description_;
  long long fingers_[10];
  bool finger_used_[10]{};
};

}  // namespace sl
