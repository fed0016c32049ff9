// The beep: square-wave samples queued on an SDL audio device. The wave's phase carries over
// from one queued beep to the next, so BELs in a row sound as one longer tone.
#include "host/audio.h"

#include <cstdint>
#include <vector>

namespace host {
namespace {

constexpr int toneHz = 2000;
constexpr int beepMs = 100;
constexpr int16_t amplitude = 2500; // low volume: about -22 dB of full scale
constexpr int maxQueuedMs = 1000;   // a flood of BELs sounds for at most this long

} // namespace

void Beeper::open() {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = nullptr; // samples are queued
    SDL_AudioSpec have;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return;
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
}

void Beeper::close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void Beeper::beep() {
    if (device_ == 0) return;
    const Uint32 queued = SDL_GetQueuedAudioSize(device_);
    if (queued == 0) phase_ = 0;
    const int samples = rate_ * beepMs / 1000;
    if (queued / sizeof(int16_t) + samples > static_cast<Uint32>(rate_ * maxQueuedMs / 1000))
        return;
    const int period = rate_ / toneHz;
    std::vector<int16_t> wave(static_cast<size_t>(samples));
    for (int16_t& s : wave) {
        s = phase_ < period / 2 ? amplitude : static_cast<int16_t>(-amplitude);
        phase_ = (phase_ + 1) % period;
    }
    SDL_QueueAudio(device_, wave.data(), static_cast<Uint32>(wave.size() * sizeof(int16_t)));
}

} // namespace host
