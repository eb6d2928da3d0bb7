// The SDL window, in the window module. It keeps the picture it was last shown and paints
// only the rectangle that changed, scaled by a whole number and centred, straight into the
// window's surface: no renderer, so no OpenGL and no llvmpipe threads on a machine without a
// graphics device, and a clock's tick sends the window system a few hundred pixels.
//
// Waiting stays in machine_wait's one poll(): the window system's connection is one of the
// polled descriptors, and when it is readable SDL's events are pumped. SDL (and Xlib under
// it) also reads events off the connection while doing other work, where poll() cannot see
// them, so the events are also pumped after every frame and at every deadline.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "keymap.h"
#include "sdl_audio.h"
#include "sdl_keys.h"
#include "window_display.h"
#include "window_scale.h"

namespace pc98 {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kPitch = kWidth * 3;

// Only for video drivers that have no connection descriptor (offscreen, dummy): while the
// window exists, its events are pumped this often.
constexpr milliseconds kPumpInterval{50};

// An input method reached over D-Bus (IBus or Fcitx under X11) answers a key with its text a
// moment later, on a descriptor that SDL does not give out: for a short while after each key
// typed into a text field, the events are pumped often.
constexpr milliseconds kImeAnswerTime{300};
constexpr milliseconds kImePumpInterval{20};

constexpr KeyEvent kEscKeyEvent{kScanEsc, 0x1B};

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
// SDL loads libwayland-client at run time; the loaded library answers for the descriptor.
int wayland_fd(wl_display* display) {
    void* lib = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return -1;
    auto get_fd = reinterpret_cast<int (*)(wl_display*)>(dlsym(lib, "wl_display_get_fd"));
    int fd = get_fd ? get_fd(display) : -1;
    dlclose(lib);
    return fd;
}
#endif

// The descriptor of the connection to the window system, or -1 when the video driver has
// none.
int window_system_fd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) return wayland_fd(info.info.wl.display);
#endif
    return -1;
}

// The window's scale when it opens: ZK_SCALE, else what fits the first display.
int opening_scale() {
    if (std::optional<int> chosen = scale_from_environment()) return *chosen;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return fitting_scale(usable.w, usable.h);
}

