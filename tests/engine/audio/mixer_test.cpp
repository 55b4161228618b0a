/*
 * Checks the samples the mixer produces, using a 100 Hz sine whose pitch can be read from zero
 * crossings and whose level from the peak. The first test goes through a scene source and the
 * audio system; the others hand voices straight to the mixing function, which lets them set time,
 * delay and flags directly. Output is interleaved, and its length is given in frames.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "support/test_world.h"
#include "tests/engine/audio/wav_bytes.h"

namespace sl {
namespace {

int zero_crossings(const std::vector<float>& s, int channels = 1, int channel = 0) {
  int n = 0;
  for (size_t i = size_t(channels + channel); i < s.size(); i += size_t(channels))
    if ((s[i - size_t(channels)] < 0) != (s[i] < 0)) ++n;
  return n;
}

// Looks at samples in [from, to), with `to` cut to the buffer's size so the default means up to
// the end.
float peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

// One second of 100 Hz at full scale, 8 kHz mono.
std::shared_ptr<const AudioClip> sine_clip(int channels = 1) {
  auto c = std::make_shared<AudioClip>();
  c->name = "sine";
  c->channels = channels;
  c->frequency = 8000;
  for (float s : test::sine(100, 8000, 1.0f)) {
    c->samples.push_back(s);
    if (channels == 2) c->samples.push_back(0);  // right silent
  }
  return c;
}

Voice voice_of(std::shared_ptr<const AudioClip> clip) {
  Voice v;
  v.clip = std::move(clip);
  v.clip_name = "sine";
  return v;
}

TEST(AudioMixer, PitchRaisesFrequencyAndVolumeScalesAmplitude) {
  struct Case {
    float pitch, volume;
    int rate;
    int crossings;  // over half a second of output
  };
  // Crossings are 100 Hz * pitch * 2 per period * 0.5 s: pitch 2 gives 200 and pitch 0.5 gives 50,
  // whatever the output rate.
  const Case cases[] = {
      {1, 1, 8000, 100},
      {2, 1, 8000, 200},
      {2, 0.5f, 8000, 200},
      {0.5f, 1, 8000, 50},
      {1, 0.5f, 44100, 100},  // resampled to the device rate, same tone
      {2, 1, 22050, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " volume " << c.volume << " at " << c.rate);
    test::TestWorld w;
    w.load("audio_speakers");
    // Music would otherwise be mixed in and spoil both the count and the peak.
    w->find("Music")->set_active(false);
    auto* gun = w->find_path("Radio/Gun")->get_component<AudioSource>();
    gun->clip = w->assets().add<AudioClip>("sine", sine_clip());
    gun->pitch = c.pitch;
    gun->volume = c.volume;
    gun->play();
    w.step();
    // The step has moved the voice on, so it is put back to the start before mixing.
    gun->set_time(0);
    std::vector<float> out(size_t(c.rate / 2));
    w->service<AudioSystem>()->mix(out.data(), int(out.size()), 1, c.rate);
    EXPECT_NEAR(zero_crossings(out), c.crossings, 1);
    EXPECT_NEAR(peak(out), c.volume, 0.01f);
  }
}

TEST(AudioMixer, ClipEndsSilenceUnlessLooped) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    Voice v = voice_of(sine_clip());
    v.loop = loop;
    // Leaves 0.1 s of the clip, which is 800 frames at 8000 Hz; after that comes silence, or the
    // start again when looped.
    v.time = 0.9;
    std::vector<float> out(4000, 7.0f);  // stale data must be overwritten
    mix_voices(std::span(&v, 1), out.data(), 4000, 1, 8000);
    EXPECT_NEAR(peak(out, 0, 800), 1, 0.01f);
    EXPECT_NEAR(peak(out, 801), loop ? 1 : 0, 0.01f);
  }
}

TEST(AudioMixer, PausedEndedAndDelayedVoicesHoldBack) {
  Voice paused = voice_of(sine_clip());
  paused.paused = true;
  Voice ended = voice_of(sine_clip());
  ended.ended = true;
  Voice delayed = voice_of(sine_clip());
  // A wait of 0.1 s is 800 output frames, so the voice must be silent up to index 799 and begin
  // exactly at 800.
  delayed.delay = 0.1f;
  delayed.time = 0.0125;  // a quarter period in: the first sample after the wait is the crest
  Voice voices[] = {paused, ended, delayed};
  std::vector<float> out(1600);
  mix_voices(voices, out.data(), 1600, 1, 8000);
  EXPECT_EQ(peak(out, 0, 800), 0);
  EXPECT_NEAR(out[800], 1, 1e-4f);
}

TEST(AudioMixer, ChannelLayoutsAndClipping) {
  // A mono clip goes to both sides.
  Voice mono = voice_of(sine_clip());
  std::vector<float> stereo_out(2 * 400);
  mix_voices(std::span(&mono, 1), stereo_out.data(), 400, 2, 8000);
  for (size_t f = 0; f < 400; ++f) ASSERT_EQ(stereo_out[2 * f], stereo_out[2 * f + 1]);
  // 400 frames are 0.05 s, or five periods, with two crossings each.
  EXPECT_NEAR(zero_crossings(stereo_out, 2, 1), 10, 1);

  // A stereo clip keeps its sides apart, and folds to half level in mono.
  Voice left_only = voice_of(sine_clip(2));
  mix_voices(std::span(&left_only, 1), stereo_out.data(), 400, 2, 8000);
  std::vector<float> right;
  for (size_t f = 0; f < 400; ++f) right.push_back(stereo_out[2 * f + 1]);
  EXPECT_EQ(peak(right), 0);
  EXPECT_NEAR(peak(stereo_out), 1, 0.01f);
  std::vector<float> mono_out(400);
  mix_voices(std::span(&left_only, 1), mono_out.data(), 400, 1, 8000);
  // The mono fold averages the sides: (1 + 0) / 2 = 0.5.
  EXPECT_NEAR(peak(mono_out), 0.5f, 0.01f);

  // Two full-scale voices in phase clip at 1 rather than wrap.
  Voice twice[] = {mono, mono};
  mix_voices(twice, mono_out.data(), 400, 1, 8000);
  EXPECT_EQ(peak(mono_out), 1);
  // A sum merely scaled down to 1 would touch it about once in each of the five periods; clipping
  // flattens whole crests, giving many more samples at exactly 1.
  EXPECT_GT(std::count(mono_out.begin(), mono_out.end(), 1.0f), 10);
}

}  // namespace
}  // namespace sl
