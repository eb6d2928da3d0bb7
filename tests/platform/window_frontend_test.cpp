// The window front end on SDL's offscreen video driver and dummy audio driver: what the
// window shows against the rasteriser, keys and text pushed as SDL events, and blink.
#if ZK_HAVE_SDL
#include "window_frontend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "current_frontend.h"
#include "headless.h"
#include "machine_wait.h"
#include "raster.h"
#include "sdl_audio.h"
#include "support/scratch.h"

namespace pc98 {
namespace {

// Runs the real window front end without a screen or a sound card, and judges it by the pixels
// read back from its window and by the key queue. The fixture installs the front end as the
// current one, so machine_wait() takes the SDL events that a test pushed beforehand and turns them
// into keys and shift state. Drawing tests change the shared machine, call present() and then look
// up single pixels. The tests without the fixture make windows of their own, or exercise the
// buzzer and its wave alone.
constexpr int kScale = 2;
constexpr uint8_t kWhite = 0xE1;
// Differs from kWhite in bit 0x04, the one that also reverses the red cell 0x45 below.
constexpr uint8_t kWhiteReverse = 0xE5;

// Packs each key as scan code in the high byte and character in the low one, so scan 0x36 without
// a character reads 0x3600. The queue is left as it is, and a test clears it between steps.
std::vector<uint16_t> queued_codes() {
    std::vector<uint16_t> codes;
    for (const KeyEvent& k : machine().keys)
        codes.push_back(static_cast<uint16_t>(k.scan << 8 | k.ch));
    return codes;
}

// The event only waits in SDL's queue until machine_wait() runs. A failed ASSERT here leaves this
// helper alone, not the calling test.
void push_key(Uint32 type, SDL_Keycode sym, SDL_Scancode place, uint16_t mod) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym = {place, sym, mod, 0};
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void push_text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event is zeroed and the last byte is never written, so the text stays terminated even
    // when it is cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

// An empty font folder: no glyph has pixels, so a reversed cell is solid in its colour and
// the expected pixels do not depend on the installed font.
class SdlWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        raster_reset();
        machine_reset();
        auto fe = make_window_frontend("ZK");
        if (!fe) GTEST_SKIP() << "SDL cannot open a window here";
        // Ownership moves to frontend_install() on the next line. This plain pointer is for the
        // window's own calls, and must not be used once TearDown has installed another front end.
        window_ = fe.get();
        frontend_install(std::move(fe));
    }
    void TearDown() override {
        frontend_install(std::make_unique<HeadlessFrontEnd>());
        machine_reset();
        raster_reset();
    }

    // The window's pixel at the centre of screen pixel (x, y).
    std::array<uint8_t, 3> window_pixel(int x, int y) {
        // The window is read back once per present() and then served from shown_, so many pixels
        // can be checked cheaply. A test that changes the machine must call present() before it
        // looks again.
        if (shown_.empty()) {
            int w = 0, h = 0;
            EXPECT_TRUE(window_->read_window(shown_, w, h));
            EXPECT_EQ(w, kWidth * kScale);
            EXPECT_EQ(h, kHeight * kScale);
        }
        // With a scale of 2, screen pixel (31, 41) is looked up at window pixel (63, 83), which is
        // byte (83 * 1280 + 63) * 3 of the RGB data.
        std::size_t at = (static_cast<std::size_t>(y * kScale + 1) * kWidth * kScale +
                          static_cast<std::size_t>(x * kScale + 1)) *
                         3;
        return {shown_[at], shown_[at + 1], shown_[at + 2]};
    }
    void present() {
        shown_.clear();
        window_->present(machine());
    }
    // Looks at red alone, which is enough for white on black but would call a pure green or blue
    // pixel dark.
    bool cell_pixel_lit(int x, int y) { return window_pixel(x, y)[0] != 0; }

