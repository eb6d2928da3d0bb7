// The PC-98 buzzer as a square-wave tone on the default audio output. Without an audio
// device the buzzer is silent; nothing fails for lack of one.
#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <vector>

namespace pc98 {

// The buzzer's pitch at power-on, and after the timer is set to 2 kHz.
constexpr int kBuzzerPitchDefault = 2400;
constexpr int kBuzzerPitch2k = 2000;

// Appends ms milliseconds of a square wave of hz at the sample rate, mono, at amplitude.
void square_wave(int rate, int hz, int ms, int16_t amplitude, std::vector<int16_t>& out);

class Buzzer {
  public:
    // Opens the default output device (SDL's audio subsystem is started here).
    Buzzer();
    // Lets a tone that is still sounding finish (briefly), then closes the device.
    ~Buzzer();
    Buzzer(const Buzzer&) = delete;
    Buzzer& operator=(const Buzzer&) = delete;

    // Sounds the buzzer for ms milliseconds at the current pitch, without waiting.
    void ring(int ms);
    void set_pitch(int hz) { pitch_ = hz; }

  private:
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    int pitch_ = kBuzzerPitchDefault;
    bool subsystem_ = false;
    std::vector<int16_t> samples_;
};

}  // namespace pc98
