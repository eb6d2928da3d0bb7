#include "sdl_audio.h"

#include <SDL.h>

namespace pc98 {
namespace {

constexpr int kSampleRate = 48000;
constexpr int16_t kAmplitude = 6000;  // a quarter of full scale or less: a buzzer, not a siren
// Sound queued beyond this is not added to: a burst of key clicks must not pile up.
constexpr int kMaxQueuedMs = 250;
constexpr int kDrainLimitMs = 200;

}  // namespace

void square_wave(int rate, int hz, int ms, int16_t amplitude, std::vector<int16_t>& out) {
    if (rate <= 0 || hz <= 0 || ms <= 0) return;
    long count = static_cast<long>(rate) * ms / 1000;
    // The level flips every rate / (2 hz) samples; counting half periods from the sample
    // number keeps the pitch exact where that is not a whole number of samples.
    for (long i = 0; i < count; ++i) {
        bool high = (i * 2 * hz / rate) % 2 == 0;
        out.push_back(high ? amplitude : static_cast<int16_t>(-amplitude));
    }
}

Buzzer::Buzzer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) return;
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
}

Buzzer::~Buzzer() {
    if (device_ != 0) {
        for (int waited = 0; waited < kDrainLimitMs && SDL_GetQueuedAudioSize(device_) > 0;
             waited += 10)
            SDL_Delay(10);
        SDL_CloseAudioDevice(device_);
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Buzzer::ring(int ms) {
    if (device_ == 0 || rate_ <= 0) return;
    Uint32 queued_ms = SDL_GetQueuedAudioSize(device_) / sizeof(int16_t) * 1000 / rate_;
    if (queued_ms > kMaxQueuedMs) return;
    samples_.clear();
    square_wave(rate_, pitch_, ms, kAmplitude, samples_);
    SDL_QueueAudio(device_, samples_.data(),
                   static_cast<Uint32>(samples_.size() * sizeof(int16_t)));
}

}  // namespace pc98
