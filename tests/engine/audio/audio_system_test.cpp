/*
 * Drives audio sources through a small loaded scene and checks what the headless audio output
 * reports, so no sound device is listened to. A test changes a source or the listener statics,
 * steps the world by a chosen real time, then reads two views: the live voices and the log of
 * sounds that were started. The log only grows as sounds start, while a voice leaves the live list
 * when it ends or is stopped. Music starts at load, so it holds the first log entry and is counted
 * in the totals the tests expect.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/dump.h"
#include "support/test_world.h"

namespace sl {
namespace {

// audio_speakers: Player (listener), Music (looping audio_beep at 0.5, plays on awake, ignores
// the listener pause), Radio/Gun (audio_beep, does not play on awake). audio_beep is 1 s.
struct Speakers {
  Speakers() {
    w.load("audio_speakers");
    audio = w->service<AudioSystem>();
    music = w->find("Music")->get_component<AudioSource>();
    gun = w->find_path("Radio/Gun")->get_component<AudioSource>();
  }
  // Entry 0 is Music's start at load, so a gun sound is found at index 1 or later, or at the back.
  const std::vector<PlayedSound>& played() const { return audio->headless().played(); }
  // Real seconds until the source's main voice ends, stepping `dt`; -1 if it outlives `limit`.
  double seconds_until_stopped(AudioSource& s, float dt, double limit) {
    // Time is counted in whole steps, so the answer can run up to one `dt` past the true end;
    // callers allow one step plus a little rounding. A source that is already stopped gives 0.
    double t = 0;
    while (s.is_playing() && t < limit) {
      w.step(1, dt);
      t += dt;
    }
    return s.is_playing() ? -1 : t;
  }

  // The pointers below are borrowed from this world and must not be used once it, or the object
  // they belong to, is gone.
  test::TestWorld w;
  AudioSystem* audio = nullptr;
  AudioSource* music = nullptr;
  AudioSource* gun = nullptr;
};

TEST(AudioSource, RecordedGainAndPitchFollowSourceAndListener) {
  struct Case {
    const char* label;
    float volume, pitch, listener;
    bool mute;
    float gain, effective_pitch;
    bool own_volume = false;  // ignore_listener_volume
  };
  // Expected gain is the source volume times the listener volume, each held to 0..1 first: 0.5
  // with a listener of 3 gives 0.5, not 1. Pitch is held to 0..3, so -1 becomes 0 and 5 becomes 3.
  const Case cases[] = {
      {"defaults", 1, 1, 1, false, 1, 1},
      {"source volume", 0.25f, 1, 1, false, 0.25f, 1},
      {"listener volume scales", 0.5f, 1, 0.5f, false, 0.25f, 1},
      {"mute silences, keeps pitch", 0.8f, 1.5f, 1, true, 0, 1.5f},
      {"volume clamps to 1", 1.7f, 1, 1, false, 1, 1},
      {"negative volume is silence", -0.3f, 1, 1, false, 0, 1},
      {"listener above 1 clamps", 0.5f, 1, 3, false, 0.5f, 1},
      {"pitch clamps to 3", 1, 5, 1, false, 1, 3},
      {"negative pitch holds still", 1, -1, 1, false, 1, 0},
      {"a source with its own volume ignores the listener's", 0.5f, 1, 0, false, 0.5f, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Speakers s;
    // Set after the scene is loaded, so the case's value is the one in force when the gun starts.
    AudioListener::volume = c.listener;
    s.gun->volume = c.volume;
    s.gun->pitch = c.pitch;
    s.gun->mute = c.mute;
    s.gun->ignore_listener_volume = c.own_volume;
    // Moves the world to frame 1 before playing, so the frame check below tells the gun's start
    // from Music's at frame 0.
    s.w.step();
    s.gun->play();
    s.w.step();
    ASSERT_FALSE(s.played().empty());
    const PlayedSound& p = s.played().back();
    EXPECT_EQ(p.clip, "audio_beep");
    EXPECT_EQ(p.source, "Radio/Gun");
    EXPECT_EQ(p.frame, 1);
    EXPECT_FLOAT_EQ(p.gain, c.gain);
    EXPECT_FLOAT_EQ(p.pitch, c.effective_pitch);
    EXPECT_FALSE(p.one_shot);
    EXPECT_FALSE(p.loop);
  }
}

TEST(AudioSource, VolumeChangesReachAPlayingVoice) {
  Speakers s;
  const Voice* v = s.audio->main_voice(*s.music);
  ASSERT_TRUE(v);
  // This is Music's own 0.5, and it holds only if the listener volume is 1 when a fresh scene has
  // loaded.
  EXPECT_FLOAT_EQ(v->gain, 0.5f);
  EXPECT_EQ(v->position, Vec3(0, 0, 0));
  s.music->volume = 0.1f;
  s.w->find("Music")->transform().set_position(Vec3(2, 3, 4));
  AudioListener::volume = 0.5f;
  s.w.step();
  // Looked up again after the step instead of relying on the earlier pointer. The new gain is 0.1
  // * 0.5 = 0.05.
  v = s.audio->main_voice(*s.music);
  ASSERT_TRUE(v);
  EXPECT_FLOAT_EQ(v->gain, 0.05f);
  EXPECT_EQ(v->position, Vec3(2, 3, 4));
}

TEST(AudioSource, OneShotsOverlapAtTheirVolumeScaleAndNeverLoop) {
  Speakers s;
  s.gun->volume = 0.8f;
  // Looping is turned on to prove that one-shots disregard it, both in their log entry and at the
  // clip's end.
  s.gun->loop = true;
  s.gun->play_one_shot(s.gun->clip, 0.5f);
  s.w.step(1, 0.25f);
  // Without a scale the shot plays at the full source volume, 0.8, against 0.8 * 0.5 = 0.4 for the
  // first.
  s.gun->play_one_shot(s.gun->clip);
  s.w.step(1, 0.25f);

  // These point into the system's own voice list, so they are read before the next step can change
  // it.
  std::vector<const Voice*> shots;
  for (const Voice& v : s.audio->voices())
    if (v.source.get() == s.gun) shots.push_back(&v);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_FLOAT_EQ(shots[0]->gain, 0.4f);
  EXPECT_FLOAT_EQ(shots[1]->gain, 0.8f);
  EXPECT_NEAR(shots[0]->time, 0.5, 1e-5);
  EXPECT_NEAR(shots[1]->time, 0.25, 1e-5);
  EXPECT_FALSE(s.gun->is_playing()) << "one-shots are not the main voice";

  ASSERT_EQ(s.played().size(), 3u);  // Music, then the two shots
  EXPECT_TRUE(s.played()[1].one_shot);
  EXPECT_FALSE(s.played()[1].loop);
  EXPECT_FLOAT_EQ(s.played()[1].gain, 0.4f);

  // The first shot goes from 0.5 to 1.0 s and ends; the second reaches only 0.75 s and is the one
  // left.
  s.w.step(2, 0.25f);  // the first shot reaches the clip's end despite loop
  int left = 0;
  for (const Voice& v : s.audio->voices()) left += v.source.get() == s.gun;
  EXPECT_EQ(left, 1);
  s.gun->stop();
  s.w.step();
  for (const Voice& v : s.audio->voices()) EXPECT_NE(v.source.get(), s.gun) << "stop ends one-shots too";
}

TEST(AudioSource, PitchScalesHowLongAVoiceLasts) {
  const struct {
    float pitch;
    double seconds;
  } cases[] = {{1, 1.0}, {2, 0.5}, {0.5f, 2.0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.pitch);
    Speakers s;
    s.gun->pitch = c.pitch;
    s.gun->play();
    // A one-second clip lasts 1 / pitch seconds, so pitch 2 takes 0.5 s. The tolerance is one 0.01
    // s step plus rounding.
    EXPECT_NEAR(s.seconds_until_stopped(*s.gun, 0.01f, 5), c.seconds, 0.011);
  }
}

TEST(AudioSource, VoicesRunOnRealTime) {
  Speakers s;
  // With game time frozen the clip must still end after about twenty 0.05 s steps.
  s.w->time().time_scale = 0;
  s.gun->play();
  EXPECT_NEAR(s.seconds_until_stopped(*s.gun, 0.05f, 5), 1.0, 0.051);
}

TEST(AudioSource, ALoopedVoiceKeepsGoingAndIsRecordedOnce) {
  Speakers s;
  s.w.step(35, 0.1f);
  ASSERT_TRUE(s.music->is_playing());
  // 35 steps of 0.1 s make 3.5 s, which is three full passes of the one-second clip and half of a
  // fourth. The passes add no log entries.
  EXPECT_NEAR(s.music->time(), 0.5f, 1e-3f);
  ASSERT_EQ(s.played().size(), 1u);
  EXPECT_EQ(s.played()[0].source, "Music");
  EXPECT_EQ(s.played()[0].frame, 0) << "play_on_awake starts at load";
  EXPECT_TRUE(s.played()[0].loop);
  s.music->loop = false;  // the voice finishes its current pass
  EXPECT_NEAR(s.seconds_until_stopped(*s.music, 0.1f, 5), 0.5, 0.11);
}

TEST(AudioSource, PauseHoldsTheVoiceWhereItIs) {
  Speakers s;
  s.w.step(3, 0.1f);
  s.music->pause();
  EXPECT_FALSE(s.music->is_playing());
  s.w.step(5, 0.1f);
  EXPECT_NEAR(s.music->time(), 0.3f, 1e-4f);
  s.music->unpause();
  EXPECT_TRUE(s.music->is_playing());
  s.w.step(2, 0.1f);
  EXPECT_NEAR(s.music->time(), 0.5f, 1e-4f);
  s.music->set_time(0.9f);
  EXPECT_NEAR(s.music->time(), 0.9f, 1e-6f);
}

TEST(AudioSource, ListenerPauseSparesSourcesThatIgnoreIt) {
  Speakers s;
  s.gun->play();
  AudioListener::pause = true;
  s.w.step(4, 0.1f);
  // The gun has not moved while Music, which ignores the listener pause, has run through the same
  // four steps.
  EXPECT_NEAR(s.gun->time(), 0, 1e-6f);
  EXPECT_TRUE(s.gun->is_playing()) << "the listener pause does not stop a source";
  EXPECT_NEAR(s.music->time(), 0.4f, 1e-4f);
  AudioListener::pause = false;
  s.w.step(1, 0.1f);
  EXPECT_NEAR(s.gun->time(), 0.1f, 1e-4f);
}

TEST(AudioSource, PlayDelayedWaitsInRealTime) {
  Speakers s;
  s.gun->play_delayed(0.25f);
  EXPECT_TRUE(s.gun->is_playing());
  s.w.step(2, 0.1f);
  EXPECT_EQ(s.gun->time(), 0);
  s.w.step(1, 0.1f);
  // Three steps make 0.3 s; 0.25 s goes to the wait and the remaining 0.05 s is played, leaving
  // 0.95 s of the clip.
  EXPECT_NEAR(s.gun->time(), 0.05f, 1e-4f) << "the rest of the frame after the wait counts";
  EXPECT_NEAR(s.seconds_until_stopped(*s.gun, 0.05f, 5), 0.95, 0.051);
}

TEST(AudioSource, PlayRestartsAsANewVoice) {
  Speakers s;
  s.gun->play();
  s.w.step(5, 0.1f);
  // Only 0.5 s of the clip has passed, so the first voice is still running and has to be replaced
  // rather than joined by a second.
  s.gun->play();
  EXPECT_EQ(s.gun->time(), 0);
  s.w.step();
  int mains = 0;
  for (const Voice& v : s.audio->voices()) mains += v.source.get() == s.gun && !v.one_shot;
  EXPECT_EQ(mains, 1);
  // Music at load plus both gun starts: a restart gets its own log entry.
  EXPECT_EQ(s.played().size(), 3u);
}

TEST(AudioSource, DisablingDeactivatingOrDestroyingStopsItsVoices) {
  struct Case {
    const char* label;
    // A plain function pointer is enough because the lambdas capture nothing and get the scene as
    // an argument.
    void (*act)(Speakers&);
    std::vector<std::string> left;  // sources of the voices that go on
  };
  const std::vector<std::string> guns = {"Radio/Gun", "Radio/Gun"};
  const Case cases[] = {
      {"component disabled", [](Speakers& s) { s.music->set_enabled(false); }, guns},
      {"object deactivated", [](Speakers& s) { s.w->find("Music")->set_active(false); }, guns},
      {"parent deactivated", [](Speakers& s) { s.w->find("Radio")->set_active(false); }, {"Music"}},
      {"object destroyed", [](Speakers& s) { s.w->destroy(*s.w->find("Music")); }, guns},
      {"parent destroyed", [](Speakers& s) { s.w->destroy(*s.w->find("Radio")); }, {"Music"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Speakers s;
    s.gun->play();
    s.gun->play_one_shot(s.gun->clip);
    s.w.step();
    // Music, the gun's main voice and its one-shot. Stopping Radio must end both gun voices, and
    // stopping Music must leave both, hence two equal names in `guns`.
    ASSERT_EQ(s.audio->voices().size(), 3u);
    c.act(s);
    s.w.step(2);
    std::vector<std::string> left;
    // A voice that outlived its source shows up as "(gone)" and fails the comparison, instead of a
    // null source being followed.
    for (const Voice& v : s.audio->voices()) left.push_back(v.source ? s.w->path_of(v.source->object()) : "(gone)");
    EXPECT_EQ(left, c.left);
  }
}

TEST(AudioSource, ReEnablingPlaysOnAwakeAgainButDisabledSourcesRefuseToPlay) {
  Speakers s;
  s.music->set_enabled(false);
  // The warning count is a running total, so only the difference is compared.
  int warnings = log::warning_count();
  s.music->play();
  s.music->play_one_shot(s.music->clip);
  EXPECT_EQ(log::warning_count(), warnings + 2);
  s.w.step();
  EXPECT_TRUE(s.audio->voices().empty());
  s.music->set_enabled(true);
  EXPECT_TRUE(s.music->is_playing());
  s.w.step();
  // One entry from load and one from re-enabling; the two refused calls leave none.
  EXPECT_EQ(s.played().size(), 2u);
}

TEST(AudioSystem, DumpShowsVoicesPlayedSoundsAndListenerStatics) {
  Speakers s;
  AudioListener::volume = 0.5f;
  s.gun->pitch = 2;
  s.gun->play_one_shot(s.gun->clip, 0.5f);
  s.w.step(1, 0.1f);
  Json d = make_dump(*s.w);
  EXPECT_EQ(d["statics"]["AudioListener"]["volume"], 0.5);
  EXPECT_EQ(d["statics"]["AudioListener"]["pause"], false);
  const Json& audio = d["services"]["audio"];
  ASSERT_EQ(audio["played"].size(), 2u);
  // The gun's gain is the 0.5 shot scale times the 0.5 listener volume, and its frame is 0 because
  // it was fired before the first step.
  EXPECT_EQ(audio["played"][1], Json({{"frame", 0}, {"time", 0.0}, {"clip", "audio_beep"}, {"source", "Radio/Gun"},
                                      {"gain", 0.25}, {"pitch", 2.0}, {"loop", false}, {"one_shot", true}}));
  ASSERT_EQ(audio["voices"].size(), 2u);
  EXPECT_EQ(audio["voices"][0]["source"], "Music");
  EXPECT_EQ(audio["voices"][0]["time"], 0.1);
  EXPECT_EQ(audio["voices"][0]["gain"], 0.25);
}

}  // namespace
}  // namespace sl
