#include "popup.h"

#include "buzzer.h"
#include "config.h"
#include "console_program.h"
#include "frames.h"
#include "gr.h"
#include "keys.h"
#include "txt.h"

namespace {

constexpr CellArea kStandardCells{22, 11, 59, 15};
constexpr CellArea kWideCells{7, 10, 74, 16};

PixelArea standard_pixels() {
    // The saved strip ends 16 x floor(x2 / 16) + 7 pixels in, short of x2: the edge passed
    // lies beyond the shadow.
    return {175, 160, console_program() == ConsoleProgram::Address ? 473 : 498, 234};
}

void clear_box(const CellArea& a) {
    txt_clear(a.column1, a.line1, a.column2, a.line2);
}

}  // namespace

StandardBox::StandardBox() : saved_(standard_pixels(), kStandardCells) {
    gr_box(175, 160, 463, 224, 0);
    frame_raised(175, 160, 463, 224);
    frame_sunken(177, 162, 461, 222);
    frame_sunken(178, 175, 460, 176);
    drop_shadow(463, 165, 468, 229);
    drop_shadow(180, 224, 468, 229);
    clear_box(kStandardCells);
}

StandardBox::~StandardBox() {
    clear_box(kStandardCells);
    cursor_show(0);
}

WideBox::WideBox(int two_buttons) : saved_({59, 156, 609, 252}, kWideCells) {
    gr_box(59, 156, 579, 244, 0);
    frame_raised(59, 156, 579, 244);
    frame_sunken(63, 160, 575, 240);
    frame_raised(71, 204, 567, 228);
    frame_raised(71, 172, 231, 196);
    if (two_buttons == 0) {
        frame_raised(471, 172, 567, 196);
        frame_raised(367, 172, 463, 196);
        frame_raised(239, 172, 351, 196);
    } else {
        frame_raised(239, 172, 567, 196);
    }
    drop_shadow(71, 244, 587, 252);
    drop_shadow(579, 168, 587, 252);
    clear_box(kWideCells);
}

WideBox::~WideBox() {
    clear_box(kWideCells);
    cursor_show(0);
}

void show_message(const char* text1, const char* text2) {
    txt_print(14, 12, kYellow, text1, kNoEffect);
    txt_print(14, 14, kRed, text2, kNoEffect);
    if (config().beeps_on) beep_long();
    key_wait();
}

void message_box(const char* text1, const char* text2) {
    const WideBox box(0);
    show_message(text1, text2);
}
