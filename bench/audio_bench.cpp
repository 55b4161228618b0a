// Audio costs: the software mixer per device buffer, and decoding clips at load.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/audio_system.h"

namespace {

// Prepares its sound data before timing starts, so the loops measure mixing or decoding and no
// file access. tone makes the one clip that the voices of BM_MixVoices share, wav_16bit_stereo
// builds a complete WAV image for BM_DecodeWav, and BM_DecodeOgg reads a fixture. The engine
// functions are called directly, with no World set up.
std::shared_ptr<const sl::AudioClip> tone(int channels, int rate, float seconds) {
  auto c = std::make_shared<sl::AudioClip>();
  c->channels = channels;
  c->frequency = rate;
  c->samples.resize(size_t(seconds * float(rate)) * size_t(channels));
  for (size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = float(std::sin(double(i) * 0.05));
  return c;
}

// A busy firefight: N voices at mixed pitches into one 1024-frame stereo buffer at 48 kHz.
void BM_MixVoices(benchmark::State& state) {
  auto clip = tone(1, 22050, 2.0f);
  std::vector<sl::Voice> voices(size_t(state.range(0)));
  for (size_t i = 0; i < voices.size(); ++i) {
    voices[i].clip = clip;
    // Pitches climb from 0.8 to 1.15 in steps of 0.05 and repeat after eight voices.
    voices[i].pitch = 0.8f + 0.05f * float(i % 8);
    voices[i].gain = 0.3f;
    // Looping keeps a voice from running out of its two-second clip, however many buffers are
    // mixed.
    voices[i].loop = true;
  }
  std::vector<float> out(1024 * 2);
  for (auto _ : state) {
    sl::mix_voices(voices, out.data(), 1024, 2, 48000);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024 * state.range(0));
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(8)->Arg(32);

std::vector<uint8_t> wav_16bit_stereo(int rate, float seconds) {
  size_t frames = size_t(seconds * float(rate));
  // A frame is two channels of two bytes, so one second at 44100 Hz gives 176400 data bytes.
  uint32_t data = uint32_t(frames * 4);
  std::vector<uint8_t> b;
  // WAV is little-endian, so the low byte goes first, and u32 sends its low half first.
  auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  // The comma operator runs these calls left to right, which fixes the header's field order. The
  // 36 counts the bytes between the size field and the samples: 4 for WAVE, 24 for the format
  // chunk and 8 for the data chunk's header.
  tag("RIFF"), u32(36 + data), tag("WAVE"), tag("fmt "), u32(16), u16(1), u16(2), u32(uint32_t(rate)), u32(uint32_t(rate) * 4), u16(4),
      u16(16), tag("data"), u32(data);
  for (size_t i = 0; i < frames * 2; ++i) u16(uint16_t(int16_t(10000 * std::sin(double(i) * 0.01))));
  return b;
}

// One second of CD-quality stereo, the size of a long gunshot tail.
void BM_DecodeWav(benchmark::State& state) {
  auto bytes = wav_16bit_stereo(44100, 1.0f);
  std::string err;
  for (auto _ : state) benchmark::DoNotOptimize(sl::decode_wav(bytes, "bench.wav", err));
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeWav);

// The half-second Vorbis fixture.
void BM_DecodeOgg(benchmark::State& state) {
  std::ifstream in(std::string(SCOPELINE_TEST_FIXTURES) + "/sounds/audio_tone.ogg", std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string err;
  for (auto _ : state) benchmark::DoNotOptimize(sl::decode_ogg(bytes, "bench.ogg", err));
  if (!err.empty()) state.SkipWithError(err.c_str());
}
BENCHMARK(BM_DecodeOgg);

}  // namespace
