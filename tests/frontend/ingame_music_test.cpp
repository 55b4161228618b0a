/*
 * Gives one looping audio source real clips and checks that a message carrying a number swaps the
 * clip it plays. The component gets three clips, the world is stepped so that its start runs, and
 * after each message the clip name is read back from the source's main voice.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "frontend/ingame_music.h"
#include "support/test_world.h"

namespace {

TEST(IngameMusic, ChangeMusicSwitchesBetweenTheThreeClips) {
  sl::test::TestWorld w{SCOPELINE_DEFAULT_CONTENT_DIR};
  sl::SceneObject& o = w->create_object("Music");
  auto* source = o.add_component<sl::AudioSource>();
  // With this off, a voice heard on the first frame is the work of ingame_music, not of the source
  // itself.
  source->play_on_awake = false;
  source->loop = true;
  std::string err;
  auto load = [&](const char* n) { return w->assets().load<sl::AudioClip>(n, err); };
  source->clip = load("music_menu");
  auto* m = o.add_component<ingame_music>();
  m->clip1 = load("music_play");
  m->clip2 = load("music_menu");
  m->clip3 = load("music_result");
  w.step();
  EXPECT_EQ(o.tag(), "ingame_music");
  auto* audio = w->service<sl::AudioSystem>();
  auto playing = [&] {
    const sl::Voice* v = audio->main_voice(*source);
    return v ? v->clip_name : std::string();
  };
  EXPECT_EQ(playing(), "music_menu") << "plays from its first frame";
  struct Row {
    int i;
    const char* clip;
  };
  // 7 names no clip and stays on clip3, as 3 did. The last row shows that 2 still leads away from
  // there.
  for (Row r : {Row{1, "music_play"}, Row{3, "music_result"}, Row{7, "music_result"}, Row{2, "music_menu"}}) {
    w->send_message(o, "change_music", r.i);
    w.step();
    EXPECT_EQ(playing(), r.clip) << r.i;
  }
  EXPECT_TRUE(audio->main_voice(*source)->loop);
}

}  // namespace
