// Writes the sound fixtures in tests/fixtures/sounds. Not part of the build; run by hand when a
// fixture changes:
//   g++ -std=c++20 -I/work/main tests/engine/audio/make_sounds.cpp -lvorbisenc -lvorbis -logg -o /tmp/make_sounds
//   /tmp/make_sounds tests/fixtures/sounds
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/engine/audio/wav_bytes.h"

namespace {

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Mono Ogg Vorbis of `samples` at `rate`, through libvorbisenc's quality mode.
std::vector<uint8_t> ogg_bytes(const std::vector<float>& samples, int rate) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, 0.4f) != 0) std::abort();
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 7);
  std::vector<uint8_t> out;
  auto flush_page = [&](ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) flush_page(og);
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(1024, samples.size() - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i) buf[0][i] = samples[at + i];
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          flush_page(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  using sl::test::sine;
  using sl::test::wav_bytes;
  // One second of 100 Hz at 0.8, 8 kHz 16-bit mono: the timing and level fixture.
  write(dir + "/audio_beep.wav", wav_bytes(sine(100, 8000, 1.0f, 0.8f), 1, 8000, 16));
  // Half a second of 441 Hz, 22.05 kHz Vorbis.
  write(dir + "/audio_tone.ogg", ogg_bytes(sine(441, 22050, 0.5f, 0.5f), 22050));
  // A WAV cut off inside its format chunk.
  auto full = wav_bytes(sine(100, 8000, 0.1f), 1, 8000, 16);
  write(dir + "/audio_truncated.wav", std::vector<uint8_t>(full.begin(), full.begin() + 30));
  // Not Vorbis at all behind an Ogg-looking start.
  std::vector<uint8_t> junk = {'O', 'g', 'g', 'S'};
  uint32_t x = 12345;
  for (int i = 0; i < 252; ++i) junk.push_back(uint8_t((x = x * 1103515245u + 12345u) >> 24));
  write(dir + "/audio_garbage.ogg", junk);
  return 0;
}
