#include "popup.h"

#include "buzzer.h"
#include "config.h"
#include "console_program.h"
#include "frames.h"
#include "gr.h"
#include "keys.h"
#include "services.h"
#include "sjis.h"
#include "txt.h"

void save_graphics_or_end(int x1, int y1, int x2, int y2) {
    if (!gr_save(x1, y1, x2, y2)) console_fatal(sj("ｸﾞﾗﾌｲｯｸﾊﾞｯﾌｱｰが確保出来ません"));
}

void save_text_or_end(int column1, int line1, int column2, int line2) {
    if (!txt_save(column1, line1, column2, line2)) console_fatal(sj("ﾃｷｽﾄﾊﾞｯﾌｱｰが確保出来ません"));
}

namespace {

void close_box(int column1, int line1, int column2, int line2) {
    txt_clear(column1, line1, column2, line2);
    gr_restore();
    txt_restore();
    cursor_show(0);
}

}  // namespace

void popup_open() {
    // The saved strip ends 16 x floor(x2 / 16) + 7 pixels in, short of x2: the edge passed
    // lies beyond the shadow.
    const int right = console_program() == ConsoleProgram::Address ? 473 : 498;
    save_graphics_or_end(175, 160, right, 234);
    save_text_or_end(22, 11, 59, 15);
    gr_box(175, 160, 463, 224, 0);
    frame_raised(175, 160, 463, 224);
    frame_sunken(177, 162, 461, 222);
    frame_sunken(178, 175, 460, 176);
    drop_shadow(463, 165, 468, 229);
    drop_shadow(180, 224, 468, 229);
    txt_clear(22, 11, 59, 15);
}

void popup_close() {
    close_box(22, 11, 59, 15);
}

void popup_wide_open(int two_buttons) {
    save_graphics_or_end(59, 156, 609, 252);
    save_text_or_end(7, 10, 74, 16);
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
    txt_clear(7, 10, 74, 16);
}

void popup_wide_close() {
    close_box(7, 10, 74, 16);
}

void message_box(const char* text1, const char* text2) {
    txt_print(14, 12, kYellow, text1, kNoEffect);
    txt_print(14, 14, kRed, text2, kNoEffect);
    if (config().beeps_on) beep_long();
    key_wait();
    popup_wide_close();
}
