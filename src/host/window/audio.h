// The PC-9801's beep through SDL audio: a 2 kHz square tone of about 100 ms for each BEL.
// The device runs only while a tone plays. It is resumed for a beep and paused once the tone is
// over. SDL's audio thread still wakes for every buffer of a paused device. So a device that stays
// silent for a second is closed as well, while the program waits for input. It is opened again
// for the next beep.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

class Beeper {
  public:
    // Opens the default output device, paused. Without one the beeper stays silent.
    // The SDL audio subsystem must be initialised.
    void open();
    // Whether a device was found at open (it may be closed for now while silent).
    bool available() const { return available_; }
    void close();
    // Sounds one beep at `nowMs` (a millisecond clock). A beep while one still plays lengthens
    // it, without a break in the tone.
    void beep(uint64_t nowMs);
    // Pauses the device when the tone has played by `nowMs`. Closes it a second later when
    // `mayClose`. Closing joins SDL's audio thread, which takes tens of milliseconds (some 60 with
    // the dummy driver). So the window closes it only while the program waits for input. It never
    // does so while the program draws or waits for a retrace. Returns the milliseconds until it
    // should be called again, or -1. That is the tone's end, or, when it may close, the close.
    int64_t settle(uint64_t nowMs, bool mayClose);
    // Whether the device is running (as SDL reports it).
    bool playing() const {
        return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
    }
    bool opened() const { return device_ != 0; }

  private:
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    int phase_ = 0;           // samples into the current period of the square wave
    uint64_t bufferMs_ = 0;   // the device's own buffer, which still plays after the queue
    bool playing_ = false;    // resumed, not yet paused again
    uint64_t playedAtMs_ = 0; // when the queued tone and the device's buffer have played
    bool available_ = false;  // a device opened at open()
    uint64_t closeAtMs_ = 0;  // when the paused device is closed, if no beep comes first
    bool openDevice();
};

} // namespace host
