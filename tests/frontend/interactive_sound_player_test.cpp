/*
 * Drives the cue player by the messages gameplay sends and reads back the clip names and gains
 * that the headless audio output recorded. Each test builds a Cues world, sends messages and calls
 * played(), which runs one frame, copies the record and empties it, so the next call starts from
 * nothing. Tests that look at a longer stretch step the world themselves and read the record
 * directly. They cover volumes, the effects gate, the timed radio lines, the single waiting place
 * for voice lines and missing clips.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "actors/GameManager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "frontend/GameManager1.h"
#include "frontend/interactive_sound_player.h"
#include "support/test_world.h"

namespace {

// The cue player as the gameplay scene places it: the real template with the real clips.
struct Cues {
  sl::test::TestWorld w{SCOPELINE_DEFAULT_CONTENT_DIR};
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();
  interactive_sound_player* player = nullptr;

  explicit Cues(float sound_value = 0.5f) {
    // Stored before the player exists, so that its start already sees the value: Cues(0) ends with
    // GameManager1::sound_volume at 0.
    store->set_float("sound_value", sound_value);
    w->set_settings(store.get());
    sl::SceneObject* tpl = w->load_template("cue_player");
    EXPECT_NE(tpl, nullptr);
    if (!tpl) return;
    sl::SceneObject* o = w->instantiate(*tpl);
    player = o->get_component<interactive_sound_player>();
    w.step();
    // Drops whatever the first frame started, so the tests count only their own cues.
    audio().clear();
  }
  sl::HeadlessAudioOutput& audio() { return w->service<sl::AudioSystem>()->headless(); }
  // Clip names started since the last call, with their gains.
  std::vector<std::pair<std::string, float>> played() {
    // One frame runs first, so that clips asked for by the messages just sent are in the record
    // when it is copied.
    w.step();
    std::vector<std::pair<std::string, float>> out;
    for (auto& p : audio().played()) out.emplace_back(p.clip, p.gain);
    audio().clear();
    return out;
  }
  void send(const std::string& message, const sl::Variant& arg = {}) {
    // The result is asserted so that an undelivered message fails by name instead of passing for a
    // silent cue.
    ASSERT_TRUE(w->send_message(player->object(), message, arg)) << message;
  }
};

// Every clip the player names exists and decodes with the engine's reader.
TEST(InteractiveSoundPlayer, EveryNamedClipOfTheTemplateLoads) {
  Cues c;
  ASSERT_NE(c.player, nullptr);
  EXPECT_EQ(c.player->object().tag(), "interactive_sound");
  int clips = 0;
  // Goes through the reflected fields in their saved form, where a clip appears as its name, so a
  // clip field added later is checked without a change here.
  c.player->type().for_each_field([&](const sl::FieldInfo& f) {
    sl::DumpContext ctx(*c.w);
    sl::Json v = f.save(c.player, ctx);
    auto check = [&](const sl::Json& name) {
      if (!name.is_string()) return;
      std::string err;
      auto clip = sl::load_audio_clip(SCOPELINE_DEFAULT_CONTENT_DIR, name.get<std::string>(), err);
      ASSERT_NE(clip, nullptr) << f.name << ": " << err;
      EXPECT_EQ(clip->channels, 1) << name;
      EXPECT_GT(clip->length(), 0.02f) << name;
      ++clips;
    };
    // A string in any field but these three is taken for a clip name and must load, so a new plain
    // text field on the player has to be left out here too.
    if (v.is_array()) for (auto& e : v) check(e);
    else if (f.name != "queued_clip" && f.name != "current_clip" && f.name != "audio_player") check(v);
  });
  // Guards against a walk that finds no clips, in which case the checks above would pass without
  // having run.
  EXPECT_GE(clips, 45);
}

TEST(InteractiveSoundPlayer, CuesPlayTheirClipsAtTheDesignedVolumes) {
  Cues c;
  struct Row {
    const char* message;
    const char* clip_prefix;
    float gain;  // source volume 0.5 (sound_value) × the cue's scale
  };
  // The gain shows the scale: zoom in is 0.5 × 2 = 1.0, head shot 0.5 × 1 = 0.5, the helicopter
  // 0.5 × 3 = 1.5. A prefix that ends in an underscore accepts whichever clip of a list was
  // picked.
  for (Row r : {Row{"play_zoom_in", "sfx_zoom_in", 1.0f}, Row{"play_head_shot", "voice_head_shot", 0.5f},
                Row{"play_dont_waste_bulet", "voice_dont_waste_", 1.0f}, Row{"heli_destroy_sound_func", "sfx_heli_destroy", 1.5f},
                Row{"play_mission_accomplished", "voice_mission_accom_", 1.0f}, Row{"play_success", "music_success", 0.5f},
                Row{"play_fail", "music_fail", 0.5f}, Row{"play_generic_mission_fail", "voice_mission_fail_", 1.0f}}) {
    c.send(r.message);
    auto p = c.played();
    ASSERT_EQ(p.size(), 1u) << r.message;
    EXPECT_TRUE(p[0].first.starts_with(r.clip_prefix)) << r.message << " played " << p[0].first;
    EXPECT_FLOAT_EQ(p[0].second, r.gain) << r.message;
  }
  c.send("play_kill_them_all");
  EXPECT_TRUE(c.played().empty()) << "the designed start cue plays nothing";
  c.send("play_mans_left", 2);
  auto p = c.played();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].first, "voice_mans_left_2");
}

// With the effects volume at 0 the gated cues are silent, the radio still speaks.
TEST(InteractiveSoundPlayer, EffectsVolumeZeroSilencesGatedCuesButNotTheRadio) {
  Cues c(0.0f);
  EXPECT_EQ(GameManager1::sound_volume, 0.0f);
  // The wave cue is sent twice because the first one is silent at any volume; only the second
  // shows the gate at work.
  for (const char* m : {"play_zoom_in", "play_head_shot", "play_success", "play_open_fire", "play_wave_sound", "play_wave_sound"}) c.send(m);
  EXPECT_TRUE(c.played().empty());
  c.w.step(60 * 15);
  int radio = 0;
  for (auto& p : c.audio().played()) radio += p.clip.starts_with("voice_random_");
  // With waits of 10 to 14 s the first line falls within the 15 s, and a second cannot come before
  // 20 s.
  EXPECT_EQ(radio, 1);
}

TEST(InteractiveSoundPlayer, RadioLinesComeEvery10To14SecondsAndStopWhenTheGameIsOver) {
  Cues c;
  c.w.step(60 * 120);
  std::vector<double> at;
  for (auto& p : c.audio().played())
    if (p.clip.starts_with("voice_random_")) at.push_back(p.time);
  // Even at the longest wait, 120 / 14 leaves room for 8 whole waits.
  ASSERT_GE(at.size(), 8u);
  for (size_t i = 1; i < at.size(); ++i) {
    // The margin of 0.05 s is three frames at 60 a second, as a line can only start on a frame.
    EXPECT_GE(at[i] - at[i - 1], 10.0 - 0.05) << i;
    EXPECT_LE(at[i] - at[i - 1], 14.0 + 0.05) << i;
  }
  // Frozen time holds the radio; the end of the game ends it at its next wake-up.
  c.audio().clear();
  c.w->time().time_scale = 0;
  // Thirty seconds is longer than two of the longest waits, so the silence cannot be chance.
  c.w.step(60 * 30);
  EXPECT_TRUE(c.audio().played().empty());
  c.w->time().time_scale = 1;
  GameManager::game_over = true;
  c.w.step(60 * 30);
  EXPECT_TRUE(c.audio().played().empty());
  // The radio's routine has to end itself, not just go on without a sound.
  EXPECT_EQ(c.w->running_routines(*c.player), 0);
}

// One line waits for the one playing; a further request while one waits plays at once.
TEST(InteractiveSoundPlayer, AQueuedVoiceLineWaitsForTheOnePlaying) {
  Cues c;
  c.send("play_open_fire");
  auto first = c.played();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_FLOAT_EQ(first[0].second, 0.5f * 0.3f);
  // Read before the next lines are sent, while the first line is still the current clip.
  const float length = c.player->current_clip->length();
  // This request takes the waiting place, which makes the next one the further request that plays
  // at once.
  c.send("play_try_again");
  c.send("play_shoot_for_head");
  auto now = c.played();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].first, "voice_shoot_for_head");
  EXPECT_TRUE(c.player->is_queued);
  // Stops a few frames short of the end of the first clip, then steps past it. The waiting line
  // has to start inside that short window, so both too early and too late fail.
  c.w.step(int(length * 60) - 3);
  for (auto& p : c.audio().played()) EXPECT_NE(p.clip, "voice_try_again");
  c.w.step(6);
  bool heard = false;
  for (auto& p : c.audio().played()) heard |= p.clip == "voice_try_again";
  EXPECT_TRUE(heard);
  EXPECT_FALSE(c.player->is_queued);
}

TEST(InteractiveSoundPlayer, FirstWaveIsSilentAndTheGoldenCueWaitsForSilence) {
  Cues c;
  c.send("play_wave_sound");
  EXPECT_TRUE(c.played().empty());
  c.send("play_wave_sound");
  EXPECT_EQ(c.played().size(), 1u);
  c.send("play_head_shot");
  c.send("play_golden_shot");
  auto p = c.played();
  ASSERT_EQ(p.size(), 1u) << "the golden cue is skipped while another clip plays";
  c.w.step(60 * 4);  // every clip of the source has ended
  c.audio().clear();
  c.send("play_golden_shot");
  p = c.played();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_TRUE(p[0].first.starts_with("voice_golden_"));
}

// Empty lists and bad indexes play nothing instead of reading past a list's end.
TEST(InteractiveSoundPlayer, EmptyListsAndBadIndexesPlayNothing) {
  Cues c;
  c.player->wave_sounds.clear();
  c.player->mission_accom.clear();
  c.player->enemy_die_sound.clear();
  c.player->dont_waste_bullet.clear();
  c.player->random_vocals.clear();
  // Without this the silence of the first wave would hide whether the empty wave list is handled.
  c.player->first_not_play = false;
  for (const char* m : {"play_wave_sound", "play_mission_accomplished", "play_enemy_die_sound", "play_dont_waste_bulet"}) c.send(m);
  // Long enough for the radio to wake twice, at most 28 s, with no lines to choose from.
  c.w.step(60 * 30);
  EXPECT_TRUE(c.played().empty());
  sl::log::clear_captured();
  for (int bad : {-1, 6, 1000}) c.send("play_mans_left", bad);
  EXPECT_TRUE(c.played().empty());
  int lines = 0;
  for (auto& l : sl::log::captured()) lines += l == "check mans left array! there is a problem";
  EXPECT_EQ(lines, 3);
}

}  // namespace
