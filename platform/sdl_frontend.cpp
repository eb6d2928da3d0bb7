// The window front end. What it shows comes from compose_screen, the one rasteriser; this
// file adds only what a still picture has no time for: blink and the text cursor.
//
// Waiting stays in machine_wait's one poll(): the window system's connection is one of the
// polled descriptors, and when it is readable SDL's events are pumped into the key queue.
// SDL (and Xlib under it) also reads events off the connection while doing other work, where
// poll() cannot see them, so the events are pumped after every frame and at every deadline.
#include "sdl_frontend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "copy_key.h"
#include "encoding.h"
#include "host.h"
#include "keymap.h"
#include "raster.h"
#include "sdl_audio.h"
#include "sdl_keys.h"

namespace pc98 {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kDefaultScale = 2;
constexpr int kMaxScale = 8;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kPitch = kWidth * 3;

// The overwrite cursor covers the bottom three pixel rows of its cell, the insert cursor
// the whole cell (the forms the programs set in the PC-98's text display controller).
constexpr int kUnderlineCursorRows = 3;

// PC-98 text blink: about half a second on, half a second off.
constexpr milliseconds kBlinkHalfPeriod{500};

// Only for video drivers that have no connection descriptor (offscreen, dummy): while the
// window exists, its events are pumped this often.
constexpr milliseconds kPumpInterval{50};

// An input method reached over D-Bus (IBus or Fcitx under X11) answers a key with its text a
// moment later, on a descriptor that SDL does not give out: for a short while after each key
// typed into a text field, the events are pumped often.
constexpr milliseconds kImeAnswerTime{300};
constexpr milliseconds kImePumpInterval{20};

constexpr int kLongBeepMs = 80;
constexpr int kShortBeepMs = 10;

constexpr KeyEvent kEscKeyEvent{kScanEsc, 0x1B};

int scale_from_environment() {
    const char* text = std::getenv("ZK_SCALE");
    if (!text || !*text) return kDefaultScale;
    char* end = nullptr;
    long scale = std::strtol(text, &end, 10);
    if (*end != '\0' || scale < 1 || scale > kMaxScale) {
        std::fprintf(stderr, "zk: ZK_SCALE=%s is not a whole number from 1 to %d; using %d\n", text,
                     kMaxScale, kDefaultScale);
        return kDefaultScale;
    }
    return static_cast<int>(scale);
}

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

std::string window_title() {
    const std::string& path = host::program_path();
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? "zk" : name;
}

constexpr uint8_t kBlinkShown = kAttrVisible | kAttrBlink;

bool is_shown_blinking(uint8_t attr) {
    return (attr & kBlinkShown) == kBlinkShown;
}

bool any_blinking(const Machine& m) {
    return m.text_on && std::any_of(m.text.attrs.begin(), m.text.attrs.end(), is_shown_blinking);
}

// Half of a character that fills two cells (not one of the one-cell rows 29h-2Bh).
bool is_two_cell_half(uint16_t word) {
    uint8_t high = static_cast<uint8_t>(word >> 8);
    return high != 0 && !jis_row_is_half_width(static_cast<uint8_t>((word & 0xFF) + 0x20));
}

// The cells under the cursor: both halves of a two-cell character. False when the cursor
// is not shown or lies off the screen.
bool cursor_cells(const Machine& m, int& first, int& count) {
    const Cursor& c = m.cursor;
    if (!c.shown || !m.text_on || c.column < 1 || c.column > kColumns || c.line < 1 ||
        c.line > kLines)
        return false;
    first = cell_index(c.column, c.line);
    count = 1;
    uint16_t word = m.text.chars[first];
    if (!is_two_cell_half(word)) return true;
    bool right_half = (word & 0x8000) != 0;
    if (right_half && c.column > 1) {
        --first;
        count = 2;
    } else if (!right_half && c.column < kColumns) {
        count = 2;
    }
    return true;
}

template <typename T, void (*Destroy)(T*)>
struct SdlDeleter {
    void operator()(T* p) const { Destroy(p); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_Window, SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_Renderer, SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_Texture, SDL_DestroyTexture>>;

class Window : public SdlFrontEnd {
  public:
    Window(WindowPtr window, RendererPtr renderer, TexturePtr texture)
        : window_(std::move(window)),
          renderer_(std::move(renderer)),
          texture_(std::move(texture)),
          window_fd_(window_system_fd(window_.get())),
          roll_keys_swapped_(roll_keys_swapped_by_environment()),
          started_(Clock::now()),
          scratch_(std::make_unique<Machine>()),
          buzzer_(std::make_unique<Buzzer>()) {
        // SDL starts with text input on; the programs start with the input method off.
        SDL_StopTextInput();
        schedule_pumps(started_);
    }

    ~Window() override { shutdown(); }

    // The events go to the one machine of the program, which is the one presented.
    void present(const Machine& m) override {
        if (stopped_ || suspended_) return;
        SteadyTime now = Clock::now();
        long phase = static_cast<long>((now - started_) / kBlinkHalfPeriod);
        bool blinks = any_blinking(m);
        blink_due_.reset();
        if (blinks) blink_due_ = started_ + (phase + 1) * kBlinkHalfPeriod;
        compose_frame(m, blinks && phase % 2 == 1);
        if (frame_ != shown_) {
            SDL_UpdateTexture(texture_.get(), nullptr, frame_.data(), kPitch);
            shown_ = frame_;
            redraw_ = true;
        }
        if (redraw_) {
            draw();
            SDL_RenderPresent(renderer_.get());
            redraw_ = false;
        }
        place_input_method(m);
        Machine& target = machine();
        pump(target);
        // Keys that came in now would otherwise wait for the next wake-up.
        if (!target.keys.empty()) wake_due_ = now;
        schedule_pumps(now);
    }

    std::vector<int> poll_fds() const override {
        if (window_fd_ < 0 || stopped_ || suspended_) return {};
        return {window_fd_};
    }

    void on_readable(Machine& m, int) override { pump(m); }

    std::optional<SteadyTime> next_deadline() const override {
        std::optional<SteadyTime> due;
        for (const std::optional<SteadyTime>& d :
             {wake_due_, blink_due_, pump_due_, ime_due_, buzzer_->deadline()})
            if (d && (!due || *d < *due)) due = d;
        return due;
    }

    void on_deadline(Machine& m) override {
        if (stopped_) return;
        SteadyTime now = Clock::now();
        pump(m);
        if (wake_due_ && *wake_due_ <= now) wake_due_.reset();
        // The next frame draws the other blink phase and sets the next change.
        if (blink_due_ && *blink_due_ <= now) blink_due_.reset();
        buzzer_->settle(now);
        schedule_pumps(now);
    }

    void beep_long() override { buzzer_->ring(kLongBeepMs); }
    void beep_short() override { buzzer_->ring(kShortBeepMs); }
    void beep_tone_2k() override { buzzer_->set_pitch(kBuzzerPitch2k); }

    void text_input(bool on) override {
        if (stopped_) return;
        text_input_ = on;
        on ? SDL_StartTextInput() : SDL_StopTextInput();
        input_method_at_ = -1;
    }

    void suspend() override {
        if (stopped_ || suspended_) return;
        SDL_HideWindow(window_.get());
        suspended_ = true;
    }

    void resume() override {
        if (stopped_ || !suspended_) return;
        SDL_ShowWindow(window_.get());
        suspended_ = false;
        redraw_ = true;
    }

    void shutdown() override {
        if (stopped_) return;
        stopped_ = true;
        buzzer_.reset();
        texture_.reset();
        renderer_.reset();
        window_.reset();
        SDL_Quit();
    }

    bool read_window(std::vector<uint8_t>& rgb, int& width, int& height) override {
        if (stopped_ || SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0)
            return false;
        draw();
        rgb.resize(static_cast<std::size_t>(width) * height * 3);
        return SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(),
                                    width * 3) == 0;
    }

    std::optional<SteadyTime> blink_deadline() const override { return blink_due_; }

  private:
    using Handler = void (Window::*)(Machine&, const SDL_Event&);
    struct EventHandler {
        Uint32 type;
        Handler handle;
    };
    static const EventHandler kEventHandlers[];

    // The composed screen, with the blinking cells hidden in the off phase and the cursor.
    void compose_frame(const Machine& m, bool blink_off) {
        int first = 0, count = 0;
        bool cursor = cursor_cells(m, first, count);
        if (!blink_off && !cursor) {
            compose_screen(m, frame_);
            return;
        }
        *scratch_ = m;
        if (blink_off) {
            for (uint8_t& attr : scratch_->text.attrs)
                if (is_shown_blinking(attr)) attr &= static_cast<uint8_t>(~kAttrVisible);
        }
        compose_screen(*scratch_, frame_);
        if (cursor) overlay_cursor(m.cursor.form, first, count);
    }

    // The cursor shows its cells reversed over the rows of its form, as the PC-98's text
    // display controller inverts the character pattern there.
    void overlay_cursor(CursorForm form, int first, int count) {
        for (int i = first; i < first + count; ++i) {
            uint8_t& attr = scratch_->text.attrs[i];
            attr = static_cast<uint8_t>((attr | kAttrVisible) ^ kAttrReverse);
        }
        compose_screen(*scratch_, cursor_frame_);
        int top = form == CursorForm::Block ? 0 : kCellHeight - kUnderlineCursorRows;
        int x = (first % kColumns) * kCellWidth;
        int y = (first / kColumns) * kCellHeight;
        for (int r = top; r < kCellHeight; ++r) {
            std::size_t at = static_cast<std::size_t>((y + r) * kPitch + x * 3);
            std::memcpy(frame_.data() + at, cursor_frame_.data() + at,
                        static_cast<std::size_t>(count) * kCellWidth * 3);
        }
    }

    void draw() {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    }

    // The input method shows what is being converted beside the text cursor.
    void place_input_method(const Machine& m) {
        int first = 0, count = 0;
        if (!text_input_ || !cursor_cells(m, first, count) || first == input_method_at_) return;
        input_method_at_ = first;
        int x = 0, y = 0, right = 0, bottom = 0;
        SDL_RenderLogicalToWindow(renderer_.get(),
                                  static_cast<float>(first % kColumns * kCellWidth),
                                  static_cast<float>(first / kColumns * kCellHeight), &x, &y);
        SDL_RenderLogicalToWindow(
            renderer_.get(), static_cast<float>((first % kColumns + count) * kCellWidth),
            static_cast<float>((first / kColumns + 1) * kCellHeight), &right, &bottom);
        SDL_Rect rect{x, y, right - x, bottom - y};
        SDL_SetTextInputRect(&rect);
    }

    void pump(Machine& m);

    void schedule_pumps(SteadyTime now) {
        pump_due_.reset();
        if (window_fd_ < 0) pump_due_ = now + kPumpInterval;
        ime_due_.reset();
        if (text_input_ && now < ime_answer_until_) ime_due_ = now + kImePumpInterval;
    }

    void key_down(Machine& m, const SDL_Event& e) {
        const SDL_Keysym& k = e.key.keysym;
        if (is_kana_lock_key(k) && !e.key.repeat) kana_lock_ = !kana_lock_;
        key_state(m, e);
        WindowKey key = window_key(k, text_input_, roll_keys_swapped_);
        if (key.kind == WindowKey::Kind::Key) m.keys.push_back({key.scan, key.ch});
        if (key.kind == WindowKey::Kind::Copy && !e.key.repeat) copy_key(m, *this);
    }

    void key_state(Machine& m, const SDL_Event& e) {
        m.shift = window_shift_state(e.key.keysym.mod, kana_lock_);
        if (text_input_) ime_answer_until_ = Clock::now() + kImeAnswerTime;
    }

    void text_typed(Machine& m, const SDL_Event& e) {
        if (!text_input_) return;
        std::vector<KeyEvent> keys;
        typed_text_keys(e.text.text, keys);
        m.keys.insert(m.keys.end(), keys.begin(), keys.end());
    }

    // Closing the window is ESC: the program leaves by its own way, with its questions.
    void close_requested(Machine& m, const SDL_Event&) { m.keys.push_back(kEscKeyEvent); }

    void window_changed(Machine& m, const SDL_Event& e) {
        Uint8 what = e.window.event;
        if (what == SDL_WINDOWEVENT_CLOSE) close_requested(m, e);
        // Keys released while another window had the focus sent us no key-up.
        if (what == SDL_WINDOWEVENT_FOCUS_LOST)
            m.shift &= static_cast<uint8_t>(~(kShiftShift | kShiftCtrl));
        if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED ||
            what == SDL_WINDOWEVENT_SHOWN || what == SDL_WINDOWEVENT_RESTORED)
            redraw_ = true;
    }

