#include "help.h"

#include <cstring>
#include <string>

#include "config.h"
#include "console.h"

namespace {

constexpr int kFirstColumn = 6, kFirstLine = 8, kLastColumn = 76, kLastLine = 21;
constexpr int kTextColumn = 16, kTextLine = 11;

void draw_window() {
    gr_box(47, 112, 591, 320, 0);
    frame_raised(47, 112, 591, 320);
    frame_sunken(49, 114, 589, 318);
    frame_sunken(50, 128, 588, 129);
    drop_shadow(591, 120, 599, 328);
    drop_shadow(55, 320, 599, 328);
}

// The lines of a text from line on; the line after its last.
int print_lines(int line, const char* utf8) {
    // A line feed is never part of a Shift-JIS character, so the converted text splits at it.
    const std::string converted = sjis_text(utf8);
    for (const char* text = converted.c_str();; ++line) {
        const char* end = std::strchr(text, '\n');
        const std::string one(text, end ? end - text : std::strlen(text));
        txt_print(kTextColumn, line, kWhite, one.c_str(), kNoEffect);
        if (!end) return line + 1;
        text = end + 1;
    }
}

}  // namespace

void show_help_window(std::span<const char* const> texts, const char* hint) {
    const SavedUnder saved({47, 112, 599, 328}, {kFirstColumn, kFirstLine, kLastColumn, kLastLine});
    draw_window();
    txt_clear(kFirstColumn, kFirstLine, kLastColumn, kLastLine);
    txt_print(24, kFirstLine, kYellow, "VEvivozad    << Help  List >> ", kNoEffect);
    int line = kTextLine;
    for (const char* text : texts) line = print_lines(line, text);
    if (hint) txt_print(kTextColumn, line + 1, kWhite, sjis_text(hint).c_str(), kNoEffect);
    key_flush();
    key_click();
    key_wait();
    txt_clear(kFirstColumn, kFirstLine, kLastColumn, kLastLine);
    cursor_show(0);
}
