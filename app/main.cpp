// scopeline: the game's one program. Picks the backends, opens the first scene and runs the frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <sstream>

#include "app/autoplay/bot.h"
#include "app/frame_watchdog.h"
#include "app/options.h"
#include "app/output_file.h"
#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/register_engine_types.h"
#include "engine/settings/settings_store.h"
#include "frontend/direct_open.h"
#include "frontend/names.h"
#include "mission/register_game_types.h"

#ifdef SCOPELINE_HAS_WINDOW
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/backends/sdl/gl_renderer.h"
#include "engine/backends/sdl/openal_output.h"
#include "engine/backends/sdl/sdl_open_address.h"
#include "engine/backends/sdl/sdl_share.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/platform/open_address.h"
#include "engine/platform/share.h"
#endif

namespace fs = std::filesystem;

namespace scopeline {
namespace {

constexpr double k_headless_limit = 900.0;  // seconds of unscaled time

int fail_usage(const std::string& what) {
  std::fprintf(stderr, "scopeline: %s\n", what.c_str());
  return 2;
}

fs::path default_data_dir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "scopeline";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "scopeline";
  return fs::path(".scopeline");
}

bool has_display() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

}  // namespace

int run_check(const fs::path& content);  // app/check.cpp

namespace {

std::string first_scene(const sl::World& world) {
  for (std::string_view s : {scenes::preloading.name, scenes::gameplay.name, std::string_view("sandbox")})
    if (world.scene_exists(s)) return std::string(s);
  return "sandbox";
}

}  // namespace

