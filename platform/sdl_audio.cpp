#include "sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

namespace pc98 {
namespace {

constexpr int kSampleRate = 48000;
constexpr int16_t kAmplitude = 6000;  // a quarter of full scale or less: a buzzer, not a siren
// Sound queued beyond this is not added to: a burst of key clicks must not pile up.
constexpr int kMaxQueuedMs = 250;
constexpr int kDrainLimitMs = 200;
// How long the device stays open after a tone, for the next one of a burst.
constexpr int kKeepOpenMs = 1000;

// ALSA writes its errors to stderr itself (eight lines at every start without a sound card);
// a missing sound device is no news to the user of an organiser, so its messages go nowhere.
// SDL opens libasound at run time; this sets the handler on the same library, if it is there.
void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(alsa_quiet);
        return true;  // kept loaded, so that SDL's next load finds the handler still set
    }();
    (void)done;
}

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

bool Buzzer::open_device() {
    silence_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Buzzer::close_device() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
}

Buzzer::~Buzzer() {
    if (device_ != 0) {
        for (int waited = 0; waited < kDrainLimitMs && SDL_GetQueuedAudioSize(device_) > 0;
             waited += 10)
            SDL_Delay(10);
    }
    close_device();
}

void Buzzer::ring(int ms) {
    if (device_ == 0 && !open_device()) return;
    Uint32 queued_ms = SDL_GetQueuedAudioSize(device_) / sizeof(int16_t) * 1000 / rate_;
    if (queued_ms > kMaxQueuedMs) return;
    samples_.clear();
    square_wave(rate_, pitch_, ms, kAmplitude, samples_);
    SDL_QueueAudio(device_, samples_.data(),
                   static_cast<Uint32>(samples_.size() * sizeof(int16_t)));
    // Key clicks come in bursts: the device stays open a little past the last one.
    silent_at_ =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(queued_ms + ms + kKeepOpenMs);
}

std::optional<Buzzer::Time> Buzzer::deadline() const {
    if (device_ == 0) return std::nullopt;
    return silent_at_;
}

void Buzzer::settle(Time now) {
    if (device_ == 0 || now < silent_at_) return;
    if (SDL_GetQueuedAudioSize(device_) > 0) {
        silent_at_ = now + std::chrono::milliseconds(kKeepOpenMs);
        return;
    }
    close_device();
}

}  // namespace pc98
