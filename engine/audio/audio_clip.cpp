/*
 * Finds a sound file by name, reads it whole into memory and decodes it to interleaved floats,
 * from WAV by walking its chunks or from Ogg through vorbisfile. Both decoders check channels,
 * rate and size before they allocate samples, and the Ogg path checks the size again while
 * decoding. A decoder that fails returns null and puts one text in error, so a half-decoded clip
 * never gets out. The decoders leave the clip's name empty; the loader fills it in.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <system_error>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "engine/core/assets.h"
#include "engine/core/content_reader.h"
#include "engine/core/world.h"

namespace sl {

namespace {

// Built from single bytes, so the pointer may be unaligned and the host's byte order doesn't
// matter. The caller makes sure the bytes exist.
uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t read_u32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
bool tag_is(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

std::string tag_text(const uint8_t* p) {
  std::string s;
  // Bytes outside printable ASCII become '?', so a damaged tag can't put control characters into
  // an error text.
  for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? char(p[i]) : '?';
  return s;
}

constexpr uint16_t k_wave_pcm = 1;
constexpr uint16_t k_wave_float = 3;
// This tag only says that the real format stands further on in the 'fmt ' chunk.
constexpr uint16_t k_wave_extensible = 0xFFFE;

// Serves error texts only; the tags named here are all refused by decode_wav.
const char* wave_tag_name(uint16_t tag) {
  switch (tag) {
    case 2: return "MS ADPCM";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0x11: return "IMA ADPCM";
    case 0x55: return "MP3";
    default: return "unknown";
  }
}

// Expects a tag and bit depth that decode_wav has already accepted: any other PCM depth would be
// read as 32-bit. Integer samples are divided by the size of their negative limit, so the lowest
// value gives exactly -1 and the highest stays just under 1.
float decode_sample(const uint8_t* p, uint16_t tag, int bits) {
  if (tag == k_wave_float) {
    double v;
    if (bits == 32) {
      float f;
      std::memcpy(&f, p, 4);  // WAV is little-endian, like every platform we ship on
      v = f;
    } else {
      std::memcpy(&v, p, 8);
    }
    return std::isfinite(v) ? float(v) : 0.0f;  // a NaN would poison every mix it joins
  }
  switch (bits) {
    // 8-bit WAV is unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives about
    // 0.992.
    case 8: return (float(p[0]) - 128.0f) / 128.0f;
    case 16: return float(int16_t(read_u16(p))) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word and are shifted back down, which copies the
      // sign bit: FF FF FF becomes -1 rather than 16777215.
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    // Divides in double, so the value is rounded to float precision only once, at the end.
    default: return float(double(int32_t(read_u32(p))) / 2147483648.0);
  }
}

// Shared by both decoders. Later code relies on it: one or two channels means a frame size is
// never zero and the sample count can be trusted to fit the interleaving.
bool check_shape(int channels, long rate, const std::string& label, std::string& error) {
  if (channels != 1 && channels != 2) {
    error = fmt::format("{}: unsupported format: {} channels (only mono and stereo)", label, channels);
    return false;
  }
  if (rate < audio_limits::k_min_frequency || rate > audio_limits::k_max_frequency) {
    error = fmt::format("{}: unsupported sample rate {} Hz ({}..{})", label, rate, audio_limits::k_min_frequency,
                        audio_limits::k_max_frequency);
    return false;
  }
  return true;
}

std::string too_long(const std::string& label, size_t samples) {
  return fmt::format("{}: too long: {} samples (at most {})", label, samples, audio_limits::k_max_samples);
}

// vorbisfile reads through these so a clip decodes straight from the bytes already in memory.
struct MemoryReader {
  // Only a view: the caller's bytes must outlive the reader.
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

// Follows fread: it returns whole items and leaves a partial one unread. With 10 bytes left, a
// request for 5 items of 4 bytes copies 8 bytes and returns 2. Zero tells vorbisfile that the data
// has ended.
size_t mem_read(void* dst, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0 || r->pos >= r->bytes.size()) return 0;
  size_t items = std::min(count, (r->bytes.size() - r->pos) / size);
  std::memcpy(dst, r->bytes.data() + r->pos, items * size);
  r->pos += items * size;
  return items;
}

int mem_seek(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->pos) : ogg_int64_t(r->bytes.size());
  ogg_int64_t to = base + offset;
  // Seeking exactly to the end is allowed, as vorbisfile does that to learn the length. A refused
  // seek leaves the position as it was.
  if (to < 0 || to > ogg_int64_t(r->bytes.size())) return -1;
  r->pos = size_t(to);
  return 0;
}

long mem_tell(void* source) { return long(static_cast<MemoryReader*>(source)->pos); }

const char* vorbis_error(int code) {
  switch (code) {
    case OV_EREAD: return "read error";
    case OV_ENOTVORBIS: return "not an Ogg Vorbis file";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "bad or truncated Vorbis header";
    case OV_EFAULT: return "decoder fault";
    case OV_EBADLINK: return "corrupt stream";
    case OV_EINVAL: return "invalid stream";
    default: return "undecodable";
  }
}

}  // namespace

// Works in two passes: the first only records where the 'fmt ' and 'data' chunks lie, the second
// checks the format and converts. The recorded pointers lead into the input, and the clip gets its
// own copy of the samples.
std::shared_ptr<AudioClip> decode_wav(std::span<const uint8_t> bytes, const std::string& label, std::string& error) {
  const uint8_t* b = bytes.data();
  const size_t n = bytes.size();
  // The tag checks below read up to byte 12, so this must come first.
  if (n < 12) {
    error = fmt::format("{}: truncated header: {} bytes, a WAV file starts with a 12-byte RIFF header", label, n);
    return nullptr;
  }
  if (tag_is(b, "RIFX") || tag_is(b, "RF64")) {
    error = fmt::format("{}: unsupported format: {} container (only little-endian RIFF)", label, tag_text(b));
    return nullptr;
  }
  // The overall size stored in bytes 4 to 7 isn't consulted; the chunk walk goes by the number of
  // bytes really present.
  if (!tag_is(b, "RIFF") || !tag_is(b + 8, "WAVE")) {
    error = fmt::format("{}: not a WAV file (no RIFF/WAVE header)", label);
    return nullptr;
  }

  const uint8_t* fmt_chunk = nullptr;
  size_t fmt_size = 0;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  for (size_t at = 12; at < n;) {
    if (n - at < 8) {
      error = fmt::format("{}: truncated header: chunk header at byte {} is cut off", label, at);
      return nullptr;
    }
    size_t size = read_u32(b + at + 4);
    size_t body = at + 8;
    // Compares with what is left instead of adding size to body, so a huge size can't wrap round
    // where size_t is 32 bits.
    if (size > n - body) {
      if (tag_is(b + at, "data"))
        error = fmt::format("{}: truncated data: the data chunk says {} bytes but only {} follow", label, size, n - body);
      else
        error = fmt::format("{}: truncated header: '{}' chunk at byte {} says {} bytes but only {} follow", label,
                            tag_text(b + at), at, size, n - body);
      return nullptr;
    }
    // The first chunk of each kind counts, in either order. Repeats and other kinds are stepped
    // over.
    if (tag_is(b + at, "fmt ") && !fmt_chunk) {
      fmt_chunk = b + body;
      fmt_size = size;
    } else if (tag_is(b + at, "data") && !data) {
      data = b + body;
      data_size = size;
    }
    // A 5-byte chunk takes up 6 bytes. If the last chunk lacks its padding byte, this lands one
    // past the end, and the loop condition stops before n - at could wrap.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!fmt_chunk) {
    error = fmt::format("{}: truncated header: no 'fmt ' chunk", label);
    return nullptr;
  }
  if (fmt_size < 16) {
    error = fmt::format("{}: truncated header: 'fmt ' chunk is {} bytes (at least 16)", label, fmt_size);
    return nullptr;
  }
  if (!data) {
    error = fmt::format("{}: no 'data' chunk", label);
    return nullptr;
  }

  // Offsets within the chunk are tag 0, channels 2, rate 4, block align 12 and bits 14. The byte
  // rate at 8 is skipped, since the other fields already determine it.
  uint16_t tag = read_u16(fmt_chunk);
  int channels = read_u16(fmt_chunk + 2);
  uint32_t rate = read_u32(fmt_chunk + 4);
  int block_align = read_u16(fmt_chunk + 12);
  int bits = read_u16(fmt_chunk + 14);
  if (tag == k_wave_extensible) {
    // The extensible form adds a 2-byte size and 22 bytes of extra fields to the basic 16.
    if (fmt_size < 40) {
      error = fmt::format("{}: truncated header: extensible 'fmt ' chunk is {} bytes (at least 40)", label, fmt_size);
      return nullptr;
    }
    tag = read_u16(fmt_chunk + 24);  // the sub-format GUID starts with the plain format tag
  }
  if (tag != k_wave_pcm && tag != k_wave_float) {
    error = fmt::format("{}: unsupported format: {} encoding (tag {:#06x}; only PCM and float)", label, wave_tag_name(tag), tag);
    return nullptr;
  }
  bool bits_ok = tag == k_wave_pcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
  if (!bits_ok) {
    error = fmt::format("{}: unsupported format: {}-bit {} samples", label, bits, tag == k_wave_pcm ? "PCM" : "float");
    return nullptr;
  }
  // Where long has 32 bits, a very large rate turns negative here and is still refused as below
  // the minimum.
  if (!check_shape(channels, long(rate), label, error)) return nullptr;
  // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes. Samples are later read back to back, so a header
  // claiming any other spacing is refused.
  int frame_bytes = channels * bits / 8;
  if (block_align != frame_bytes) {
    error = fmt::format("{}: bad header: block align {} for {} channels of {} bits (expected {})", label, block_align, channels,
                        bits, frame_bytes);
    return nullptr;
  }
  if (data_size % size_t(frame_bytes) != 0) {
    error = fmt::format("{}: truncated data: {} bytes is not a whole number of {}-byte frames", label, data_size, frame_bytes);
    return nullptr;
  }
  // Counts values over all channels: 400 bytes of 16-bit stereo are 200 samples, or 100 frames. An
  // empty data chunk passes and gives a clip of length 0.
  size_t count = data_size / size_t(bits / 8);
  if (count > audio_limits::k_max_samples) {
    error = too_long(label, count);
    return nullptr;
  }

  auto clip = std::make_shared<AudioClip>();
  clip->channels = channels;
  clip->frequency = int(rate);
  clip->samples.resize(count);
  const size_t step = size_t(bits / 8);
  for (size_t i = 0; i < count; ++i) clip->samples[i] = decode_sample(data + i * step, tag, bits);
  return clip;
}

std::shared_ptr<AudioClip> decode_ogg(std::span<const uint8_t> bytes, const std::string& label, std::string& error) {
  MemoryReader reader{bytes, 0};
  // The close callback is null because the reader lives on this stack and owns nothing.
  ov_callbacks callbacks{mem_read, mem_seek, nullptr, mem_tell};
  OggVorbis_File vf;
  if (int rc = ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks); rc < 0) {
    // vorbisfile says "not Vorbis" for a stream cut inside its headers too; the capture pattern tells them apart.
    bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    if (ogg && (rc == OV_ENOTVORBIS || rc == OV_EREAD))
      error = fmt::format("{}: truncated or damaged Ogg stream (no complete Vorbis headers)", label);
    else
      error = fmt::format("{}: {}", label, vorbis_error(rc));
    return nullptr;
  }
  // Declared only once opening has succeeded, so every return from here on releases the decoder,
  // while the reader it refers to still exists.
  struct Closer {
    OggVorbis_File* f;
    ~Closer() { ov_clear(f); }
  } closer{&vf};

  vorbis_info* info = ov_info(&vf, -1);
  if (!info) {
    error = fmt::format("{}: {}", label, vorbis_error(OV_EBADHEADER));
    return nullptr;
  }
  int channels = info->channels;
  if (!check_shape(channels, info->rate, label, error)) return nullptr;
  // The total is in frames over all chained streams, and negative when vorbisfile can't tell. It
  // then serves neither as a limit nor as a size to reserve, and the check inside the loop does
  // the work.
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total > 0 && size_t(total) * size_t(channels) > audio_limits::k_max_samples) {
    error = too_long(label, size_t(total) * size_t(channels));
    return nullptr;
  }

  auto clip = std::make_shared<AudioClip>();
  clip->channels = channels;
  clip->frequency = int(info->rate);
  if (total > 0) clip->samples.reserve(size_t(total) * size_t(channels));
  for (;;) {
    float** pcm = nullptr;
    int link = 0;
    // Returns at most 4096 frames, often fewer, and sets link to the chained stream they came
    // from. Zero means the end.
    long got = ov_read_float(&vf, &pcm, 4096, &link);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the pages: vorbisfile resynchronises on the next read
    if (got < 0) {
      error = fmt::format("{}: {} at sample frame {}", label, vorbis_error(int(got)), clip->frames());
      return nullptr;
    }
    // An Ogg file may hold several streams one after another, each with its own format, but a clip
    // has just one channel count and one rate.
    vorbis_info* li = ov_info(&vf, link);
    if (!li || li->channels != channels || li->rate != info->rate) {
      error = fmt::format("{}: unsupported format: chained streams change channels or rate", label);
      return nullptr;
    }
    // Tested before the block is appended, so the samples never grow past the limit even if the
    // total was unknown or wrong.
    if (clip->samples.size() + size_t(got) * size_t(channels) > audio_limits::k_max_samples) {
      error = too_long(label, clip->samples.size() + size_t(got) * size_t(channels));
      return nullptr;
    }
    // vorbisfile gives one array per channel; frames go outside and channels inside, so stereo is
    // stored as left 0, right 0, left 1, right 1. Lossy decoding can overshoot full scale, hence
    // the clamp.
    for (long i = 0; i < got; ++i)
      for (int c = 0; c < channels; ++c) clip->samples.push_back(std::clamp(pcm[c][i], -1.0f, 1.0f));
  }
  // Unlike an empty WAV, a stream that yields no samples is an error.
  if (clip->samples.empty()) {
    error = fmt::format("{}: no audio data (truncated or empty stream)", label);
    return nullptr;
  }
  return clip;
}

std::shared_ptr<const AudioClip> load_audio_clip(const std::filesystem::path& content_dir, const std::string& name, std::string& error) {
  // The name becomes part of a path below, so it's checked before any path is built.
  if (!World::is_valid_scene_name(name)) {
    error = fmt::format("'{}' is not a sound name (letters, digits, '_', '-', '.', ' ')", ContentReader::quote(name));
    return nullptr;
  }
  std::error_code ec;
  std::filesystem::path dir = content_dir / "sounds";
  std::string label = "sounds/" + name + ".wav";
  std::filesystem::path path = dir / (name + ".wav");
  bool is_ogg = false;
  // The WAV wins when both files exist. With the error code overload a failed lookup doesn't throw
  // but counts as not found.
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::filesystem::path ogg = dir / (name + ".ogg");
    if (!std::filesystem::is_regular_file(ogg, ec)) {
      error = fmt::format("{}: no such sound (nor sounds/{}.ogg)", label, name);
      return nullptr;
    }
    path = ogg;
    label = "sounds/" + name + ".ogg";
    is_ogg = true;
  }
  // Through the bounded reader: inside the content folder, a regular file, at most the sound limit.
  std::vector<std::string> errors;
  // The file is read only if its path resolves. Both steps report into errors, and the first
  // problem becomes the error text.
  std::optional<std::string> text = ContentReader::resolve(content_dir, path.lexically_relative(content_dir), label, errors)
                                        ? ContentReader::read_file(path, label, audio_limits::k_max_file_bytes, errors)
                                        : std::nullopt;
  if (!text) {
    error = errors.front();
    return nullptr;
  }
  std::vector<uint8_t> bytes(text->begin(), text->end());
  std::shared_ptr<AudioClip> clip = is_ogg ? decode_ogg(bytes, label, error) : decode_wav(bytes, label, error);
  if (clip) clip->name = name;
  return clip;
}

std::shared_ptr<const AudioClip> load_audio_clip_asset(World& world, const std::string& name, std::string& error) {
  return load_audio_clip(world.config().content_dir, name, error);
}

}  // namespace sl