    WindowPtr window_;
    RendererPtr renderer_;
    TexturePtr texture_;
    int window_fd_;
    bool roll_keys_swapped_;
    SteadyTime started_;
    std::unique_ptr<Machine> scratch_;
    std::unique_ptr<Buzzer> buzzer_;
    std::vector<uint8_t> frame_;
    std::vector<uint8_t> cursor_frame_;
    std::vector<uint8_t> shown_;
    std::optional<SteadyTime> wake_due_;
    std::optional<SteadyTime> blink_due_;
    std::optional<SteadyTime> pump_due_;
    std::optional<SteadyTime> ime_due_;
    SteadyTime ime_answer_until_{};
    int input_method_at_ = -1;
    bool text_input_ = false;
    bool kana_lock_ = false;
    bool redraw_ = true;
    bool suspended_ = false;
    bool stopped_ = false;
};

const Window::EventHandler Window::kEventHandlers[] = {
    {SDL_KEYDOWN, &Window::key_down},
    {SDL_KEYUP, &Window::key_state},
    {SDL_TEXTINPUT, &Window::text_typed},
    {SDL_WINDOWEVENT, &Window::window_changed},
    // Only the session ending sends it: the last window's close and signals do not.
    {SDL_QUIT, &Window::close_requested},
};

void Window::pump(Machine& m) {
    if (stopped_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        for (const EventHandler& h : kEventHandlers)
            if (h.type == e.type) (this->*h.handle)(m, e);
    }
}

// Without a graphics device, SDL's OpenGL renderer runs on llvmpipe, whose worker threads
// (one per processor) all wake for every frame, the clock's included: the software renderer
// draws our one scaled texture at a fraction of that cost. SDL_RENDER_DRIVER still decides.
void prefer_software_without_gpu() {
    std::error_code error;
    bool gpu = false;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        gpu = gpu || entry.path().filename().string().rfind("renderD", 0) == 0;
    if (gpu) return;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void report_failure(const char* what) {
    std::fprintf(stderr, "zk: %s: %s (ZK_DISPLAY=term runs in the terminal)\n", what,
                 SDL_GetError());
}

}  // namespace

std::unique_ptr<SdlFrontEnd> open_sdl_window() {
    // The program's own signal handling stays; SDL would turn SIGINT and SIGTERM into quits.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // We draw no conversion text of our own: the input method shows it.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    prefer_software_without_gpu();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        report_failure("no window can be opened");
        return nullptr;
    }
    int scale = scale_from_environment();
    WindowPtr window(SDL_CreateWindow(window_title().c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, kWidth * scale, kHeight * scale,
                                      SDL_WINDOW_RESIZABLE));
    RendererPtr renderer(window ? SDL_CreateRenderer(window.get(), -1, 0) : nullptr);
    if (window && !renderer)
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    TexturePtr texture(renderer ? SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGB24,
                                                    SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                : nullptr);
    if (!texture) {
        report_failure("the window cannot be opened");
        texture.reset();
        renderer.reset();
        window.reset();
        SDL_Quit();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window.get(), kWidth, kHeight);
    SDL_RenderSetLogicalSize(renderer.get(), kWidth, kHeight);
    SDL_RenderSetIntegerScale(renderer.get(), SDL_TRUE);
    return std::make_unique<Window>(std::move(window), std::move(renderer), std::move(texture));
}

}  // namespace pc98

// The window module's one entry, looked up by name when the program opens the module.
extern "C" __attribute__((visibility("default"))) pc98::SdlFrontEnd* zk_window_open() {
    return pc98::open_sdl_window().release();
}
