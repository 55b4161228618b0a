/*
 * Gives a test its own world: built from a content directory and a seed, advanced only when the
 * test steps it, with every scene loading problem reported as a test failure. The recording
 * component logs the messages it receives as text and keeps the frames of its start and first
 * update.
 */
#include "support/test_world.h"
#include "engine/core/reflect_codecs.h"

#include <gtest/gtest.h>

namespace sl::test {

SL_REGISTER(Recorder)

TestWorld::TestWorld(std::string content_dir, uint64_t seed) {
  // Registered statics and captured log lines outlive a world, so both are cleared before the new
  // one is built.
  TypeRegistry::get().reset_statics();
  log::clear_captured();
  WorldConfig cfg;
  cfg.content_dir = content_dir;
  cfg.seed = seed;
  cfg.record_messages = true;
  world = std::make_unique<World>(cfg);
}

TestWorld::~TestWorld() = default;

void TestWorld::step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) world->step(dt);
}

void TestWorld::load(const std::string& scene) {
  auto errors = world->load_scene_now(scene);
  for (auto& e : errors) ADD_FAILURE() << e;
}

void Recorder::reflect(TypeBuilder<Recorder>& t) {
  t.field("target", &Recorder::target);
  t.field("updates", &Recorder::updates);
  t.message("note", &Recorder::note);
  t.message("ping", &Recorder::ping);
  t.message("take_float", &Recorder::take_float);
  t.message("take_int", &Recorder::take_int);
}

void Recorder::start() {
  ++starts;
  start_frame = world().time().frame_count;
}

void Recorder::update() {
  // The field starts at -1, so a negative value means no update has run yet.
  if (first_update_frame < 0) first_update_frame = world().time().frame_count;
  ++updates;
}

void Recorder::note(Variant arg) { heard.push_back(std::string("note:") + arg.type_name()); }
void Recorder::take_float(float v) { heard.push_back(fmt::format("float:{}", v)); }
void Recorder::take_int(int v) { heard.push_back(fmt::format("int:{}", v)); }

}  // namespace sl::test
