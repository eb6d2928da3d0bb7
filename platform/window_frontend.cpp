// What a still picture has no time for: blink, the blinking cursor and the input. The pixels
// come from compose_screen, the one rasteriser; the display is told only what changed.
#include "window_frontend.h"

#include <algorithm>
#include <cstring>

#include "copy_key.h"
#include "encoding.h"
#include "log.h"
#include "raster.h"
#include "window_channel.h"

namespace pc98 {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kPitch = kWidth * 3;

// The overwrite cursor covers the bottom three pixel rows of its cell, the insert cursor
// the whole cell (the forms the programs set in the PC-98's text display controller).
constexpr int kUnderlineCursorRows = 3;

// PC-98 text blink: about half a second on, half a second off. The cursor the CRT BIOS shows
// blinks at the same pace, starting on wherever it is put, so that it is seen while typing.
constexpr milliseconds kBlinkHalfPeriod{500};

constexpr int kLongBeepMs = 80;
constexpr int kShortBeepMs = 10;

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

// The phase (0, 1, 2, ...) of a blink that began at since, and when the next one begins.
long blink_phase(SteadyTime since, SteadyTime now, SteadyTime& next) {
    const long phase = static_cast<long>((now - since) / kBlinkHalfPeriod);
    next = since + (phase + 1) * kBlinkHalfPeriod;
    return phase;
}

PixelRect cell_rect(int first, int count) {
    return {first % kColumns * kCellWidth, first / kColumns * kCellHeight, count * kCellWidth,
            kCellHeight};
}

}  // namespace