int run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = parse_options(args);
  if (!parsed.error.empty()) return fail_usage(parsed.error);
  Options o = parsed.options;
  if (o.help) {
    std::fputs(usage_text(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("scopeline %s\n", SCOPELINE_VERSION);
    return 0;
  }

  fs::path content = o.content_dir.empty() ? fs::path(SCOPELINE_DEFAULT_CONTENT_DIR) : fs::path(o.content_dir);
  std::error_code fs_error;
  // The non-throwing forms: a link loop or an unreadable folder is a usage error, not a crash.
  if (!fs::is_directory(content / "scenes", fs_error)) {
    std::string why = fs_error ? fs_error.message() : "it has no scenes/ folder";
    return fail_usage(fmt::format("--content: cannot use '{}': {}", content.string(), why));
  }
  if (o.check) return run_check(content);

  bool plain = !o.any_option;
  bool display = has_display();
  if (!o.headless && !display && o.screenshot.empty()) {
    if (plain) {
      // The first README command shows the game working on any machine: the bot plays level 1.
      if (fs::is_regular_file(content / "scenes" / "1.json", fs_error)) {
        std::printf("No display found: the bot plays level 1 headless instead.\n");
        o.level = 1;
        o.autoplay = true;
      } else {
        std::printf("No display found: playing the headless demo instead.\n");
        o.seconds = 5;
      }
    } else if (o.script.empty() && !o.autoplay) {
      // A command that would open a window: the bot plays what it names, so it still ends. One
      // that names no scene would open the menus, which the bot does not play: it plays level 1.
      if (!o.level && o.scene.empty() && fs::is_regular_file(content / "scenes" / "1.json", fs_error)) o.level = 1;
      std::string what = o.level ? fmt::format("level {}", *o.level)
                                 : o.scene.empty() ? std::string("the first scene") : fmt::format("scene '{}'", o.scene);
      std::printf("No display found: the bot plays %s headless instead.\n", what.c_str());
      o.autoplay = true;
    }
    o.headless = true;
  }
  // A screenshot needs pictures: without a display (or with --headless) they are drawn offscreen.
  bool windowed = !o.headless || !o.screenshot.empty();
  bool offscreen = windowed && (o.headless || !display);
#ifndef SCOPELINE_HAS_WINDOW
  if (windowed) {
    std::printf("This build has no window: running headless.\n");
    windowed = false;
  }
#endif
  if (o.headless && !o.fps) o.fps = 60;

  fs::path data = o.data_dir.empty() ? default_data_dir() : fs::path(o.data_dir);
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec || !fs::is_directory(data, ec)) return fail_usage(fmt::format("--data-dir: cannot create '{}': {}", data.string(), ec.message()));
  // Output options never overwrite the game's own files, whatever path leads there.
  for (auto [option, path] : {std::pair<const char*, const std::string*>{"--dump", &o.dump}, {"--record", &o.record}, {"--screenshot", &o.screenshot}}) {
    if (path->empty()) continue;
    if (std::string why = refuse_output(option, *path, data); !why.empty()) return fail_usage(why);
  }
  sl::log::open_file((data / "scopeline.log").string());
  std::unique_ptr<sl::SettingsStore> settings = sl::SettingsStore::open((data / "settings.db").string());

  sl::WorldConfig cfg;
  cfg.content_dir = content;
  cfg.seed = o.seed;
  // The bot's runs end on "game_is_ended", which the message record shows.
  cfg.record_messages = !o.dump.empty() || o.autoplay || !o.script.empty();
  cfg.screen_width = o.width;
  cfg.screen_height = o.height;
  sl::World world(cfg);
  world.set_settings(settings.get());

  std::string scene = o.level ? std::string(scenes::gameplay) : (o.scene.empty() ? first_scene(world) : o.scene);
  if (!sl::World::is_valid_scene_name(scene)) return fail_usage(fmt::format("--scene: '{}' is not a scene name", scene));
  if (!world.scene_exists(scene)) return fail_usage(fmt::format("--scene: scene not found: '{}'", scene));

  // A scene opened directly skips the preloading scene and the menus, so their first-run
  // defaults and the weapon record are filled here (absent keys only).
  if (scene != scenes::preloading.name) prepare_direct_open(world);
  if (o.level) {
    const sl::TypeInfo* gm = sl::TypeRegistry::get().find("GameManager");
    const sl::StaticInfo* level_no = nullptr;
    if (gm)
      for (auto& st : gm->statics)
        if (st.name == "level_no") level_no = &st;
    std::string err;
    if (!level_no || !level_no->load(*o.level, err)) return fail_usage("--level: this build has no mission levels");
  }
  std::unique_ptr<autoplay::Bot> bot;
  if (o.autoplay) bot = std::make_unique<autoplay::Bot>(stdout, o.autoplay_miss, o.seed);

  if (!o.script.empty()) {
    sl::ScriptResult script = sl::load_input_script(o.script);
    for (auto& e : script.errors) std::fprintf(stderr, "scopeline: %s\n", e.c_str());
    if (!script.errors.empty()) return 2;
    world.service<sl::ScriptPlayer>()->play(std::move(script));
  }
  // The replay is written at exit, in one piece, like the dump.
  std::ostringstream record;

  std::vector<std::string> errors = world.load_scene_now(scene);
  // The loader has logged each problem already.
  if (!errors.empty()) return 1;

  int status = 0;
#ifdef SCOPELINE_HAS_WINDOW
  std::unique_ptr<sl::SdlWindow> window;
  std::unique_ptr<sl::GlRenderer> renderer;
  std::unique_ptr<sl::OpenAlOutput> sound;
  sl::SdlShare clipboard;  // a shared text goes to the clipboard of a real window
  if (windowed) {
    sl::WindowConfig wc;
    wc.width = o.width;
    wc.height = o.height;
    wc.offscreen = offscreen;
    std::string err;
    window = sl::SdlWindow::open(wc, err);
    if (window) renderer = sl::GlRenderer::create(window->is_gles(), content.string(), err);
    if (!window || !renderer) {
      std::fprintf(stderr, "scopeline: cannot draw: %s\n", err.c_str());
      return 1;
    }
    sl::log::infof("drawing with {}{}", window->gl_description(), offscreen ? " (offscreen)" : "");
    world.set_screen_size(window->drawable_width(), window->drawable_height());
    if (!offscreen)
      if (auto* share = sl::find_share(world)) share->set_layer(&clipboard);
    // Measured once, on a real window's first start without --fps; stored under "quality".
    renderer->choose_quality(o.quality, *settings, !o.headless && !offscreen && !o.fps, window->drawable_width(), window->drawable_height());
    // A real window hands allow-listed addresses (the opener checks them) to the system's browser or store.
    if (!offscreen)
      if (auto* opener = sl::find_address_opener(world))
        opener->set_system_opener(sl::sdl_open_address);
    if (!o.headless) {
      sound = sl::OpenAlOutput::open();
      if (sound)
        if (auto* audio = world.service<sl::AudioSystem>()) audio->add_output(*sound);
    }
  }
  auto last = std::chrono::steady_clock::now();
#endif
  size_t scanned = 0;     // messages already looked at for the end of the mission
  double ended_at = -1;   // unscaled time "game_is_ended" was last sent
  double script_idle_since = -1;  // unscaled time the script's last timed line was applied
  std::unique_ptr<FrameWatchdog> watchdog;
  // A headless run has nobody to close it: a frame that never ends must end the run.
  if (o.headless) watchdog = std::make_unique<FrameWatchdog>(world);
  for (;;) {
    float dt = o.fps ? 1.0f / float(*o.fps) : 1.0f / 60.0f;
    bool closed = false;  // the player closed the window: no new frame, but the last one is saved
#ifdef SCOPELINE_HAS_WINDOW
    if (window) {
      sl::WindowEvents ev = window->pump(world.input(), world.time().unscaled_time);
      closed = ev.quit;
      if (ev.resized) world.set_screen_size(window->drawable_width(), window->drawable_height());
      if (sound && (ev.focus_lost || ev.focus_gained)) sound->set_focused(ev.focus_gained);
      auto now = std::chrono::steady_clock::now();
      if (!o.fps) dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
#endif
    bool stop = closed;
    if (!closed) {
      if (bot) bot->before_frame(world);
      world.step(dt);
      // One durable commit for everything this frame wrote.
      settings->commit();
      if (!o.record.empty())
        for (auto& e : world.input().applied()) record << sl::script_line(e, world.time().unscaled_time) << '\n';
      if (world.failure()) {
        status = 2;
        stop = true;
      }
      if (world.quit_requested()) stop = true;
      // Without a frame or time limit, an autoplayed run ends 2 s of unscaled time after the
      // mission last announced its end and 2 s after a script's last timed line was applied
      // (lines waiting for a message that never came do not hold the run).
      if (bot && !o.frames && !o.seconds) {
        const double now = world.time().unscaled_time;
        const auto& sent = world.messages();
        for (; scanned < sent.size(); ++scanned)
          if (sent[scanned].name == msg::game_is_ended.name) ended_at = now;
        const bool script_idle = o.script.empty() || world.service<sl::ScriptPlayer>()->timed_done();
        if (!script_idle) script_idle_since = -1;
        else if (script_idle_since < 0) script_idle_since = now;
        if (ended_at >= 0 && now + 1e-9 >= ended_at + 2.0 && script_idle && now + 1e-9 >= script_idle_since + 2.0) stop = true;
        // A bot that can make no progress gives up with a result line of its own.
        if (ended_at < 0 && bot->finished()) stop = true;
      }
      if (o.frames && world.time().frame_count >= *o.frames) stop = true;
      if (o.seconds && world.time().unscaled_time + 1e-9 >= *o.seconds) stop = true;
      if (o.headless && !stop && world.time().unscaled_time + 1e-9 >= k_headless_limit) {
        std::fprintf(stderr, "scopeline: stopped after %.0f s of unscaled time, the limit of a headless run\n", k_headless_limit);
        status = 3;
        stop = true;
      }
    }
#ifdef SCOPELINE_HAS_WINDOW
    if (window) {
      renderer->render(world, window->drawable_width(), window->drawable_height());
      if (stop && !o.screenshot.empty()) {
        std::string png, err;
        if (window->screenshot_png(png, err)) err = write_output(o.screenshot, png);
        if (!err.empty()) {
          std::fprintf(stderr, "scopeline: --screenshot: %s\n", err.c_str());
          status = status ? status : 2;
        }
      }
      window->swap();
    }
#endif
    if (stop) break;
  }
  watchdog.reset();
#ifdef SCOPELINE_HAS_WINDOW
  if (sound)
    if (auto* audio = world.service<sl::AudioSystem>()) audio->remove_output(*sound);
#endif
  if (plain) std::printf("Demo ran %lld frames of scene '%s'.\n", static_cast<long long>(world.time().frame_count), world.active_scene().c_str());

  if (!settings->commit()) status = status ? status : 2;
  // Every write error is a failed run: a replay or dump that is not there must not pass as one.
  auto output = [&](const char* option, const std::string& path, const std::string& bytes) {
    if (path.empty()) return;
    if (std::string err = write_output(path, bytes); !err.empty()) {
      std::fprintf(stderr, "scopeline: %s: %s\n", option, err.c_str());
      status = status ? status : 2;
    }
  };
  output("--record", o.record, record.str());
  if (!o.dump.empty()) output("--dump", o.dump, sl::make_dump(world).dump(1) + '\n');
#ifdef SCOPELINE_HAS_WINDOW
  // The clipboard layer goes before the world that holds it (the dump above still names it).
  if (auto* share = sl::find_share(world)) share->set_layer(nullptr);
#endif
  return status;
}

}  // namespace scopeline

int main(int argc, char** argv) {
  sl::register_engine_types();
  register_game_types();
  try {
    return scopeline::run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scopeline: stopped on an unexpected error: %s\n", e.what());
    return 70;
  }
}
