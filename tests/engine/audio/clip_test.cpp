/*
 * Checks the decoding of WAV and Ogg Vorbis bytes into clips, and the loader that finds a sound by
 * name. Good input is mostly built in memory from a sine and compared sample by sample, or by
 * pitch and level where the codec is lossy. Bad input is made by cutting or patching good bytes,
 * and must yield no clip and an error that starts from the file's name. The last test follows such
 * an error up through a scene check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.h"
#include "support/test_world.h"
#include "tests/engine/audio/wav_bytes.h"

namespace sl {
namespace {

// Reads raw bytes without skipping whitespace. A file that can't be opened gives an empty vector,
// not an error.
std::vector<uint8_t> read_fixture(const std::string& file) {
  std::ifstream in(std::string(SCOPELINE_TEST_FIXTURES) + "/sounds/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts sign changes in one channel of interleaved samples, comparing each frame with the one
// before; zero counts as positive. {1, -1, 1} gives 2, and a sine gives two per period.
int zero_crossings(const std::vector<float>& s, int channels = 1, int channel = 0) {
  int n = 0;
  for (size_t i = size_t(channels + channel); i < s.size(); i += size_t(channels))
    if ((s[i - size_t(channels)] < 0) != (s[i] < 0)) ++n;
  return n;
}

float peak(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::abs(x));
  return p;
}

// `format` is the WAVE format tag, 1 for PCM and 3 for IEEE float. `tolerance` must cover the
// rounding of the sample size: an 8-bit step is 1/128, about 0.008, just under the 0.01 allowed.
struct WavCase {
  const char* label;
  int channels, bits, format;
  float tolerance;
};

TEST(AudioClipWav, DecodesEverySupportedSampleFormat) {
  const WavCase cases[] = {
      {"8-bit mono", 1, 8, 1, 1.0f / 100},
      {"16-bit mono", 1, 16, 1, 1e-4f},
      {"16-bit stereo", 2, 16, 1, 1e-4f},
      {"24-bit stereo", 2, 24, 1, 1e-6f},
      {"float mono", 1, 32, 3, 0},
  };
  // Stereo: left a sine, right its negation, so swapped or merged channels show.
  std::vector<float> mono = test::sine(250, 8000, 0.05f, 0.9f);
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<float> in;
    for (float s : mono) {
      in.push_back(s);
      if (c.channels == 2) in.push_back(-s);
    }
    std::string err;
    auto clip = decode_wav(test::wav_bytes(in, c.channels, 8000, c.bits, c.format), "sounds/x.wav", err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->frequency, 8000);
    // A frame holds one sample per channel, so 0.05 s at 8000 Hz is 400 frames in mono and stereo
    // alike, while stereo has 800 samples.
    EXPECT_EQ(clip->frames(), mono.size());
    EXPECT_NEAR(clip->length(), 0.05f, 1e-6f);
    ASSERT_EQ(clip->samples.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(clip->samples[i], in[i], c.tolerance + 1e-6f) << "sample " << i;
  }
}

TEST(AudioClipWav, SkipsUnknownChunksAndReadsExtensibleHeaders) {
  std::vector<float> in = test::sine(100, 8000, 0.01f);
  std::vector<uint8_t> plain = test::wav_bytes(in, 1, 8000, 16);
  // An odd-sized "LIST" chunk (padded to even) before "fmt ", as tag editors write.
  std::vector<uint8_t> listed(plain.begin(), plain.begin() + 12);
  test::put_tag(listed, "LIST");
  // The size says 3 but 4 bytes follow. A reader that skips only 3 would look for "fmt " one byte
  // early.
  test::put_u32(listed, 3);
  listed.insert(listed.end(), {'a', 'b', 'c', 0});
  // The chunks go in after the 12-byte RIFF header, whose size field is copied unchanged, so the
  // decoder must accept a RIFF size 12 bytes too small.
  listed.insert(listed.end(), plain.begin() + 12, plain.end());
  std::string err;
  auto clip = decode_wav(listed, "sounds/x.wav", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->frames(), in.size());

  // WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
  std::vector<uint8_t> ext(plain.begin(), plain.begin() + 12);
  test::put_tag(ext, "fmt ");
  // 40 bytes: the 2-byte tag, 14 copied bytes, the 2-byte extension size and the 22 bytes of
  // extension that it announces.
  test::put_u32(ext, 40);
  test::put_u16(ext, 0xFFFE);
  ext.insert(ext.end(), plain.begin() + 22, plain.begin() + 36);  // channels .. bits as in the plain file
  test::put_u16(ext, 22);
  test::put_u16(ext, 16);
  test::put_u32(ext, 4);  // mono channel mask
  test::put_u16(ext, 1);  // sub-format GUID starts with the PCM tag
  ext.insert(ext.end(), 14, 0);
  ext.insert(ext.end(), plain.begin() + 36, plain.end());
  clip = decode_wav(ext, "sounds/x.wav", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_NEAR(clip->samples[20], in[20], 1e-4f);
}

struct BadWav {
  const char* label;
  std::vector<uint8_t> bytes;
  const char* expect;
};

TEST(AudioClipWav, BadFilesGiveErrorsNamingTheFileAndTheProblem) {
  std::vector<uint8_t> good = test::wav_bytes(test::sine(100, 8000, 0.01f), 1, 8000, 16);
  // Overwrites two bytes, low byte first, in a copy. The offsets used below are the format tag at
  // 20, channels at 22, rate at 24, block align at 32 and bits at 34. The rate has four bytes, but
  // 8000 fits in the lower two, so patching those makes it 0.
  auto patched = [&](size_t at, uint16_t value) {
    auto b = good;
    b[at] = uint8_t(value);
    b[at + 1] = uint8_t(value >> 8);
    return b;
  };
  std::vector<uint8_t> riff_only(good.begin(), good.begin() + 10);
  // The format fields run from byte 20 to 36, so a cut at 30 falls in the middle of them.
  std::vector<uint8_t> cut_fmt(good.begin(), good.begin() + 30);
  // 80 samples of 2 bytes are 160 bytes of data; taking 7 off leaves the 153 named in the expected
  // message.
  std::vector<uint8_t> cut_data(good.begin(), good.end() - 7);
  // Byte 36 is where "fmt " ends, so the file is well formed up to there and merely has no
  // samples.
  std::vector<uint8_t> no_data(good.begin(), good.begin() + 36);
  std::vector<uint8_t> not_riff = good;
  not_riff[0] = 'X';
  const BadWav cases[] = {
      {"shorter than a RIFF header", riff_only, "sounds/x.wav: truncated header"},
      {"cut inside fmt", cut_fmt, "sounds/x.wav: truncated header: 'fmt ' chunk"},
      {"cut inside data", cut_data, "sounds/x.wav: truncated data: the data chunk says 160 bytes but only 153 follow"},
      {"no data chunk", no_data, "no 'data' chunk"},
      {"not RIFF", not_riff, "not a WAV file"},
      {"ADPCM", patched(20, 2), "unsupported format: MS ADPCM encoding"},
      {"12-bit", patched(34, 12), "unsupported format: 12-bit PCM"},
      {"three channels", patched(22, 3), "unsupported format: 3 channels"},
      {"zero rate", patched(24, 0), "unsupported sample rate 0 Hz"},
      {"block align lies", patched(32, 4), "bad header: block align 4"},
  };
  for (const BadWav& c : cases) {
    SCOPED_TRACE(c.label);
    std::string err;
    EXPECT_FALSE(decode_wav(c.bytes, "sounds/x.wav", err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(AudioClipWav, EveryPrefixOfAFileFailsCleanly) {
  // Any cut, however it falls, is an error and never a read past the buffer (ASan watches).
  std::vector<uint8_t> good = test::wav_bytes(test::sine(100, 8000, 0.002f), 2, 8000, 16);
  // Stops one byte short of the whole file, which is the one length that is not a cut.
  for (size_t n = 0; n < good.size(); ++n) {
    std::string err;
    EXPECT_FALSE(decode_wav(std::span(good.data(), n), "sounds/x.wav", err)) << n;
    EXPECT_NE(err.find("sounds/x.wav: "), std::string::npos) << err;
  }
}

TEST(AudioClipOgg, DecodesVorbisAtItsRateAndPitch) {
  std::string err;
  // The name has no extension; the loader picks the .ogg file itself.
  auto clip = load_audio_clip(SCOPELINE_TEST_FIXTURES, "audio_tone", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->name, "audio_tone");
  EXPECT_EQ(clip->channels, 1);
  EXPECT_EQ(clip->frequency, 22050);
  EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
  // Written as 441 Hz at 0.5: two crossings a period over half a second.
  EXPECT_NEAR(zero_crossings(clip->samples), 441, 4);
  // Wide tolerance, since Vorbis does not give back the exact samples.
  EXPECT_NEAR(peak(clip->samples), 0.5f, 0.05f);
}

TEST(AudioClipOgg, BrokenStreamsGiveErrorsNotCrashes) {
  std::vector<uint8_t> tone = read_fixture("audio_tone.ogg");
  // Makes sure the fixture was read and is long enough for the cuts at 100 bytes and 10 from the
  // end.
  ASSERT_GT(tone.size(), 200u);
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    const char* expect;
  };
  const Case cases[] = {
      {"garbage after OggS", read_fixture("audio_garbage.ogg"), "truncated or damaged Ogg stream"},
      {"cut inside the headers", std::vector<uint8_t>(tone.begin(), tone.begin() + 100), "truncated or damaged Ogg stream"},
      {"cut inside the last page", std::vector<uint8_t>(tone.begin(), tone.end() - 10), "no audio data"},
      {"a WAV by another name", read_fixture("audio_beep.wav"), "not an Ogg Vorbis file"},
      {"empty", {}, "not an Ogg Vorbis file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string err;
    EXPECT_FALSE(decode_ogg(c.bytes, "sounds/y.ogg", err));
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // error begins with the file name.
    EXPECT_EQ(err.rfind("sounds/y.ogg: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(AudioClipLoader, NamesTheFileInEveryProblem) {
  struct Case {
    const char* name;
    const char* expect;
  };
  // The loader works from a bare name. The missing case shows that both extensions are tried and
  // named, and the last one that a path leading out of the sounds folder is refused as a name.
  const Case cases[] = {
      {"audio_truncated", "sounds/audio_truncated.wav: truncated header"},
      {"audio_garbage", "sounds/audio_garbage.ogg: truncated or damaged Ogg stream"},
      {"audio_missing", "sounds/audio_missing.wav: no such sound (nor sounds/audio_missing.ogg)"},
      {"../scenes/audio_speakers", "is not a sound name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_FALSE(load_audio_clip(SCOPELINE_TEST_FIXTURES, c.name, err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(AudioClipLoader, ABrokenClipStopsTheSceneWithItsPlace) {
  test::TestWorld w;
  auto errors = w->check_scene("audio_bad_clip");
  ASSERT_EQ(errors.size(), 1u);
  // One error has to carry the whole trail: scene file, object, component field and the decoder's
  // own message.
  for (const char* part : {"scenes/audio_bad_clip.json", "Speaker", "AudioSource.clip", "sounds/audio_truncated.wav: truncated header"})
    EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace sl
