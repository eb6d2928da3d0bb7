#include "search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "book.h"
#include "card_view.h"
#include "config.h"
#include "console.h"
#include "lineedit.h"
#include "options.h"
#include "title_art.h"

namespace {

constexpr int kHitLimit = 19;
constexpr int kFirstHitLine = 5;

struct SearchState {
    char text[kFieldText] = {};
    int hits[kHitLimit] = {};
    int count = 0;
};

SearchState g_search;

bool beeps() {
    return config().beeps_on;
}

const CardField& field_of(int number) {
    return kCardFields[static_cast<std::size_t>(std::clamp(number, 1, kFields) - 1)];
}

// The label of the chosen field pressed (reverse with flat frames), the others raised.
void show_selection(int selected) {
    const bool flat = frame_style().flat_frames;
    for (int number = 1; number <= kFields; ++number) {
        const CardField& f = field_of(number);
        const bool on = number == selected;
        if (flat) {
            txt_attr(f.label_column1, f.label_line, f.label_column2, f.label_line,
                     on ? kWhite : kCyan, on ? kReverse : kNoEffect);
        } else if (on) {
            frame_panel_in(f.box_x1, f.box_y1, f.box_x2, f.box_y2);
        } else {
            frame_panel(f.box_x1, f.box_y1, f.box_x2, f.box_y2);
        }
    }
}

// Fields of the current record, each cut on a character boundary with its padding kept.
void show_hit_line(int line) {
    struct Part {
        int field, bytes;
    };
    constexpr Part kParts[] = {{kRead, 16}, {kName, 16}, {kTel1, 14}, {kAddr, 24}};
    char joined[16 + 16 + 14 + 24 + 1] = {};
    std::size_t used = 0;
    for (const Part& p : kParts) {
        char part[kFieldText + 1] = {};
        std::strncpy(part, book().record.fields[p.field], kFieldText);
        sjis_cut(part, p.bytes);
        const std::size_t n = std::strlen(part);
        std::memcpy(joined + used, part, n);
        used += n;
    }
    joined[used] = '\0';
    txt_print(6, line, kWhite, joined, kNoEffect);
}

void draw_search_screen() {
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    frame_panel(13, 13, 39, 35);
    frame_panel(42, 13, 596, 35);
    frame_panel(599, 13, 625, 35);
    frame_raised(15, 44, 623, 388);
    frame_sunken(19, 48, 619, 384);
    frame_panel(31, 60, 607, 372);
    const TitleWord address = title_word("Address");
    draw_title_art(9, address.first_cell, address.cells - 1);
    const TitleWord search = title_word("Search");
    draw_title_art(25, search.first_cell, search.cells - 1);
    txt_print(43, 2, kYellow, "Searching", kBlink);
}

// Every record whose field holds the text, in file order, up to the limit; each hit becomes
// the current record as it is listed.
void scan_records(int number) {
    const std::string_view wanted(g_search.text);
    const int field_offset = kFieldLine * number;
    address_book& b = book();
    const int count = record_count();
    for (int r = 0; r < count && g_search.count < kHitLimit; ++r) {
        const int offset = r * kRecordSize;
        const std::string_view line(reinterpret_cast<const char*>(b.image + offset + field_offset),
                                    kFieldText);
        if (line.find(wanted) == std::string_view::npos) continue;
        g_search.hits[g_search.count] = offset;
        b.current = offset;
        load_current_record();
        show_hit_line(kFirstHitLine + g_search.count);
        ++g_search.count;
    }
}

void highlight_hit(int hit, bool on) {
    const int line = kFirstHitLine + hit;
    txt_attr(6, line, 75, line, kWhite, on ? kReverse : kNoEffect);
}

// The user picks one of the hits: 1 with it current, 0 when giving up.
int choose_hit() {
    int hit = 0;
    highlight_hit(hit, true);
    if (beeps()) beep_short();
    for (;;) {
        const uint8_t scan = static_cast<uint8_t>(wait_key_with_clock(show_main_clock) >> 8);
        if (scan == kScanReturn) {
            book().current = g_search.hits[hit];
            load_current_record();
            return 1;
        }
        if (scan == kScanEsc || scan == kScanBs || scan == kScanQ) return 0;
        if (g_search.count < 2) continue;
        const int old = hit;
        if (scan == kScanUp) hit = (hit + g_search.count - 1) % g_search.count;
        if (scan == kScanDown || scan == kScanSpace) hit = (hit + 1) % g_search.count;
        highlight_hit(old, false);
        highlight_hit(hit, true);
    }
}

void leave_field_search(const CardField& f) {
    if (f.japanese) fep_off_keep();
    cursor_show(0);
}

// The text to look for; false when the user cancelled it.
bool take_search_text(const CardField& f, bool from_command_line) {
    if (from_command_line) {
        std::strncpy(g_search.text, address_options().search_text, sizeof g_search.text - 1);
        return true;
    }
    if (f.japanese) input_begin(f.column, f.line);
    const int finished = line_input(f.column, f.line, g_search.text, f.limit, 0, 0);
    if (f.japanese) input_end();
    return finished != 0;
}

}  // namespace

int search_field(int number) {
    const CardField& f = field_of(number);
    g_search = SearchState{};
    AddressOptions& options = address_options();
    const bool from_command_line = options.start_mode == kStartNameSearch;
    if (!take_search_text(f, from_command_line)) {
        draw_main_screen_frame();
        leave_field_search(f);
        return 0;
    }
    if (beeps()) beep_short();
    cursor_show(0);
    draw_search_screen();
    scan_records(std::clamp(number, 1, kFields));
    if (from_command_line) options.start_mode = kStartNone;
    if (g_search.count == 0) {
        txt_print(25, 10, kRed, "Can Not Find Search Date", kBlink);
    } else if (g_search.count == kHitLimit) {
        txt_clear(5, 10, 75, 10);
        txt_print(25, 10, kRed, "Search Over try agin ", kBlink);
    }
    beep_long();
    txt_clear(43, 2, 58, 2);
    int result = 0;
    if (g_search.count == 0 || g_search.count == kHitLimit) {
        key_wait();
    } else if (from_command_line && g_search.count == 1) {
        result = 1;
    } else {
        result = choose_hit();
    }
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    cursor_show(0);
    draw_main_screen_frame();
    leave_field_search(f);
    return result;
}

void search_records() {
    txt_clear(5, 5, 62, 15);
    show_card_labels();
    int number = 1;
    show_selection(number);
    txt_clear(44, 2, 59, 2);
    for (;;) {
        const uint8_t scan = static_cast<uint8_t>(wait_key_with_clock(show_main_clock) >> 8);
        if (scan == kScanUp) number = number == 1 ? kFields : number - 1;
        if (scan == kScanDown || scan == kScanSpace) number = number % kFields + 1;
        if (scan == kScanReturn) {
            if (search_field(number) == 1) {
                show_selection(0);
                show_card_values();
                return;
            }
        }
        if (scan == kScanEsc || scan == kScanBs || scan == kScanQ) {
            show_selection(0);
            key_buffer_clear();
            txt_clear(5, 17, 76, 23);
            book().current = 0;
            load_current_record();
            draw_main_screen();
            return;
        }
        show_selection(number);
    }
}
