/*
 * Opens a window with an OpenGL context, turns SDL's event queue into engine input and reads drawn
 * frames back as raw pixels or PNG. Everything starts from open(), which leaves the new context
 * current for the GL calls that follow. refresh_size() stores the window and drawable sizes;
 * pump() scales positions with them and read_pixels() sizes its buffer by them, so size events
 * must be pumped for both to stay right. A frame is drawn, captured if wanted, then shown by
 * swap().
 */
#include "engine/backends/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input_script.h"

namespace sl {

namespace {
// Keeps the GL driver that EGL/GLX loaded for the rest of the process. Unloaded at exit, it
// would leave allocations that LeakSanitizer reports without a module to name or suppress.
void pin_gl_driver() {
  // RTLD_NOLOAD finds a library only if it is already loaded, and RTLD_NODELETE then keeps it
  // mapped whatever is closed later. Hence this must run after a context exists. Returning 0
  // continues the walk over the loaded modules.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium"))) dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowConfig& config, std::string& error) {
  // SDL picks its video driver during initialisation, so the hint has to come before
  // SDL_InitSubSystem.
  if (config.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // One finger never counts twice: no synthetic mouse from touches, no touches from the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = fmt::format("SDL could not start its video: {}", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.offscreen) flags &= ~Uint32(SDL_WINDOW_RESIZABLE);
  struct Attempt {
    int profile, major, minor;
    bool gles;
  };
  // ES 3.0 is tried first, desktop 3.3 core second; the first pair of window and context that
  // works is kept. The attributes are set before SDL_CreateWindow because they influence the pixel
  // format chosen for the window, which is why each attempt makes a new one.
  for (Attempt a : {Attempt{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}, Attempt{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}}) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* win = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!win) {
      error = fmt::format("SDL could not open a window: {}", SDL_GetError());
      continue;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
      error = fmt::format("no OpenGL context: {}", SDL_GetError());
      // The next attempt needs a window made with its own attributes, so this one can't be reused.
      SDL_DestroyWindow(win);
      continue;
    }
    w->window_ = win;
    w->context_ = ctx;
    w->gles_ = a.gles;
    break;
  }
  // Both attempts failed: `error` holds the reason from the last one, and `w` is destroyed with
  // null handles.
  if (!w->window_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  // A failed ES attempt leaves its message here even when the desktop attempt then succeeds.
  error.clear();
  pin_gl_driver();
  // Offscreen frames don't wait for a display refresh, even when vsync is asked for.
  SDL_GL_SetSwapInterval(config.vsync && !config.offscreen ? 1 : 0);
  w->gl_description_ = fmt::format("{} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  w->refresh_size();
  return w;
}

// The context is deleted before the window it was made for. A window object from a failed open()
// has null handles, which are skipped.
SdlWindow::~SdlWindow() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  // The video subsystem stays up until the process ends: shutting EGL down unloads the GL
  // driver, whose remaining allocations LeakSanitizer then reports without a module to name.
}

// On high-density displays the drawable has more pixels than the window has points, so both sizes
// are kept. A drawable size of zero or less falls back to the window size, a scale of 1.
void SdlWindow::refresh_size() {
  SDL_Window* win = static_cast<SDL_Window*>(window_);
  SDL_GL_GetDrawableSize(win, &drawable_w_, &drawable_h_);
  SDL_GetWindowSize(win, &window_w_, &window_h_);
  if (drawable_w_ <= 0 || drawable_h_ <= 0) {
    drawable_w_ = window_w_;
    drawable_h_ = window_h_;
  }
}

void SdlWindow::swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void SdlWindow::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  // The desktop variant keeps the current display mode. The new size isn't read here; it arrives
  // as a size event in pump().
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Maps SDL's arbitrary finger ids to slots 0 to 9. A finger keeps its slot until it lifts: if
// fingers 70 and 90 hold slots 0 and 1 and 70 lifts, the next new finger gets 0. Returns -1 for an
// unknown finger when not allocating, or when all ten slots are taken.
int SdlWindow::finger_slot(long long sdl_finger, bool allocate) {
  for (int i = 0; i < 10; ++i)
    if (finger_used_[i] && fingers_[i] == sdl_finger) return i;
  if (!allocate) return -1;
  for (int i = 0; i < 10; ++i)
    if (!finger_used_[i]) {
      finger_used_[i] = true;
      fingers_[i] = sdl_finger;
      return i;
    }
  return -1;
}

void SdlWindow::release_finger(long long sdl_finger) {
  for (int i = 0; i < 10; ++i)
    if (finger_used_[i] && fingers_[i] == sdl_finger) finger_used_[i] = false;
}

// Drains the whole SDL queue. Every event queued in one call carries the same time `now`, so their
// order in the queue is what tells them apart. Window changes go into the result instead of
// `input`.
WindowEvents SdlWindow::pump(Input& input, double now) {
  WindowEvents out;
  SDL_Event e;
  // Window points to drawable pixels, origin bottom left.
  auto to_pixels = [&](int x, int y) {
    // With a 1280x720 window and a 2560x1440 drawable the scale is 2, so the point (100, 20)
    // becomes (200, 1440 - 40) = (200, 1400). A window size of 0 gives scale 1 rather than a
    // division by zero.
    float sx = window_w_ > 0 ? float(drawable_w_) / float(window_w_) : 1.0f;
    float sy = window_h_ > 0 ? float(drawable_h_) / float(window_h_) : 1.0f;
    return Vec2(float(x) * sx, float(drawable_h_) - float(y) * sy);
  };
  while (SDL_PollEvent(&e)) {
    InputEvent ev;
    ev.t = now;
    switch (e.type) {
      case SDL_QUIT: out.quit = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          // Refreshing at once makes later events in this same loop convert with the new size.
          refresh_size();
          out.resized = true;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          out.focus_lost = true;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          out.focus_gained = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // Buttons are numbered 0 left, 1 right, 2 middle; others give -1 and are dropped.
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b < 0) break;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::mouse_down : InputEvent::Kind::mouse_up;
        ev.id = b;
        ev.position = to_pixels(e.button.x, e.button.y);
        input.queue(ev);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        ev.kind = InputEvent::Kind::mouse_move;
        ev.position = to_pixels(e.motion.x, e.motion.y);
        input.queue(ev);
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        ev.kind = InputEvent::Kind::wheel;
        ev.wheel = float(e.wheel.y);
        input.queue(ev);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        // Only a finger going down may take a slot. Motion or lift of a finger without one, such
        // as an eleventh, is ignored.
        int slot = finger_slot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (slot < 0) break;
        ev.id = slot;
        // SDL gives touch positions as fractions from the top left, unlike the mouse's window
        // points. On a 1280x720 drawable, (0.5, 0.25) becomes (640, 540).
        ev.position = Vec2(e.tfinger.x * float(drawable_w_), (1.0f - e.tfinger.y) * float(drawable_h_));
        ev.kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::touch_down
                  : e.type == SDL_FINGERUP ? InputEvent::Kind::touch_up
                                           : InputEvent::Kind::touch_move;
        // The slot is freed after `ev.id` has taken its number, so the touch_up still names the
        // right finger.
        if (e.type == SDL_FINGERUP) release_finger(e.tfinger.fingerId);
        input.queue(ev);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // A held key gives one key_down; the system's repeats are dropped.
        if (e.key.repeat) break;
        // F11 isn't consumed here: it goes on to the name lookup and can reach `input` like other
        // keys.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) toggle_fullscreen();
        std::optional<std::string> name = canonical_key_name(SDL_GetKeyName(e.key.keysym.sym));
        if (!name) break;
        ev.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::key_down : InputEvent::Kind::key_up;
        ev.key = *name;
        input.queue(ev);
        break;
      }
      default: break;
    }
  }
  return out;
}