template <typename T, void (*Destroy)(T*)>
struct SdlDeleter {
    void operator()(T* p) const { Destroy(p); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_Window, SDL_DestroyWindow>>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter<SDL_Surface, SDL_FreeSurface>>;

class SdlWindow : public WindowDisplay {
  public:
    explicit SdlWindow(WindowPtr window)
        : window_(std::move(window)),
          window_fd_(window_system_fd(window_.get())),
          roll_keys_swapped_(roll_keys_swapped_by_environment()),
          picture_(kFrameBytes, 0),
          buzzer_(std::make_unique<Buzzer>()) {
        // SDL starts with text input on; the programs start with the input method off.
        SDL_StopTextInput();
        schedule_pumps(Clock::now());
    }

    ~SdlWindow() override {
        buzzer_.reset();
        screen_.reset();
        window_.reset();
        SDL_Quit();
    }

    void show(const uint8_t* frame, const PixelRect& r) override {
        for (int y = r.y; y < r.y + r.height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * kPitch + r.x * 3;
            std::memcpy(picture_.data() + at, frame + at, static_cast<std::size_t>(r.width) * 3);
        }
        if (!surface_ready()) return;
        SDL_Rect painted = paint(r);
        SDL_UpdateWindowSurfaceRects(window_.get(), &painted, 1);
    }

    void set_title(const std::string& title) override {
        if (title != title_) SDL_SetWindowTitle(window_.get(), title.c_str());
        title_ = title;
    }

    int input_fd() const override { return window_fd_; }

    void take_input(WindowInput& in) override {
        pump(in);
        schedule_pumps(Clock::now());
    }

    std::optional<SteadyTime> next_deadline() const override {
        std::optional<SteadyTime> due;
        for (const std::optional<SteadyTime>& d : {pump_due_, ime_due_, buzzer_->deadline()})
            if (d && (!due || *d < *due)) due = d;
        return due;
    }

    void on_deadline(SteadyTime now, WindowInput& in) override {
        pump(in);
        buzzer_->settle(now);
        schedule_pumps(now);
    }

    void text_input(bool on) override {
        text_input_ = on;
        on ? SDL_StartTextInput() : SDL_StopTextInput();
    }

    void input_method_at(const PixelRect& cells) override {
        SDL_Rect rect{offset_x_ + cells.x * scale_, offset_y_ + cells.y * scale_,
                      cells.width * scale_, cells.height * scale_};
        SDL_SetTextInputRect(&rect);
    }

    void ring(int ms) override { buzzer_->ring(ms); }
    void set_pitch(int hz) override { buzzer_->set_pitch(hz); }

    bool read_window(std::vector<uint8_t>& rgb, int& width, int& height) override {
        if (!surface_ready()) return false;
        SDL_Surface* s = SDL_GetWindowSurface(window_.get());
        width = s->w;
        height = s->h;
        rgb.resize(static_cast<std::size_t>(width) * height * 3);
        return SDL_ConvertPixels(width, height, s->format->format, s->pixels, s->pitch,
                                 SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3) == 0;
    }

  private:
    using Handler = void (SdlWindow::*)(WindowInput&, const SDL_Event&);
    struct EventHandler {
        Uint32 type;
        Handler handle;
    };
    static const EventHandler kEventHandlers[];

    // The window's surface and the picture in its pixel format, made again after the window
    // changed size (which takes the old surface away), when the whole window is painted anew.
    bool surface_ready() {
        if (!window_surface_valid_ || !screen_) {
            SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
            if (!surface) return false;
            if (!screen_ || screen_->format->format != surface->format->format) {
                screen_.reset(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32,
                                                             surface->format->format));
                if (!screen_) return false;
                SDL_SetSurfaceBlendMode(screen_.get(), SDL_BLENDMODE_NONE);
            }
            window_surface_valid_ = true;
            scale_ = std::max(1, std::min(surface->w / kWidth, surface->h / kHeight));
            offset_x_ = (surface->w - kWidth * scale_) / 2;
            offset_y_ = (surface->h - kHeight * scale_) / 2;
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            paint(kWholeScreen);
            SDL_UpdateWindowSurface(window_.get());
        }
        return true;
    }

    // The rectangle of the picture in the window's surface; where it went in the window.
    SDL_Rect paint(const PixelRect& r) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
        uint8_t* to = static_cast<uint8_t*>(screen_->pixels) +
                      static_cast<std::size_t>(r.y) * screen_->pitch +
                      static_cast<std::size_t>(r.x) * screen_->format->BytesPerPixel;
        const uint8_t* from = picture_.data() + static_cast<std::size_t>(r.y) * kPitch + r.x * 3;
        SDL_ConvertPixels(r.width, r.height, SDL_PIXELFORMAT_RGB24, from, kPitch,
                          screen_->format->format, to, screen_->pitch);
        SDL_Rect source{r.x, r.y, r.width, r.height};
        SDL_Rect target{offset_x_ + r.x * scale_, offset_y_ + r.y * scale_, r.width * scale_,
                        r.height * scale_};
        SDL_BlitScaled(screen_.get(), &source, surface, &target);
        return target;
    }

    void pump(WindowInput& in);

    void schedule_pumps(SteadyTime now) {
        pump_due_.reset();
        if (window_fd_ < 0) pump_due_ = now + kPumpInterval;
        ime_due_.reset();
        if (text_input_ && now < ime_answer_until_) ime_due_ = now + kImePumpInterval;
    }

    void key_down(WindowInput& in, const SDL_Event& e) {
        const SDL_Keysym& k = e.key.keysym;
        if (is_kana_lock_key(k) && !e.key.repeat) kana_lock_ = !kana_lock_;
        key_state(in, e);
        WindowKey key = window_key(k, text_input_, roll_keys_swapped_);
        if (key.kind == WindowKey::Kind::Key) in.keys.push_back({key.scan, key.ch});
        if (key.kind == WindowKey::Kind::Copy && !e.key.repeat) in.copy = true;
    }

    void key_state(WindowInput& in, const SDL_Event& e) {
        in.shift = window_shift_state(e.key.keysym.mod, kana_lock_);
        if (text_input_) ime_answer_until_ = Clock::now() + kImeAnswerTime;
    }

