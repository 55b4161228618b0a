#pragma once
// AudioClip: decoded sound, loaded by name from content/sounds/NAME.wav or NAME.ogg.
// WAV: 8-bit unsigned, 16/24/32-bit signed PCM, 32/64-bit float (plain or extensible header).
// Ogg: Vorbis. Mono or stereo only; the whole clip is decoded to floats up front.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sl {

struct AudioClip {
  std::string name;            // the asset name ("shot" for sounds/shot.wav)
  int channels = 1;            // 1 or 2
  int frequency = 44100;       // sample frames per second
  std::vector<float> samples;  // interleaved, -1..1

  // Sample frames (one value per channel each).
  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  // Seconds at pitch 1; 0 for an empty clip.
  float length() const { return frequency > 0 ? float(double(frames()) / frequency) : 0.0f; }
};

namespace audio_limits {
inline constexpr size_t k_max_file_bytes = 64u << 20;      // larger files are refused before reading
inline constexpr size_t k_max_samples = size_t(1) << 25;   // decoded floats (about 6 min of 44.1 kHz stereo)
inline constexpr int k_min_frequency = 1000;               // Hz
inline constexpr int k_max_frequency = 192000;             // Hz
}  // namespace audio_limits

// Decoders. `label` (e.g. "sounds/shot.wav") starts every error text; null with `error` set on failure.
std::shared_ptr<AudioClip> decode_wav(std::span<const uint8_t> bytes, const std::string& label, std::string& error);
std::shared_ptr<AudioClip> decode_ogg(std::span<const uint8_t> bytes, const std::string& label, std::string& error);

// Reads content_dir/sounds/NAME.wav, else NAME.ogg; null with `error` naming the file when it cannot.
// Also the loader behind Asset<AudioClip> fields.
std::shared_ptr<const AudioClip> load_audio_clip(const std::filesystem::path& content_dir, const std::string& name, std::string& error);
class World;

// The asset loader: load_audio_clip from the world's content folder.
std::shared_ptr<const AudioClip> load_audio_clip_asset(World& world, const std::string& name, std::string& error);

}  // namespace sl