    // The order matters: fonts_ must exist before font_dir_ takes its path. All the overrides are
    // in place before SetUp() makes the window.
    TempDir fonts_;
    EnvOverride font_dir_{"ZK_UNIFONT_DIR", fonts_.path().c_str()};
    EnvOverride video_{"SDL_VIDEODRIVER", "offscreen"};
    EnvOverride audio_{"SDL_AUDIODRIVER", "dummy"};
    EnvOverride scale_{"ZK_SCALE", "2"};
    WindowFrontEnd* window_ = nullptr;
    std::vector<uint8_t> shown_;
};

TEST_F(SdlWindowTest, ShowsWhatTheRasteriserComposes) {
    Machine& m = machine();
    // Palette levels run from 0 to 15 and reach the window multiplied by 17, so {15, 0, 5} is
    // expected below as {255, 0, 85}.
    m.palette[3] = {15, 0, 5};
    m.palette[5] = {0, 9, 15};
    for (int y = 40; y < 120; ++y)
        for (int x = 30; x < 300; ++x) m.pages[0].pixels[y * kWidth + x] = 3;
    for (int x = 0; x < kWidth; ++x) m.pages[0].pixels[200 * kWidth + x] = 5;
    // Cells count from 1 and are 8 by 16 pixels: column 5, row 4 covers x 32 to 39 and y 48 to 63,
    // inside the panel. Row 13 covers y 192 to 207, so the line at 200 crosses it.
    m.text.attrs[cell_index(5, 4)] = 0x45;    // red, reversed, over the graphics
    m.text.attrs[cell_index(60, 13)] = 0x89;  // green underline over the line
    present();

    std::vector<uint8_t> composed;
    compose_screen(m, composed);
    std::vector<uint8_t> window;
    int w = 0, h = 0;
    ASSERT_TRUE(window_->read_window(window, w, h));
    ASSERT_EQ(w, kWidth * kScale);
    ASSERT_EQ(h, kHeight * kScale);
    // Every window pixel must equal the composed pixel it enlarges, with no smoothing. Counting
    // the differences gives one failure instead of up to a million.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wrong += std::memcmp(&window[(y * w + x) * 3],
                                 &composed[((y / kScale) * kWidth + x / kScale) * 3], 3) != 0;
    EXPECT_EQ(wrong, 0);
    // The fixture shows what it means to: the panel, the line, the reversed cell.
    EXPECT_EQ(window_pixel(31, 41), (std::array<uint8_t, 3>{255, 0, 85}));
    EXPECT_EQ(window_pixel(400, 200), (std::array<uint8_t, 3>{0, 153, 255}));
    EXPECT_EQ(window_pixel(4 * 8 + 3, 3 * 16 + 7), (std::array<uint8_t, 3>{255, 0, 0}));
}

TEST_F(SdlWindowTest, CursorFormsCoverTheirRowsAndBothHalvesOfAWideCharacter) {
    Machine& m = machine();
    m.text.chars[cell_index(10, 5)] = 0x4114;  // the two halves of 漢
    m.text.chars[cell_index(11, 5)] = 0xC114;
    struct Case {
        int column;
        CursorForm form;
        int first_x, width, top;
    };
    // Column 3 starts at x (3 - 1) * 8 = 16. Columns 10 and 11 must both give x 72 and width 16,
    // as the cursor spreads over the whole character from either half. An underline fills rows 13
    // to 15.
    const Case cases[] = {
        {3, CursorForm::Block, 16, 8, 0},
        {3, CursorForm::Underline, 16, 8, 13},
        {10, CursorForm::Block, 72, 16, 0},
        {11, CursorForm::Underline, 72, 16, 13},
    };
    for (const Case& c : cases) {
        m.cursor = {true, c.column, 5, c.form};
        present();
        // One pixel column on either side is included, so a cursor that is too wide or shifted
        // fails as well.
        for (int x = c.first_x - 1; x <= c.first_x + c.width; ++x)
            for (int r = 0; r < 16; ++r) {
                bool inside = x >= c.first_x && x < c.first_x + c.width && r >= c.top;
                EXPECT_EQ(cell_pixel_lit(x, 4 * 16 + r), inside)
                    << "column " << c.column << " x " << x << " row " << r;
            }
    }
    m.cursor.shown = false;
    present();
    // Row 15 belongs to both forms, so a dark pixel here means that no cursor is drawn at all.
    EXPECT_FALSE(cell_pixel_lit(72, 4 * 16 + 15));
}