    void text_typed(WindowInput& in, const SDL_Event& e) {
        if (text_input_) typed_text_keys(e.text.text, in.keys);
    }

    // Closing the window is ESC: the program leaves by its own way, with its questions.
    void close_requested(WindowInput& in, const SDL_Event&) { in.keys.push_back(kEscKeyEvent); }

    void window_changed(WindowInput& in, const SDL_Event& e) {
        const Uint8 what = e.window.event;
        if (what == SDL_WINDOWEVENT_CLOSE) close_requested(in, e);
        // Keys released while another window had the focus sent us no key-up.
        if (what == SDL_WINDOWEVENT_FOCUS_LOST) {
            in.shift_released = true;
            in.shift.reset();
        }
        if (what == SDL_WINDOWEVENT_SIZE_CHANGED) window_surface_valid_ = false;
        if (what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_EXPOSED) {
            if (surface_ready()) SDL_UpdateWindowSurface(window_.get());
        }
    }

    WindowPtr window_;
    int window_fd_;
    bool roll_keys_swapped_;
    std::vector<uint8_t> picture_;
    SurfacePtr screen_;
    std::unique_ptr<Buzzer> buzzer_;
    std::string title_;
    bool window_surface_valid_ = false;
    int scale_ = 1;
    int offset_x_ = 0;
    int offset_y_ = 0;
    std::optional<SteadyTime> pump_due_;
    std::optional<SteadyTime> ime_due_;
    SteadyTime ime_answer_until_{};
    bool text_input_ = false;
    bool kana_lock_ = false;
};

const SdlWindow::EventHandler SdlWindow::kEventHandlers[] = {
    {SDL_KEYDOWN, &SdlWindow::key_down},
    {SDL_KEYUP, &SdlWindow::key_state},
    {SDL_TEXTINPUT, &SdlWindow::text_typed},
    {SDL_WINDOWEVENT, &SdlWindow::window_changed},
    // Only the session ending sends it: the last window's close and signals do not.
    {SDL_QUIT, &SdlWindow::close_requested},
};

void SdlWindow::pump(WindowInput& in) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        for (const EventHandler& h : kEventHandlers)
            if (h.type == e.type) (this->*h.handle)(in, e);
    }
}

// Without a display SDL falls back to its offscreen driver, whose window nobody sees: only a
// driver asked for by name may be one without a screen (the tests ask for them).
bool fell_back_to_no_screen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return driver && (!asked || !*asked) &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void report_failure(const char* what) {
    std::fprintf(stderr, "zk: %s: %s (ZK_DISPLAY=term runs in the terminal)\n", what,
                 SDL_GetError());
}

std::unique_ptr<WindowDisplay> open_sdl_window(const std::string& title) {
    // The program's own signal handling stays; SDL would turn SIGINT and SIGTERM into quits.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window's surface is drawn by us: SDL need not make it through OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // We draw no conversion text of our own: the input method shows it.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        report_failure("no window can be opened");
        return nullptr;
    }
    if (fell_back_to_no_screen()) {
        const char* x11 = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        if ((x11 && *x11) || (wayland && *wayland))
            SDL_SetError("the display does not answer (DISPLAY=%s, WAYLAND_DISPLAY=%s)",
                         x11 ? x11 : "", wayland ? wayland : "");
        else
            SDL_SetError("there is no display (DISPLAY and WAYLAND_DISPLAY are not set)");
        report_failure("no window can be opened");
        SDL_Quit();
        return nullptr;
    }
    const int scale = opening_scale();
    WindowPtr window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      kWidth * scale, kHeight * scale, SDL_WINDOW_RESIZABLE));
    if (!window || !SDL_GetWindowSurface(window.get())) {
        report_failure("the window cannot be opened");
        window.reset();
        SDL_Quit();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window.get(), kWidth, kHeight);
    auto display = std::make_unique<SdlWindow>(std::move(window));
    display->set_title(title);
    return display;
}

}  // namespace
}  // namespace pc98

// The window module's one entry, looked up by name when the program opens the module.
extern "C" __attribute__((visibility("default"))) pc98::WindowDisplay* zk_window_open(
    const char* title) {
    return pc98::open_sdl_window(title).release();
}