PixelRect changed_rect(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    if (before.size() != after.size()) return kWholeScreen;
    int top = -1, bottom = -1, left = kWidth, right = -1;
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* a = before.data() + static_cast<std::size_t>(y) * kPitch;
        const uint8_t* b = after.data() + static_cast<std::size_t>(y) * kPitch;
        if (std::memcmp(a, b, kPitch) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int first = 0;
        while (std::memcmp(a + first * 3, b + first * 3, 3) == 0) ++first;
        int last = kWidth - 1;
        while (std::memcmp(a + last * 3, b + last * 3, 3) == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<WindowDisplay> display, std::string title)
    : display_(std::move(display)),
      title_(std::move(title)),
      started_(Clock::now()),
      scratch_(std::make_unique<Machine>()) {}

WindowFrontEnd::~WindowFrontEnd() {
    shutdown();
}

void WindowFrontEnd::present(const Machine& m) {
    if (!display_ || suspended_) return;
    const SteadyTime now = Clock::now();
    SteadyTime next{};
    const bool blinks = any_blinking(m);
    const long phase = blink_phase(started_, now, next);
    blink_due_.reset();
    if (blinks) blink_due_ = next;

    int first = 0, count = 0;
    bool cursor = cursor_cells(m, first, count);
    cursor_due_.reset();
    if (cursor) {
        const int at = cell_index(m.cursor.column, m.cursor.line);
        if (at != cursor_at_) cursor_since_ = now;
        cursor_at_ = at;
        cursor_due_.emplace();
        cursor = blink_phase(cursor_since_, now, *cursor_due_) % 2 == 0;
    } else {
        cursor_at_ = -1;
    }

    compose_frame(m, blinks && phase % 2 == 1, cursor);
    if (cursor) overlay_cursor(m.cursor.form, first, count);
    const PixelRect changed = changed_rect(shown_, frame_);
    if (shown_.empty()) display_->set_title(title_);
    if (!changed.empty()) {
        display_->show(frame_.data(), changed);
        shown_ = frame_;
    }
    place_input_method(m);
    Machine& target = machine();
    WindowInput in;
    display_->take_input(in);
    take(target, in);
    // Keys that came in now would otherwise wait for the next wake-up.
    if (!target.keys.empty()) wake_due_ = now;
}

std::vector<int> WindowFrontEnd::poll_fds() const {
    if (!display_ || suspended_ || display_->input_fd() < 0) return {};
    return {display_->input_fd()};
}

void WindowFrontEnd::on_readable(Machine& m, int) {
    if (!display_) return;
    WindowInput in;
    display_->take_input(in);
    take(m, in);
}

std::optional<SteadyTime> WindowFrontEnd::next_deadline() const {
    std::optional<SteadyTime> due;
    const std::optional<SteadyTime> display = display_ ? display_->next_deadline() : std::nullopt;
    for (const std::optional<SteadyTime>& d : {wake_due_, blink_due_, cursor_due_, display})
        if (d && (!due || *d < *due)) due = d;
    return due;
}

void WindowFrontEnd::on_deadline(Machine& m) {
    if (!display_) return;
    const SteadyTime now = Clock::now();
    WindowInput in;
    display_->on_deadline(now, in);
    take(m, in);
    if (wake_due_ && *wake_due_ <= now) wake_due_.reset();
    // The next frame draws the other phase and sets the next change.
    if (blink_due_ && *blink_due_ <= now) blink_due_.reset();
    if (cursor_due_ && *cursor_due_ <= now) cursor_due_.reset();
}

void WindowFrontEnd::beep_long() {
    if (display_) display_->ring(kLongBeepMs);
}

void WindowFrontEnd::beep_short() {
    if (display_) display_->ring(kShortBeepMs);
}

void WindowFrontEnd::beep_tone_2k() {
    if (display_) display_->set_pitch(kBuzzerPitch2k);
}

void WindowFrontEnd::text_input(bool on) {
    if (!display_) return;
    text_input_ = on;
    display_->text_input(on);
    input_method_at_ = -1;
}

// The window stays as it is, with the last picture, while the child runs; what is typed into
// it meanwhile was not meant for this program.
void WindowFrontEnd::suspend() {
    if (!display_ || suspended_) return;
    suspended_ = true;
}

void WindowFrontEnd::resume() {
    if (!display_ || !suspended_) return;
    suspended_ = false;
    WindowInput dropped;
    display_->take_input(dropped);
    // A child drawing in the same window may have left anything there.
    shown_.clear();
    input_method_at_ = -1;
    if (text_input_) display_->text_input(true);
}

void WindowFrontEnd::shutdown() {
    display_.reset();
}

bool WindowFrontEnd::read_window(std::vector<uint8_t>& rgb, int& width, int& height) {
    return display_ && display_->read_window(rgb, width, height);
}

std::optional<SteadyTime> WindowFrontEnd::blink_deadline() const {
    if (blink_due_ && cursor_due_) return std::min(*blink_due_, *cursor_due_);
    return blink_due_ ? blink_due_ : cursor_due_;
}

// The composed screen, with the blinking cells hidden in the off phase.
void WindowFrontEnd::compose_frame(const Machine& m, bool text_off, bool cursor_on) {
    if (!text_off && !cursor_on) {
        compose_screen(m, frame_);
        return;
    }
    *scratch_ = m;
    if (text_off) {
        for (uint8_t& attr : scratch_->text.attrs)
            if (is_shown_blinking(attr)) attr &= static_cast<uint8_t>(~kAttrVisible);
    }
    compose_screen(*scratch_, frame_);
}

// The cursor shows its cells reversed over the rows of its form, as the PC-98's text
// display controller inverts the character pattern there.
void WindowFrontEnd::overlay_cursor(CursorForm form, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        uint8_t& attr = scratch_->text.attrs[i];
        attr = static_cast<uint8_t>((attr | kAttrVisible) ^ kAttrReverse);
    }
    compose_screen(*scratch_, cursor_frame_);
    const PixelRect cells = cell_rect(first, count);
    const int top = form == CursorForm::Block ? 0 : kCellHeight - kUnderlineCursorRows;
    for (int r = top; r < kCellHeight; ++r) {
        const std::size_t at = static_cast<std::size_t>((cells.y + r) * kPitch + cells.x * 3);
        std::memcpy(frame_.data() + at, cursor_frame_.data() + at,
                    static_cast<std::size_t>(cells.width) * 3);
    }
}

// The input method shows what is being converted beside the text cursor.
void WindowFrontEnd::place_input_method(const Machine& m) {
    int first = 0, count = 0;
    if (!text_input_ || !cursor_cells(m, first, count) || first == input_method_at_) return;
    input_method_at_ = first;
    display_->input_method_at(cell_rect(first, count));
}

void WindowFrontEnd::take(Machine& m, WindowInput& in) {
    for (const KeyEvent& k : in.keys) host::log_key("window", k.scan, k.ch, k.pasted);
    m.keys.insert(m.keys.end(), in.keys.begin(), in.keys.end());
    if (in.shift_released) m.shift &= static_cast<uint8_t>(~(kShiftShift | kShiftCtrl));
    if (in.shift) m.shift = *in.shift;
    if (in.copy) copy_key(m, *this);
}

std::unique_ptr<WindowFrontEnd> make_window_frontend(const std::string& title) {
    std::unique_ptr<WindowDisplay> display = loader_window_display();
    if (!display) display = open_window_display(title);
    if (!display) return nullptr;
    return std::make_unique<WindowFrontEnd>(std::move(display), title);
}

}  // namespace pc98
