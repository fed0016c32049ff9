// The beep: square-wave samples queued on an SDL audio device, which runs only while they play.
// The wave's phase carries over from one queued beep to the next. So BELs in a row sound as one
// longer tone.
#include "host/window/audio.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

constexpr int toneHz = 2000;
constexpr int beepMs = 100;
constexpr int16_t amplitude = 2500; // low volume: about -22 dB of full scale
constexpr int maxQueuedMs = 1000;   // a flood of BELs sounds for at most this long
constexpr uint64_t lingerMs = 1000; // a paused device stays open this long for the next beep

} // namespace

void Beeper::open() {
    available_ = openDevice();
    closeAtMs_ = SDL_GetTicks64() + lingerMs;
}

bool Beeper::openDevice() {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = nullptr; // samples are queued
    SDL_AudioSpec have;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    rate_ = have.freq > 0 ? have.freq : want.freq;
    bufferMs_ = static_cast<uint64_t>(have.samples) * 1000 / static_cast<uint64_t>(rate_) + 1;
    playing_ = false; // a device opens paused
    return true;
}

void Beeper::close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    playing_ = false;
}

void Beeper::beep(uint64_t nowMs) {
    if (!available_) return;
    settle(nowMs, false);
    if (device_ == 0 && !openDevice()) return;
    const Uint32 queued = playing_ ? SDL_GetQueuedAudioSize(device_) : 0;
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
    // The tone ends after what was queued before it. The device's buffer plays after the queue.
    const uint64_t start = playing_ ? std::max(nowMs, playedAtMs_ - 2 * bufferMs_) : nowMs;
    playedAtMs_ = start + beepMs + 2 * bufferMs_;
    if (!playing_) SDL_PauseAudioDevice(device_, 0);
    playing_ = true;
}

int64_t Beeper::settle(uint64_t nowMs, bool mayClose) {
    if (device_ == 0) return -1;
    if (playing_) {
        if (nowMs < playedAtMs_) return static_cast<int64_t>(playedAtMs_ - nowMs);
        SDL_PauseAudioDevice(device_, 1);
        SDL_ClearQueuedAudio(device_); // anything a slow device left is not heard later
        playing_ = false;
        closeAtMs_ = nowMs + lingerMs;
    }
    if (!mayClose) return -1;
    if (nowMs < closeAtMs_) return static_cast<int64_t>(closeAtMs_ - nowMs);
    close();
    return -1;
}

} // namespace host
