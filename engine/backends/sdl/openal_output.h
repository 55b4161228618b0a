#pragma once
// Sound output through OpenAL Soft: every voice of the audio model becomes an OpenAL source with
// its gain, pitch, loop and position in the clip. No sound card is not an error: open() returns
// null and the game runs silent.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_system.h"

namespace sl {

class OpenAlOutput final : public AudioOutput {
 public:
  // The default device, or null (logged once) when there is none.
  static std::unique_ptr<OpenAlOutput> open();
  // A loopback device that renders into memory at `rate` Hz stereo (tests); null when unsupported.
  static std::unique_ptr<OpenAlOutput> open_loopback(int rate);
  ~OpenAlOutput() override;

  void update(const AudioSystem& system) override;
  // Pauses every playing source while the window is out of focus, and resumes them after.
  void set_focused(bool focused);
  // Loopback only: renders `frames` stereo frames of float samples.
  void render(float* out, int frames);
  size_t live_sources() const { return sources_.size(); }

 private:
  OpenAlOutput() = default;
  unsigned buffer_for(const AudioClip& clip);
  void* device_ = nullptr;
  void* context_ = nullptr;
  bool loopback_ = false;
  bool focused_ = true;
  std::unordered_map<const AudioClip*, unsigned> buffers_;
  std::vector<std::shared_ptr<const AudioClip>> keep_;
  struct Playing {
    unsigned source = 0;
    bool started = false;
  };
  std::unordered_map<uint64_t, Playing> sources_;  // by voice id
};

}  // namespace sl