TEST_F(SdlWindowTest, BlinkChangesPhaseOnlyWhileAVisibleCellBlinks) {
    Machine& m = machine();
    present();
    EXPECT_FALSE(window_->blink_deadline());

    m.text.attrs[cell_index(1, 1)] = kWhiteReverse | kAttrBlink;
    present();
    auto due = window_->blink_deadline();
    ASSERT_TRUE(due);
    auto left = *due - std::chrono::steady_clock::now();
    EXPECT_GT(left, std::chrono::milliseconds(0));
    EXPECT_LE(left, std::chrono::milliseconds(500));
    // The starting phase is taken as found; only the change at each deadline matters.
    bool lit = cell_pixel_lit(2, 2);
    std::this_thread::sleep_until(*due + std::chrono::milliseconds(5));
    present();
    EXPECT_NE(cell_pixel_lit(2, 2), lit);
    // The deadline is asked for again, since the one in due belongs to the phase that has ended.
    std::this_thread::sleep_until(*window_->blink_deadline() + std::chrono::milliseconds(5));
    present();
    EXPECT_EQ(cell_pixel_lit(2, 2), lit);

    m.text.attrs[cell_index(1, 1)] = (kWhiteReverse | kAttrBlink) & ~kAttrVisible;
    present();
    EXPECT_FALSE(window_->blink_deadline());
    // The visible attribute is put back first, so that only the switched-off text layer can
    // explain the missing deadline.
    m.text.attrs[cell_index(1, 1)] = kWhiteReverse | kAttrBlink;
    m.text_on = false;
    present();
    EXPECT_FALSE(window_->blink_deadline());
}

// The cursor the programs show blinks, two phase changes a second, and starts on wherever it
// is put, so that it is seen while typing; a hidden cursor sets no timer.
TEST_F(SdlWindowTest, TheCursorBlinksWhileShownAndStartsOnWhenMoved) {
    Machine& m = machine();
    m.cursor = {true, 3, 5, CursorForm::Block};
    present();
    // Column 3 covers x 16 to 23, and row 5 starts at y 64. The third pixel row is lit by a block
    // but not by an underline.
    EXPECT_TRUE(cell_pixel_lit(17, 4 * 16 + 2));
    auto due = window_->blink_deadline();
    ASSERT_TRUE(due);
    EXPECT_LE(*due - std::chrono::steady_clock::now(), std::chrono::milliseconds(500));
    std::this_thread::sleep_until(*due + std::chrono::milliseconds(5));
    present();
    EXPECT_FALSE(cell_pixel_lit(17, 4 * 16 + 2));
    due = window_->blink_deadline();
    ASSERT_TRUE(due);
    // A new phase lasts about 500 ms. The lower bound leaves room for the time lost since it
    // began.
    EXPECT_GT(*due - std::chrono::steady_clock::now(), std::chrono::milliseconds(400));

    // Moved during the dark phase: the cursor must light up at once in its new cell, and stay lit
    // until a new deadline.
    m.cursor.column = 4;
    present();
    EXPECT_TRUE(cell_pixel_lit(25, 4 * 16 + 2));
    std::this_thread::sleep_until(*window_->blink_deadline() + std::chrono::milliseconds(5));
    present();
    EXPECT_FALSE(cell_pixel_lit(25, 4 * 16 + 2));
    std::this_thread::sleep_until(*window_->blink_deadline() + std::chrono::milliseconds(5));
    present();
    EXPECT_TRUE(cell_pixel_lit(25, 4 * 16 + 2));

    // Hidden during the lit phase, so the dark pixel below comes from hiding it and not from
    // blinking.
    m.cursor.shown = false;
    present();
    EXPECT_FALSE(window_->blink_deadline());
    EXPECT_FALSE(cell_pixel_lit(25, 4 * 16 + 2));
}

