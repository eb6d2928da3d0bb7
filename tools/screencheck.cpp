// zkscreencheck: draws the schedule manager's main screen frame, text in every colour with
// kanji, half-width katakana and the PC-98 ruled lines, and opens both dialog boxes, so a
// reviewer can judge a front end by eye.
//
//   zkscreencheck                 interactive: 1 standard box, 2 wide box, 3 two-button box,
//                                 SPACE toggles one cell, ESC ends
//   zkscreencheck --shots DIR     no display: writes main.png, popup.png, wide.png and
//                                 wide2.png into DIR
//   zkscreencheck --terminal-shots DIR
//                                 every screen of both programs with a month of data as
//                                 a terminal shows it, narrow and wide, in 8, 256 and true
//                                 colours and without colour, beside the window's picture
#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "current_frontend.h"
#include "frontend_start.h"
#include "machine.h"
#include "raster.h"
#include "terminal_shots.h"

namespace {

// PC-98 one-cell ruled lines (Shift-JIS 86xxh): ━ ┃ ┏ ┓ ┗ ┛ ┣ ┫ ┳ ┻ ╋
constexpr char kRuledLines[] =
    "\x86\x44\x86\x46\x86\x52\x86\x56\x86\x5A\x86\x5E\x86\x66\x86\x6E\x86\x76\x86\x7E\x86\x8F";

void draw_screen() {
    gr_prepare();
    gr_on();
    gr_page_show(0);
    gr_page_draw(0);
    gr_clear(0);
    palette_load();
    txt_clear(1, 1, 80, 25);
    draw_main_frame();

    txt_print(7, 2, kCyan, sj("ＺＫ　ｍａｎａｇｅｒ　画面の確認"), kNoEffect);
    txt_print(66, 2, kCyan, "TIME", kNoEffect);
    txt_print(4, 4, kWhite, sj("1996年 4月 29日 (月)"), kNoEffect);
    static constexpr Utf8Literal names[8] = {"黒", "青", "赤", "紫", "緑", "水", "黄", "白"};
    for (int colour = 0; colour < 8; ++colour) {
        std::string line = std::to_string(colour) + " ";
        line += sj(names[colour]);
        line += sj(" 漢字 ｶﾀｶﾅ ");
        line += kRuledLines;
        // Lines 17-23 lie inside the two lower panels, clear of their edges.
        txt_print(colour < 4 ? 6 : 44, 17 + colour % 4, colour, line.c_str(), kNoEffect);
    }
    txt_print(6, 21, kYellow, sj("反転 Reverse"), kReverse);
    txt_print(6, 22, kGreen, sj("下線 Underline"), kUnderline);
    txt_print(6, 23, kRed, sj("点滅 Blink"), kBlink);
    txt_print(44, 21, kWhite, sj("縦線 Vertical line"), kVerticalLine);
    txt_print(44, 22, kWhite, sj("[1] 標準 [2] ワイド [3] 二つ"), kNoEffect);
    txt_print(44, 23, kWhite, "[SPACE] mark  [ESC] end", kNoEffect);
    for (int i = 0; i < 3; ++i) {
        static const char* const labels[3] = {"Today", "Weekly", "Monthly"};
        txt_print(38, 7 + 2 * i, kWhite, labels[i], kNoEffect);
        txt_print(60, 7 + 2 * i, kWhite, labels[2 - i], kNoEffect);
    }
}

void fill_standard_box() {
    txt_print(24, 11, kYellow, sj("確認"), kNoEffect);
    txt_print(24, 13, kWhite, sj("データーを書き込みます   Yes/No"), kNoEffect);
}

void fill_wide_box() {
    txt_print(11, 12, kWhite, "Edit", kNoEffect);
    txt_print(11, 14, kWhite, sj("入力欄 ｶﾅ 漢字"), kNoEffect);
}

bool write_shot(const std::string& dir, const char* name) {
    std::string path = dir + "/" + name;
    std::remove(path.c_str());  // screenshots never replace a file; these are ours to renew
    if (!pc98::write_screenshot(pc98::machine(), path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int write_shots(const std::string& dir) {
    draw_screen();
    bool ok = write_shot(dir, "main.png");
    {
        const StandardBox box;
        fill_standard_box();
        ok = write_shot(dir, "popup.png") && ok;
    }
    for (int two_buttons : {0, 1}) {
        const WideBox box(two_buttons);
        fill_wide_box();
        ok = write_shot(dir, two_buttons ? "wide2.png" : "wide.png") && ok;
    }
    return ok ? 0 : 1;
}

// Waits for one key, keeping the clock going.
uint16_t wait_key() {
    for (;;) {
        uint16_t key = key_poll();
        if (key) return key;
        clock_show(71, 2);
    }
}

int run_interactive() {
    draw_screen();
    bool marker = false;
    for (;;) {
        uint16_t key = wait_key();
        switch (key >> 8) {
            case 0x01: {  // 1
                const StandardBox box;
                fill_standard_box();
                wait_key();
                break;
            }
            case 0x02: {  // 2
                const WideBox box(0);
                fill_wide_box();
                show_message(sj("Message"), sj("何かキーを押してください"));
                break;
            }
            case 0x03: {  // 3
                const WideBox box(1);
                fill_wide_box();
                wait_key();
                break;
            }
            case kScanSpace:  // one cell changes: the cheapest redraw there is
                marker = !marker;
                txt_put(4, 6, marker ? "*" : " ");
                break;
            case kScanEsc:
                return 0;
            default:
                break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--shots") == 0) return write_shots(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--terminal-shots") == 0)
        return write_terminal_shots(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: zkscreencheck [--shots DIR | --terminal-shots DIR]\n");
        return 2;
    }
    if (!pc98::frontend_start()) return 1;
    int status = run_interactive();
    pc98::frontend_stop();
    return status;
}
