// The PC-9801's beep through SDL audio: a 2 kHz square tone of about 100 ms for each BEL.
#pragma once

#include <SDL.h>

namespace host {

class Beeper {
  public:
    // Opens the default output device; without one the beeper stays silent. The SDL audio
    // subsystem must be initialised.
    void open();
    void close();
    // Sounds one beep; a beep while one still plays lengthens it without a break in the tone.
    void beep();

  private:
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    int phase_ = 0; // samples into the current period of the square wave
};

} // namespace host