TEST_F(SdlWindowTest, ShiftHeldWithRollUpThenReleased) {
    // SHIFT stays down over two presses of Page Down. Each press queues one key, the release
    // between them none, and the shift state outlives both.
    push_key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    push_key(SDL_KEYDOWN, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LSHIFT);
    push_key(SDL_KEYUP, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LSHIFT);
    push_key(SDL_KEYDOWN, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LSHIFT);
    machine_wait(1000);
    EXPECT_EQ(queued_codes(), (std::vector<uint16_t>{0x3600, 0x3600}));
    EXPECT_EQ(machine().shift, kShiftShift);

    machine().keys.clear();
    // Releases alone add nothing to the queue; they only bring the shift state back to 0.
    push_key(SDL_KEYUP, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LSHIFT);
    push_key(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0);
    machine_wait(100);
    EXPECT_TRUE(machine().keys.empty());
    EXPECT_EQ(machine().shift, 0);
}

TEST_F(SdlWindowTest, TextInputDeliversShiftJisPairsWithoutDoubles) {
    // While text input is on, the typed character must come from either the key or the text event,
    // not from both, so "a" appears once. 漢 is 0x8ABF in Shift-JIS and arrives as two keys with
    // scan 0x7F, lead byte first. Backspace produces no text and still comes from its key event.
    frontend().text_input(true);
    push_key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0);
    push_text("a漢");
    push_key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0);
    machine_wait(1000);
    EXPECT_EQ(queued_codes(), (std::vector<uint16_t>{0x1D61, 0x7F8A, 0x7FBF, 0x0E08}));

    machine().keys.clear();
    // With text input off the roles swap: the text event is dropped, and the key event supplies
    // the character itself.
    frontend().text_input(false);
    push_text("x");
    push_key(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, 0);
    machine_wait(1000);
    EXPECT_EQ(queued_codes(), (std::vector<uint16_t>{0x2D62}));
}

TEST_F(SdlWindowTest, ClosingTheWindowIsEsc) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    machine_wait(1000);
    // The character is Esc, 0x1B, with scan code 0.
    EXPECT_EQ(queued_codes(), (std::vector<uint16_t>{0x001B}));
}

// The window opens at the largest whole scale that fits the display's usable area, and at
// the scale ZK_SCALE names whether it fits or not.
TEST(SdlWindow, OpensAtTheScaleThatFitsUnlessOneIsSet) {
    struct Case {
        const char* usable;
        const char* chosen;
        int width, height;
    };
    // The screen is 640 by 400. A usable height of 740 is too low for 800, so the scale is 1; 1050
    // allows 800 but not 1200, so it is 2. A display too small even for scale 1 still gets it, and
    // a ZK_SCALE that is no number counts as none.
    const Case cases[] = {
        {"0,0,1366,740", nullptr, 640, 400},    {"0,0,1920,1050", nullptr, 1280, 800},
        {"0,0,2560,1400", nullptr, 1920, 1200}, {"0,0,600,300", nullptr, 640, 400},
        {"0,0,1366,740", "2", 1280, 800},       {"0,0,1366,740", "x", 640, 400},
    };
    TempDir fonts;
    EnvOverride font_dir("ZK_UNIFONT_DIR", fonts.path().c_str());
    EnvOverride video("SDL_VIDEODRIVER", "offscreen");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.usable) + " ZK_SCALE=" + (c.chosen ? c.chosen : ""));
        EnvOverride usable("SDL_DISPLAY_USABLE_BOUNDS", c.usable);
        EnvOverride scale("ZK_SCALE", c.chosen);
        testing::internal::CaptureStderr();
        std::unique_ptr<WindowFrontEnd> fe = make_window_frontend("ZK");
        // Ends the capture before the ASSERT can leave the test, as googletest allows only one
        // capture of stderr at a time.
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(fe) << "SDL cannot open a window here";
        fe->present(machine());
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(fe->read_window(rgb, w, h));
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height));
    }
}

