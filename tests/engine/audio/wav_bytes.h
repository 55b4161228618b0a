/*
 * Encodes float samples into a little-endian payload, then writes the RIFF header and appends the
 * payload. The payload comes first because the header states its size. The put helpers only
 * append, so call order is the file layout: 44 header bytes, then samples.
 */
#pragma once
// Builds WAV files byte by byte so the decoder is checked against an independent writer.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sl::test {

// Low byte first: 0x1234 becomes 34 12. Higher bits are dropped, which lets callers pass wider
// values.
inline void put_u16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put_u32(std::vector<uint8_t>& b, uint32_t v) {
  put_u16(b, v & 0xFFFF);
  put_u16(b, v >> 16);
}
inline void put_tag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// `format` 1 = PCM, 3 = float; `samples` interleaved in -1..1, written at `bits` per sample.
inline std::vector<uint8_t> wav_bytes(const std::vector<float>& samples, int channels, int rate, int bits, int format = 1) {
  std::vector<uint8_t> data;
  for (float s : samples) {
    if (format == 3 && bits == 32) {
      uint32_t u;
      std::memcpy(&u, &s, 4);
      put_u32(data, u);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned around 128: -1 gives 1, 0 gives 128 and 1 gives 255.
      data.push_back(uint8_t(std::lround(s * 127.0f) + 128));
    } else if (bits == 16) {
      put_u16(data, uint16_t(int16_t(std::lround(s * 32767.0f))));
    } else if (bits == 24) {
      int32_t v = int32_t(std::lround(double(s) * 8388607.0));
      data.push_back(uint8_t(v));
      data.push_back(uint8_t(v >> 8));
      data.push_back(uint8_t(v >> 16));
    }
  }
  std::vector<uint8_t> b;
  put_tag(b, "RIFF");
  // Counts everything after this field: 36 header bytes plus the payload, so 200 bytes of samples
  // give 236.
  put_u32(b, uint32_t(4 + 8 + 16 + 8 + data.size()));
  put_tag(b, "WAVE");
  put_tag(b, "fmt ");
  put_u32(b, 16);
  put_u16(b, uint32_t(format));
  put_u16(b, uint32_t(channels));
  put_u32(b, uint32_t(rate));
  put_u32(b, uint32_t(rate * channels * bits / 8));
  put_u16(b, uint32_t(channels * bits / 8));
  put_u16(b, uint32_t(bits));
  put_tag(b, "data");
  put_u32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// `seconds` of a sine of `hz` at `amplitude`, mono.
inline std::vector<float> sine(float hz, int rate, float seconds, float amplitude = 1) {
  std::vector<float> s(size_t(std::lround(seconds * float(rate))));
  for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude * float(std::sin(2 * M_PI * hz * double(i) / rate));
  return s;
}

}  // namespace sl::test