// Needs the context to be current and must run before swap(), after which the back buffer's
// content is undefined. Rows come without padding, 4 bytes a pixel, which the row arithmetic in
// screenshot_png() relies on.
std::vector<unsigned char> SdlWindow::read_pixels() const {
  std::vector<unsigned char> pixels(size_t(drawable_w_) * size_t(drawable_h_) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, drawable_w_, drawable_h_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

namespace {
// An SDL stream that appends to a string, so the PNG is made in memory.
SDL_RWops* string_writer(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  // The stream only borrows the string, which must outlive it.
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* self) -> Sint64 { return Sint64(static_cast<std::string*>(self->hidden.unknown.data1)->size()); };
  rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
    auto size = Sint64(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    // Only "where am I" is asked; the stream is written front to back.
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return size;
    return SDL_SetError("cannot seek in a PNG being written");
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
    static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    // SDL expects the number of items written, not bytes.
    return count;
  };
  rw->close = [](SDL_RWops* self) -> int {
    // Closing frees the stream itself; the string stays with its owner.
    SDL_FreeRW(self);
    return 0;
  };
  return rw;
}
}  // namespace

bool SdlWindow::screenshot_png(std::string& png, std::string& error) const {
  int w = drawable_w_, h = drawable_h_;
  std::vector<unsigned char> pixels = read_pixels();
  // GL rows start at the bottom; PNG rows at the top.
  std::vector<unsigned char> flipped(pixels.size());
  for (int y = 0; y < h; ++y)
    std::copy_n(&pixels[size_t(h - 1 - y) * size_t(w) * 4], size_t(w) * 4, &flipped[size_t(y) * size_t(w) * 4]);
  // Alpha is forced to opaque, since what blending left in the frame's alpha would otherwise show
  // as transparency in the PNG.
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  // The surface points into `flipped` without copying, so that vector must live until
  // SDL_FreeSurface. On a little-endian machine ABGR8888 means the bytes lie in the order R, G, B,
  // A, as GL wrote them.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(flipped.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  // The writer appends, so old content has to go first.
  png.clear();
  SDL_RWops* rw = string_writer(png);
  // The final 1 makes SDL_image close the stream, which frees it. A stream that couldn't be
  // allocated counts as a failed save.
  int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
  SDL_FreeSurface(s);
  if (rc != 0) {
    error = fmt::format("cannot encode the PNG: {}", IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace sl