// No window is made where nobody would see it: a video driver that is not there, or no
// display at all, where SDL would fall back to its offscreen driver.
TEST(SdlWindow, NoWindowWithoutAVideoDriverOrADisplay) {
    struct Case {
        const char* driver;
        const char* told;
    };
    // The two messages tell the refusals apart: in the first case SDL lacks the named driver, in
    // the second no driver is named and neither X11 nor Wayland is announced.
    for (const Case& c : {Case{"no-such-driver", "no window"}, Case{nullptr, "no display"}}) {
        EnvOverride video("SDL_VIDEODRIVER", c.driver);
        EnvOverride x11("DISPLAY", nullptr);
        EnvOverride wayland("WAYLAND_DISPLAY", nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(make_window_frontend("ZK"), nullptr);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
    }
}

// The libraries of an OpenGL renderer that the process has mapped.
std::vector<std::string> gl_libraries() {
    // Linux lists each mapped file here with its path, so a library shows up however it was
    // loaded. A line that matches two names is listed twice, which does no harm where only an
    // empty list passes.
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);)
        for (const char* name : {"libGLX", "libEGL", "swrast_dri", "libLLVM", "libgallium"})
            if (line.find(name) != std::string::npos) found.push_back(line);
    return found;
}

TEST_F(SdlWindowTest, NoOpenGlWithoutAGraphicsDevice) {
    // Where a graphics device exists, these libraries may be mapped for good reason, so the check
    // would prove nothing.
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a graphics device";
    machine_wait(0);
    EXPECT_EQ(gl_libraries(), std::vector<std::string>{});
}

// The sound device is held only while a tone sounds, and a missing one says nothing.
TEST(Buzzer, HoldsTheDeviceOnlyWhileItSounds) {
    EnvOverride driver("SDL_AUDIODRIVER", "dummy");
    Buzzer buzzer;
    EXPECT_FALSE(buzzer.open());
    EXPECT_EQ(buzzer.deadline(), std::nullopt);
    buzzer.ring(20);
    ASSERT_TRUE(buzzer.open()) << SDL_GetError();
    ASSERT_TRUE(buzzer.deadline());
    const Buzzer::Time due = *buzzer.deadline();
    // The caller passes in the time, so the moment just before the deadline can be tested without
    // sleeping.
    buzzer.settle(due - std::chrono::milliseconds(1));
    EXPECT_TRUE(buzzer.open());
    // Closed once the tone has played out and the deadline has passed; a loaded machine's
    // audio thread may take a while to play it.
    for (int waited = 0; waited < 5000 && buzzer.open(); waited += 10) {
        buzzer.settle(Buzzer::Time::clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(buzzer.open());
    // SDL's audio subsystem must be shut down too, not just the device. The check covers the whole
    // process, so any other user of it would fail this test.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(Buzzer, AMissingSoundDeviceIsSilent) {
    EnvOverride driver("SDL_AUDIODRIVER", "alsa");
    EnvOverride device("AUDIODEV", "zk-no-such-device");
    testing::internal::CaptureStderr();
    {
        // The inner scope destroys the buzzer while stderr is still captured, so messages on
        // closing count as well.
        Buzzer buzzer;
        buzzer.ring(10);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
}

TEST(Buzzer, SquareWaveHasThePitchAndLength) {
    struct Case {
        int hz, ms;
    };
    for (const Case& c :
         {Case{kBuzzerPitchDefault, 80}, Case{kBuzzerPitch2k, 80}, Case{kBuzzerPitch2k, 10}}) {
        std::vector<int16_t> wave;
        square_wave(48000, c.hz, c.ms, 1000, wave);
        // At 48000 samples a second one millisecond is 48 samples: 80 ms make 3840 and 10 ms make
        // 480.
        ASSERT_EQ(wave.size(), static_cast<std::size_t>(48 * c.ms));
        int rises = 0;
        // Each period has one step from negative to positive. A wave that begins high has no
        // earlier sample to rise from, hence the tolerance of 1 below. A zero sample between the
        // halves would hide the step.
        for (std::size_t i = 1; i < wave.size(); ++i) rises += wave[i - 1] < 0 && wave[i] > 0;
        EXPECT_NEAR(rises, c.hz * c.ms / 1000, 1) << c.hz << " Hz";
        EXPECT_EQ(*std::max_element(wave.begin(), wave.end()), 1000);
    }
}

}  // namespace
}  // namespace pc98
#endif
