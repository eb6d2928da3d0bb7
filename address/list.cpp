// The list keeps its place as record numbers counted from 1: the
// current record l, the top and bottom records o and n, and the highlighted row r.
#include "list.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "book.h"
#include "buzzer.h"
#include "config.h"
#include "edit.h"
#include "frames.h"
#include "gr.h"
#include "keys.h"
#include "services.h"
#include "sjis.h"
#include "sort.h"
#include "time_shown.h"
#include "title_art.h"
#include "txt.h"

namespace {

constexpr int kRows = 17;
constexpr int kFirstLine = 7;
constexpr int kLastLine = kFirstLine + kRows - 1;

struct ListState {
    int count = 0;       // N
    int current = 1;     // l
    int top = 1;         // o
    int bottom = kRows;  // n
    int row = 1;         // r
};

ListState g_list;

// Where each field of a row stands and how many bytes of it are shown.
struct RowField {
    int field, column, width;
};
constexpr std::array<RowField, 4> kRowFields{
    {{kRead, 6, 16}, {kName, 22, 16}, {kTel1, 38, 14}, {kAddr, 52, 24}}};
constexpr int kRowWidth = 70;

void select_record(int number) {
    book().current = (number - 1) * kRecordSize;
    load_current_record();
}

// A record's row, columns 6 to 75, each field cut on a character boundary and the rest of
// its columns blank.
void row_text(int number, char (&out)[kRowWidth + 1]) {
    select_record(number);
    std::memset(out, ' ', kRowWidth);
    out[kRowWidth] = '\0';
    for (const RowField& f : kRowFields) {
        char cut[52];
        std::memcpy(cut, book().record.fields[f.field], sizeof cut);
        cut[sizeof cut - 1] = '\0';
        sjis_cut(cut, f.width);
        std::memcpy(out + f.column - 6, cut, std::strlen(cut));
    }
}

// Rows of the records from first on, lines first_line to last_line, stopping after the
// last record. Characters only, or drawn in white.
void put_rows(int first_line, int last_line, int first, bool characters_only) {
    for (int line = first_line, number = first; line <= last_line; ++line, ++number) {
        if (number > g_list.count) break;
        char text[kRowWidth + 1];
        row_text(number, text);
        if (characters_only) {
            txt_put(6, line, text);
        } else {
            txt_print(6, line, kWhite, text, kNoEffect);
        }
    }
    select_record(g_list.current);
}

void draw_page(int first) {
    txt_clear(6, kFirstLine, 76, kLastLine);
    put_rows(kFirstLine, kLastLine, first, false);
}

void highlight(int row, bool on) {
    const int line = row + kFirstLine - 1;
    txt_attr(6, line, 75, line, kWhite, on ? kReverse : kNoEffect);
}

void move_highlight(int to) {
    highlight(g_list.row, false);
    g_list.row = to;
    highlight(to, true);
}

void show_position() {
    txt_print(27, 4, kYellow, "[ DATE:    /     ]", kNoEffect);
    char number[8];
    std::snprintf(number, sizeof number, "%3d", g_list.current % 1000);
    txt_print(35, 4, kYellow, number, kNoEffect);
    std::snprintf(number, sizeof number, "%3d", g_list.count % 1000);
    txt_print(39, 4, kYellow, number, kNoEffect);
}

void show_help_line() {
    txt_print(32, 2, kCyan, "[D] Dele  [A] Add Sort  [N] Note Sort", kNoEffect);
}

uint8_t wait_scan() {
    return static_cast<uint8_t>(key_wait_accepted(show_list_clock) >> 8);
}

void first_page() {
    draw_page(1);
    g_list.current = 1;
    g_list.top = 1;
    g_list.bottom = kRows;
    g_list.row = 1;
    select_record(1);
}

void draw_screen() {
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    frame_panel(13, 13, 39, 35);
    frame_panel(42, 13, 596, 35);
    frame_panel(599, 13, 625, 35);
    frame_panel(15, 44, 143, 68);
    frame_panel(159, 44, 415, 68);
    button_off(431, 44, 519, 68);
    button_off(535, 44, 623, 68);
    frame_raised(15, 76, 623, 388);
    frame_sunken(19, 80, 619, 384);
    frame_panel(31, 92, 607, 372);
    const TitleWord word = title_word("Address");
    draw_title_art(10, word.first_cell, word.cells - 1);
    show_help_line();
    txt_print(59, 4, kCyan, "Sort", kNoEffect);
    txt_print(72, 4, kCyan, "Esc", kNoEffect);
}

enum class After { Stay, Leave };

After next_record() {
    ListState& s = g_list;
    if (s.count == 0 || s.current >= s.count) return After::Stay;
    ++s.current;
    if (s.row < kRows && s.row < s.count) move_highlight(s.row + 1);
    if (s.current - s.top >= kRows && s.row == kRows) {
        ++s.top;
        put_rows(kFirstLine, kLastLine - 1, s.top, true);
        put_rows(kLastLine, kLastLine, s.current, false);
        s.bottom = s.current;
        highlight(kRows, true);
    }
    select_record(s.current);
    return After::Stay;
}

After previous_record() {
    ListState& s = g_list;
    if (s.count == 0 || s.current <= 1) return After::Stay;
    --s.current;
    if (s.row > 1) move_highlight(s.row - 1);
    if (s.bottom - s.current == kRows && s.row == 1) {
        s.top = s.current;
        --s.bottom;
        put_rows(kFirstLine + 1, kLastLine, s.top + 1, true);
        put_rows(kFirstLine, kFirstLine, s.current, false);
        highlight(1, true);
    }
    select_record(s.current);
    return After::Stay;
}

void show_page_at_top() {
    draw_page(g_list.top);
    g_list.current = g_list.top;
    g_list.row = 1;
    select_record(g_list.current);
    highlight(1, true);
}

After next_page() {
    ListState& s = g_list;
    if (s.count < kRows + 1 || s.top == s.count - (kRows - 1)) {
        beep_long();
        return After::Stay;
    }
    if (s.bottom + kRows >= s.count) {
        s.bottom = s.count;
        s.top = s.count - (kRows - 1);
    } else {
        s.top += kRows;
        s.bottom += kRows;
    }
    show_page_at_top();
    return After::Stay;
}

After previous_page() {
    ListState& s = g_list;
    if (s.count < kRows + 1 || s.bottom == kRows) {
        beep_long();
        return After::Stay;
    }
    if (s.top - kRows <= 0) {
        s.top = 1;
        s.bottom = kRows;
    } else {
        s.top -= kRows;
        s.bottom -= kRows;
    }
    show_page_at_top();
    return After::Stay;
}

void sort_by(int key_offset) {
    if (g_list.count < 2) return;
    sort_records(key_offset);
    first_page();
    show_position();
    if (config().beeps_on) beep_long();
    highlight(1, true);
}

// The two buttons of the bar: Sort and Esc.
struct BarButton {
    int x1, x2, text1, text2;
};
constexpr std::array<BarButton, 2> kBar{{{431, 519, 56, 64}, {535, 623, 69, 77}}};

void draw_bar(int selected) {
    for (int k = 0; k < 2; ++k) {
        const BarButton& b = kBar[static_cast<std::size_t>(k)];
        const bool on = k == selected;
        if (frame_style().flat_frames) {
            txt_attr(b.text1, 4, b.text2, 4, on ? kWhite : kCyan, on ? kReverse : kNoEffect);
        } else if (on) {
            button_on(b.x1, 44, b.x2, 68);
        } else {
            button_off(b.x1, 44, b.x2, 68);
        }
    }
}

After button_bar() {
    highlight(g_list.row, false);
    int selected = 0;
    for (;;) {
        draw_bar(selected);
        const uint8_t scan = wait_scan();
        if (scan == kScanLeft || scan == kScanRight) {
            selected ^= 1;
            continue;
        }
        const bool cancel =
            scan == kScanEsc || scan == kScanBs || scan == kScanQ || scan == kScanHome;
        if (!cancel && scan != kScanReturn) continue;
        draw_bar(-1);
        if (cancel || selected == 1) return After::Leave;
        sort_by(kSortRead);
        highlight(g_list.row, true);
        return After::Stay;
    }
}

After delete_from_list() {
    ListState& s = g_list;
    select_record(s.current);
    if (delete_dialog(show_list_clock) != 0) {
        show_position();
        show_help_line();
        return After::Stay;
    }
    delete_current_record();
    const int old_count = s.count;
    if (s.top != 1 && s.current != 1) --s.top;
    // The bottom record follows the top one, so that the row tests of the arrow keys still
    // find the highlighted record after the page moved.
    const bool bottom_is_count = s.bottom == old_count || s.current == old_count;
    if (!bottom_is_count) s.bottom = s.top + kRows - 1;
    if (s.current == old_count) --s.current;
    s.count = record_count();
    draw_page(s.top);
    select_record(s.current);
    if (bottom_is_count) s.bottom = s.count;
    s.row = s.current - s.top + 1;
    highlight(s.row, true);
    show_position();
    show_help_line();
    return After::Stay;
}

struct ListKey {
    uint8_t scan;
    After (*action)();
};

const std::array<ListKey, 16> kKeys{{
    {kScanDown, next_record},
    {kScanSpace, next_record},
    {kScanUp, previous_record},
    {kScanRollUp, next_page},
    {kScanRight, next_page},
    {kScanRollDown, previous_page},
    {kScanLeft, previous_page},
    {kScanS,
     [] {
         sort_by(kSortRead);
         return After::Stay;
     }},
    {kScanA,
     [] {
         sort_by(kSortAddr);
         return After::Stay;
     }},
    {kScanN,
     [] {
         sort_by(kSortNote);
         return After::Stay;
     }},
    {kScanTab, button_bar},
    {kScanD, delete_from_list},
    {kScanEsc, [] { return After::Leave; }},
    {kScanBs, [] { return After::Leave; }},
    {kScanQ, [] { return After::Leave; }},
    {kScanReturn, [] { return After::Leave; }},
}};

void leave() {
    key_flush();
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    cursor_show(0);
    select_record(g_list.current);
}

}  // namespace

void show_list() {
    g_list = ListState{};
    g_list.count = record_count();
    draw_screen();
    first_page();
    if (config().beeps_on) beep_long();
    highlight(1, true);
    show_position();
    key_flush();
    for (;;) {
        const uint8_t scan = wait_scan();
        for (const ListKey& k : kKeys) {
            if (k.scan != scan) continue;
            if (k.action() == After::Leave) {
                leave();
                return;
            }
            break;
        }
        show_position();
    }
}

void show_list_clock() {
    show_time(4, 4, 9, 16);
}
