// --check: reads every content file with the readers and limits the game uses, and prints every
// problem once, as "file: place: what". Pictures, models, sounds, clips, animators and materials
// are opened too, not only the scenes and templates that name them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/content_reader.h"
#include "engine/core/log.h"
#include "engine/core/picture_header.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/graphics.h"

namespace fs = std::filesystem;

namespace scopeline {

namespace {

// Names of the files in `folder` (and its sub-folders, for sprites) with one of `extensions`,
// sorted, each once.
std::vector<std::string> list(const fs::path& content, const char* folder, std::initializer_list<const char*> extensions, bool recursive = false) {
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path dir = content / folder;
  auto take = [&](const fs::directory_entry& e) {
    const std::string ext = e.path().extension().string();
    if (std::none_of(extensions.begin(), extensions.end(), [&](const char* x) { return ext == x; })) return;
    names.push_back((e.path().parent_path().lexically_relative(dir) / e.path().stem()).lexically_normal().generic_string());
  };
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::none, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      take(*it);
  } else {
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) take(*it);
  }
  for (auto& n : names)
    if (n.starts_with("./")) n = n.substr(2);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

template <class T>
void check_assets(sl::World& world, const std::vector<std::string>& names, std::vector<std::string>& problems) {
  for (auto& name : names) {
    std::string err;
    if (!world.assets().load<T>(name, err)) problems.push_back(err);
  }
}

}  // namespace

int run_check(const fs::path& content) {
  sl::WorldConfig cfg;
  cfg.content_dir = content;
  sl::World world(cfg);
  // Every problem is printed here once; the log would print the same lines on stderr.
  sl::log::set_stderr_level(sl::LogLevel(int(sl::LogLevel::error) + 1));
  std::vector<std::string> problems;
  auto report = [&](std::vector<std::string> lines) {
    for (auto& l : lines) problems.push_back(std::move(l));
  };

  // Assets first, with the limits the game uses, so a scene's field errors name a known file.
  check_assets<sl::Material>(world, list(content, "materials", {".json"}), problems);
  check_assets<sl::AnimationClip>(world, list(content, "clips", {".json"}), problems);
  check_assets<sl::AnimatorController>(world, list(content, "animators", {".json"}), problems);
  check_assets<sl::AudioClip>(world, list(content, "sounds", {".wav", ".ogg"}), problems);
  check_assets<sl::Mesh>(world, list(content, "models", {".gltf", ".glb"}), problems);
  check_assets<sl::Sprite>(world, list(content, "sprites", {".png"}, true), problems);
  for (auto& name : list(content, "textures", {".png"})) {
    std::vector<std::string> errors;
    const std::string label = "textures/" + name + ".png";
    if (sl::ContentReader::resolve(content, fs::path("textures") / (name + ".png"), label, errors))
      sl::PictureHeader::read(content / "textures" / (name + ".png"), label, errors);
    report(std::move(errors));
  }

  int scenes = 0, templates = 0;
  for (auto& t : list(content, "templates", {".json"})) {
    ++templates;
    report(world.check_template(t));
  }
  for (auto& s : list(content, "scenes", {".json"})) {
    ++scenes;
    std::vector<std::string> lines = world.check_scene(s);
    std::erase_if(lines, [](const std::string& e) { return e.starts_with("templates/"); });  // reported above
    report(std::move(lines));
  }
  // A problem met twice (an asset named by several scenes) is printed once.
  std::set<std::string> seen;
  for (auto& p : problems)
    if (seen.insert(p).second) std::printf("%s\n", p.c_str());
  if (!seen.empty()) {
    std::printf("content: %zu problem(s) in %s\n", seen.size(), content.string().c_str());
    return 1;
  }
  std::printf("content OK: %d scene(s), %d template(s)\n", scenes, templates);
  return 0;
}

}  // namespace scopeline
