// OpenAL output through the loopback device: what the audio model says is what comes out.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/backends/sdl/openal_output.h"
#include "engine/settings/settings_store.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

// Mono, peaking at 0.8. The length is truncated to whole samples: 2 s at 22050 Hz gives 44100.
std::shared_ptr<AudioClip> sine(float hz, float seconds, int rate) {
  auto c = std::make_shared<AudioClip>();
  c->name = "sine";
  c->frequency = rate;
  c->channels = 1;
  for (int i = 0; i < int(seconds * float(rate)); ++i) c->samples.push_back(0.8f * std::sin(2 * 3.14159265f * hz * float(i) / float(rate)));
  return c;
}

// Zero crossings stand for pitch and peak for loudness. A crossings value of -1 means no loopback
// device could be opened.
struct Measure {
  int crossings = 0;
  float peak = 0;
};

// Each call builds its own world and output, so runs share only the static listener volume.
Measure play_and_measure(float volume, float pitch, float listener_volume) {
  TestWorld w;
  auto out = OpenAlOutput::open_loopback(48000);
  if (!out) return {-1, 0};
  AudioSystem* audio = w->service<AudioSystem>();
  audio->add_output(*out);
  SceneObject& o = w->create_object("Speaker");
  auto* src = o.add_component<AudioSource>();
  src->clip = w->assets().add<AudioClip>("sine", sine(441, 2, 22050));
  src->volume = volume;
  src->pitch = pitch;
  src->play_on_awake = false;
  AudioListener::volume = listener_volume;
  src->play();
  w.step(1);
  // 9600 frames of two floats each, 19200 in all.
  std::vector<float> buf(48000 / 5 * 2);  // 0.2 s of stereo
  out->render(buf.data(), int(buf.size() / 2));
  Measure m;
  // Reads the left channel only, comparing each frame's sign with the frame before, hence the
  // start at 2.
  for (size_t i = 2; i < buf.size(); i += 2) {
    if ((buf[i - 2] < 0) != (buf[i] < 0)) ++m.crossings;
    m.peak = std::max(m.peak, std::abs(buf[i]));
  }
  // The output is destroyed before the world, being declared later, so it is unregistered first.
  audio->remove_output(*out);
  // The listener volume is static and would otherwise carry over into the next measurement.
  AudioListener::volume = 1;
  return m;
}

TEST(OpenAlOutput, PitchAndVolumeMatchTheModel) {
  Measure base = play_and_measure(1, 1, 1);
  if (base.crossings < 0) GTEST_SKIP() << "OpenAL Soft has no loopback device here";
  // 441 Hz for 0.2 s crosses zero about 176 times.
  EXPECT_NEAR(base.crossings, 176, 8);
  // The peak is a divisor below, so silence must stop the test here.
  ASSERT_GT(base.peak, 0.2f);
  struct Case {
    float volume, pitch, listener;
    float crossings_ratio, peak_ratio;
  };
  // Ratios to the base run cancel any fixed output gain. Pitch 2 should give about 352 crossings
  // at an unchanged peak; listener volume 0.25 should quarter the peak alone.
  for (Case c : {Case{1, 2, 1, 2, 1}, Case{0.5f, 1, 1, 1, 0.5f}, Case{1, 1, 0.25f, 1, 0.25f}, Case{0.5f, 0.5f, 1, 0.5f, 0.5f}}) {
    Measure m = play_and_measure(c.volume, c.pitch, c.listener);
    EXPECT_NEAR(float(m.crossings) / float(base.crossings), c.crossings_ratio, 0.06f) << c.volume << " " << c.pitch << " " << c.listener;
    EXPECT_NEAR(m.peak / base.peak, c.peak_ratio, 0.06f) << c.volume << " " << c.pitch << " " << c.listener;
  }
}

TEST(OpenAlOutput, StoppedVoicesFreeTheirSources) {
  TestWorld w;
  auto out = OpenAlOutput::open_loopback(48000);
  if (!out) GTEST_SKIP() << "OpenAL Soft has no loopback device here";
  AudioSystem* audio = w->service<AudioSystem>();
  audio->add_output(*out);
  SceneObject& o = w->create_object("Speaker");
  auto* src = o.add_component<AudioSource>();
  src->play_on_awake = false;
  auto clip = w->assets().add<AudioClip>("sine", sine(441, 0.1f, 22050));
  src->clip = clip;
  src->play();
  src->play_one_shot(clip, 0.5f);
  w.step(1);
  // The looping-free play and the one-shot each hold a source, though both share one clip and one
  // component.
  EXPECT_EQ(out->live_sources(), 2u);
  // One stop ends both voices, the one-shot included; the count is read after another frame has
  // run.
  src->stop();
  w.step(1);
  EXPECT_EQ(out->live_sources(), 0u);
  audio->remove_output(*out);
}

}  // namespace
}  // namespace sl::test
