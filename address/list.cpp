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
#include "list_cursor.h"
#include "program_state.h"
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

// Record indices from 0; a row is shown for each record from the top one on.
ListCursor g_list;
const bool kStateReset = register_state_reset([] { g_list = ListCursor{}; });

// Where each field of a row stands and how many bytes of it are shown.
struct RowField {
    int field, column, width;
};
constexpr std::array<RowField, 4> kRowFields{
    {{kRead, 6, 16}, {kName, 22, 16}, {kTel1, 38, 14}, {kAddr, 52, 24}}};
constexpr int kRowWidth = 70;

void select_record(int index) {
    book().current = index * kRecordSize;
    load_current_record();
}

// A record's row, columns 6 to 75, each field cut on a character boundary and the rest of
// its columns blank.
void row_text(int index, char (&out)[kRowWidth + 1]) {
    select_record(index);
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
    for (int line = first_line, index = first; line <= last_line; ++line, ++index) {
        if (index >= g_list.count) break;
        char text[kRowWidth + 1];
        row_text(index, text);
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
    const int line = row + kFirstLine;
    txt_attr(6, line, 75, line, kWhite, on ? kReverse : kNoEffect);
}

// "[ DATE:  l/  N  ]": both numbers three columns wide, or as wide as N needs, which moves
// what follows them on; the two columns a deletion from 1000 to 999 records leaves are cleared.
void show_position() {
    char text[40];
    const int width = number_width(g_list.count);
    const int length = std::snprintf(text, sizeof text, "[ DATE: %*d/%*d  ]", width,
                                     g_list.current + 1, width, g_list.count);
    constexpr int kColumn = 27;
    txt_clear(kColumn + length, 4, kColumn + length + 1, 4);
    txt_print(kColumn, 4, kYellow, text, kNoEffect);
}

void show_help_line() {
    txt_print(32, 2, kCyan, "[D] Dele  [A] Add Sort  [N] Note Sort", kNoEffect);
}

uint8_t wait_scan() {
    return static_cast<uint8_t>(key_wait_accepted(show_list_clock) >> 8);
}

void first_page() {
    draw_page(0);
    g_list.current = 0;
    g_list.top = 0;
    select_record(0);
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

// A step of the bar: the rows scroll by one under it at the first and last row.
After move_by_one(int direction) {
    ListCursor& c = g_list;
    const int old_row = c.row();
    switch (step(c, direction, false)) {
        case Moved::kBar:
            highlight(old_row, false);
            highlight(c.row(), true);
            break;
        case Moved::kScrolledDown:
            put_rows(kFirstLine, kLastLine - 1, c.top, true);
            put_rows(kLastLine, kLastLine, c.current, false);
            highlight(kRows - 1, true);
            break;
        case Moved::kScrolledUp:
            put_rows(kFirstLine + 1, kLastLine, c.top + 1, true);
            put_rows(kFirstLine, kFirstLine, c.current, false);
            highlight(0, true);
            break;
        case Moved::kNothing:
        case Moved::kPage:
            break;
    }
    select_record(c.current);
    return After::Stay;
}

After turn_list_page(int direction) {
    if (turn_page(g_list, direction) == Moved::kNothing) {
        beep_long();
        return After::Stay;
    }
    draw_page(g_list.top);
    select_record(g_list.current);
    highlight(0, true);
    return After::Stay;
}

void sort_by(int key_offset) {
    if (g_list.count < 2) return;
    sort_records(key_offset);
    first_page();
    show_position();
    if (config().beeps_on) beep_long();
    highlight(0, true);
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
    highlight(g_list.row(), false);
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
        highlight(g_list.row(), true);
        return After::Stay;
    }
}

After delete_from_list() {
    ListCursor& c = g_list;
    select_record(c.current);
    if (delete_dialog(show_list_clock) != 0) {
        show_position();
        show_help_line();
        return After::Stay;
    }
    delete_current_record();
    // The top follows the deletion up the book, unless it is the first record already.
    if (c.top != 0 && c.current != 0) --c.top;
    if (c.current == c.count - 1) --c.current;
    c.count = record_count();
    draw_page(c.top);
    select_record(c.current);
    highlight(c.row(), true);
    show_position();
    show_help_line();
    return After::Stay;
}

struct ListKey {
    uint8_t scan;
    After (*action)();
};

const std::array<ListKey, 16> kKeys{{
    {kScanDown, [] { return move_by_one(1); }},
    {kScanSpace, [] { return move_by_one(1); }},
    {kScanUp, [] { return move_by_one(-1); }},
    {kScanRollUp, [] { return turn_list_page(1); }},
    {kScanRight, [] { return turn_list_page(1); }},
    {kScanRollDown, [] { return turn_list_page(-1); }},
    {kScanLeft, [] { return turn_list_page(-1); }},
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
    g_list = ListCursor{record_count(), kRows};
    draw_screen();
    first_page();
    if (config().beeps_on) beep_long();
    highlight(0, true);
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
