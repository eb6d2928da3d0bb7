#include "search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "book.h"
#include "card_view.h"
#include "config.h"
#include "console.h"
#include "lineedit.h"
#include "list_cursor.h"
#include "options.h"
#include "program_state.h"
#include "title_art.h"

namespace {

// Lines 5 to 23 show the hits. The DOS program listed no more than fit, and at that many
// told the user to search again: as it still does with DOS_LIMITS:+.
constexpr int kHitRows = 19;
constexpr int kFirstHitLine = 5;

struct SearchState {
    char text[kFieldText] = {};
    std::vector<int> hits;  // the offsets of the records found, in file order
};

SearchState g_search;
const bool kStateReset = register_state_reset([] { g_search = SearchState{}; });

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

bool hit_limited() {
    return config().dos_limits;
}

// Every record whose field holds the text, in file order; with DOS_LIMITS:+ no more than a
// page.
void scan_records(int number) {
    const std::string_view wanted(g_search.text);
    const int field_offset = kFieldLine * number;
    const uint8_t* image = book().image;
    const int count = record_count();
    const std::size_t limit = hit_limited() ? kHitRows : static_cast<std::size_t>(count);
    for (int r = 0; r < count && g_search.hits.size() < limit; ++r) {
        const int offset = r * kRecordSize;
        const std::string_view line(reinterpret_cast<const char*>(image + offset + field_offset),
                                    kFieldText);
        if (line.find(wanted) != std::string_view::npos) g_search.hits.push_back(offset);
    }
}

// The page of hits from the top one on; each becomes the current record as it is shown.
void show_hits(int top) {
    const int count = static_cast<int>(g_search.hits.size());
    for (int row = 0; row < kHitRows && top + row < count; ++row) {
        const int line = kFirstHitLine + row;
        txt_clear(6, line, 75, line);
        book().current = g_search.hits[static_cast<std::size_t>(top + row)];
        load_current_record();
        show_hit_line(line);
    }
}

void highlight_hit(int row, bool on) {
    const int line = kFirstHitLine + row;
    txt_attr(6, line, 75, line, kWhite, on ? kReverse : kNoEffect);
}

struct HitKey {
    uint8_t scan;
    Moved (*move)(ListCursor&);
};

constexpr HitKey kHitKeys[] = {
    {kScanUp, [](ListCursor& c) { return step(c, -1, true); }},
    {kScanDown, [](ListCursor& c) { return step(c, 1, true); }},
    {kScanSpace, [](ListCursor& c) { return step(c, 1, true); }},
    {kScanRollUp, [](ListCursor& c) { return turn_page(c, 1); }},
    {kScanRollDown, [](ListCursor& c) { return turn_page(c, -1); }},
};

// The user picks one of the hits: 1 with it current, 0 when giving up.
int choose_hit() {
    ListCursor cursor{static_cast<int>(g_search.hits.size()), kHitRows};
    highlight_hit(0, true);
    if (beeps()) beep_short();
    for (;;) {
        const uint8_t scan = static_cast<uint8_t>(wait_key_with_clock(show_main_clock) >> 8);
        if (scan == kScanReturn) {
            book().current = g_search.hits[static_cast<std::size_t>(cursor.current)];
            load_current_record();
            return 1;
        }
        if (scan == kScanEsc || scan == kScanBs || scan == kScanQ) return 0;
        const auto* key = std::find_if(std::begin(kHitKeys), std::end(kHitKeys),
                                       [scan](const HitKey& k) { return k.scan == scan; });
        if (key == std::end(kHitKeys)) continue;
        const int old_row = cursor.row();
        const Moved moved = key->move(cursor);
        if (moved == Moved::kNothing) continue;
        highlight_hit(old_row, false);
        if (moved != Moved::kBar) show_hits(cursor.top);
        highlight_hit(cursor.row(), true);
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
    const int finished = line_input(f.column, f.line, g_search.text, editor_width(f), 0, 0);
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
    show_hits(0);
    if (from_command_line) options.start_mode = kStartNone;
    const std::size_t count = g_search.hits.size();
    const bool over = hit_limited() && count == kHitRows;
    if (count == 0) {
        txt_print(25, 10, kRed, "Can Not Find Search Date", kBlink);
    } else if (over) {
        txt_clear(5, 10, 75, 10);
        txt_print(25, 10, kRed, "Search Over try agin ", kBlink);
    }
    beep_long();
    txt_clear(43, 2, 58, 2);
    int result = 0;
    if (count == 0 || over) {
        key_wait();
    } else if (from_command_line && count == 1) {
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
    clear_card();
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
