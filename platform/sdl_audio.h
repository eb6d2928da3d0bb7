// The PC-98 buzzer as a square-wave tone on the default audio output. Without an audio
// device the buzzer is silent; nothing fails for lack of one.
#pragma once

#include <SDL_audio.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "window_display.h"

namespace pc98 {

// Appends ms milliseconds of a square wave of hz at the sample rate, mono, at amplitude.
void square_wave(int rate, int hz, int ms, int16_t amplitude, std::vector<int16_t>& out);

// The buzzer holds the sound device only while it sounds: SDL's audio subsystem (with its
// device thread and the ALSA hot-plug thread that wakes ten times a second) is started at a
// tone and stopped again once the tone has ended and a short while has passed in silence.
class Buzzer {
  public:
    using Time = std::chrono::steady_clock::time_point;

    Buzzer() = default;
    // Lets a tone that is still sounding finish (briefly), then closes the device.
    ~Buzzer();
    Buzzer(const Buzzer&) = delete;
    Buzzer& operator=(const Buzzer&) = delete;

    // Sounds the buzzer for ms milliseconds at the current pitch, without waiting.
    void ring(int ms);
    void set_pitch(int hz) { pitch_ = hz; }

    // When the device may be closed, while it is open.
    std::optional<Time> deadline() const;
    // Closes the device once the deadline has passed and nothing is queued.
    void settle(Time now);
    // The device is open (tests).
    bool open() const { return device_ != 0; }

  private:
    bool open_device();
    void close_device();

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    int pitch_ = kBuzzerPitchDefault;
    Time silent_at_{};
    std::vector<int16_t> samples_;
};

}  // namespace pc98
