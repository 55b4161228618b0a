/*
 * Mirrors the audio model's voices onto OpenAL sources. Each update walks the voices, creates a
 * source for a voice that has none, pushes gain, pitch and looping to it, and deletes the sources
 * of voices that ended or vanished. Sources are keyed by voice id and sample buffers by clip
 * address, so voices of one clip share one converted buffer. Code that touches sources first makes
 * this output's own context current, because OpenAL calls act on the current context.
 */
#include "engine/backends/sdl/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <unordered_set>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace sl {

namespace {
constexpr size_t k_max_sources = 64;  // OpenAL Soft's usual limit of mono sources is 255; keep well below
}

namespace {
// Whether this Linux machine has anything to play sound on: a sound card or a sound server.
// Probing with no such thing makes ALSA print its own errors before OpenAL gives up.
bool sound_possible() {
  namespace fs = std::filesystem;
  // With an error code, exists() reports an unreadable path as absent instead of throwing.
  std::error_code ec;
  if (fs::exists("/dev/snd", ec)) return true;
  if (const char* p = std::getenv("PULSE_SERVER"); p && *p) return true;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r)
    if (fs::exists(fs::path(r) / "pulse" / "native", ec) || fs::exists(fs::path(r) / "pipewire-0", ec)) return true;
  return false;
}
}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::open() {
  if (!sound_possible()) {
    log::info("No sound device: the game runs silent");
    return nullptr;
  }
  // OpenAL Soft prints its own error lines when the device fails; one line of ours says it.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    log::info("No sound device: the game runs silent");
    return nullptr;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    // A device cannot be closed while it still has a context, so the context goes first.
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    log::info("No sound device: the game runs silent");
    return nullptr;
  }
  std::unique_ptr<OpenAlOutput> out(new OpenAlOutput());
  out->device_ = dev;
  out->context_ = ctx;
  return out;
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::open_loopback(int rate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  // Extension functions are not linked directly; they are looked up by name at run time.
  auto open_loop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (!open_loop) return nullptr;
  ALCdevice* dev = open_loop(nullptr);
  if (!dev) return nullptr;
  // Float stereo matches the buffer that render() fills. HRTF is off so no headphone filtering
  // alters the mix, and the zero ends the list.
  ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, rate,
                    ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return nullptr;
  }
  std::unique_ptr<OpenAlOutput> out(new OpenAlOutput());
  out->device_ = dev;
  out->context_ = ctx;
  out->loopback_ = true;
  return out;
}

// Teardown order matters: OpenAL refuses to delete a buffer still attached to a source, so sources
// go before buffers, and the context is released before it is destroyed.
OpenAlOutput::~OpenAlOutput() {
  alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
  for (auto& [id, p] : sources_) {
    alSourceStop(p.source);
    alDeleteSources(1, &p.source);
  }
  for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenAlOutput::buffer_for(const AudioClip& clip) {
  if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
  std::vector<int16_t> pcm(clip.samples.size());
  // Clamping comes before scaling because a sample beyond full scale would not fit 16 bits: 1.5
  // becomes 32767, and 0.5 becomes 16383.5, rounded to 16384.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(clip.samples[i], -1.0f, 1.0f) * 32767.0f));
  ALuint b = 0;
  alGenBuffers(1, &b);
  // The size is in bytes, two for each 16-bit sample.
  alBufferData(b, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * 2), ALsizei(clip.frequency));
  buffers_[&clip] = b;
  return b;
}

void OpenAlOutput::update(const AudioSystem& system) {
  alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
  std::unordered_set<uint64_t> seen;
  for (const Voice& v : system.voices()) {
    seen.insert(v.id);
    auto it = sources_.find(v.id);
    if (v.ended) {
      if (it != sources_.end()) {
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        sources_.erase(it);
      }
      continue;
    }
    if (it == sources_.end()) {
      // A voice skipped here is tried again on the next update, so it can still get a source once
      // its delay has run out or another source is freed.
      if (v.delay > 0 || sources_.size() >= k_max_sources) continue;
      Playing p;
      alGenSources(1, &p.source);
      if (alGetError() != AL_NO_ERROR) continue;
      // Holding the clip keeps its address from being reused by a new clip, which would then find
      // the old clip's buffer in the cache. Clips stay held until this output is destroyed.
      if (std::find(keep_.begin(), keep_.end(), v.clip) == keep_.end()) keep_.push_back(v.clip);
      alSourcei(p.source, AL_BUFFER, ALint(buffer_for(*v.clip)));
      alSourcei(p.source, AL_SOURCE_RELATIVE, AL_TRUE);  // the model has no positional sound yet
      // Relative to the listener and at the origin, the source is heard without distance or
      // direction.
      alSource3f(p.source, AL_POSITION, 0, 0, 0);
      it = sources_.emplace(v.id, p).first;
    }
    Playing& p = it->second;
    alSourcef(p.source, AL_GAIN, v.gain);
    // OpenAL needs a pitch above zero, so zero or negative values are floored here and treated as
    // a hold below.
    alSourcef(p.source, AL_PITCH, std::max(0.01f, v.pitch));
    alSourcei(p.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    bool hold = v.paused || !focused_ || v.pitch <= 0;
    ALint state = 0;
    // The state is read so that play and pause are sent only on a change; playing a source that
    // already plays would restart it.
    alGetSourcei(p.source, AL_SOURCE_STATE, &state);
    if (!p.started) {
      alSourcef(p.source, AL_SEC_OFFSET, float(v.time));
      if (!hold) alSourcePlay(p.source);
      p.started = true;
    } else if (hold && state == AL_PLAYING) {
      alSourcePause(p.source);
    } else if (!hold && state == AL_PAUSED) {
      alSourcePlay(p.source);
    }
  }
  // Voices the model dropped without an ended frame (a world torn down) stop too.
  for (auto it = sources_.begin(); it != sources_.end();) {
    if (!seen.count(it->first)) {
      alSourceStop(it->second.source);
      alDeleteSources(1, &it->second.source);
      it = sources_.erase(it);
    } else {
      ++it;
    }
  }
}

void OpenAlOutput::set_focused(bool focused) {
  if (focused_ == focused) return;
  // update() reads this flag too; otherwise it would resume on the next frame what is paused here.
  focused_ = focused;
  alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
  for (auto& [id, p] : sources_) {
    ALint state = 0;
    alGetSourcei(p.source, AL_SOURCE_STATE, &state);
    if (!focused && state == AL_PLAYING) alSourcePause(p.source);
    if (focused && state == AL_PAUSED) alSourcePlay(p.source);
  }
}

// Does nothing on a real device. `out` needs room for two floats per frame.
void OpenAlOutput::render(float* out, int frames) {
  if (!loopback_) return;
  auto render_fn = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(static_cast<ALCdevice*>(device_), "alcRenderSamplesSOFT"));
  if (render_fn) render_fn(static_cast<ALCdevice*>(device_), out, frames);
}

}  // namespace sl
