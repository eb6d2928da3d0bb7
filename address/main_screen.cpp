#include "main_screen.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "book.h"
#include "config.h"
#include "console.h"
#include "dialer.h"
#include "edit.h"
#include "frontend.h"
#include "host.h"
#include "list.h"
#include "pager.h"
#include "search.h"
#include "startup.h"
#include "title_art.h"

namespace {

struct MainScreenState {
    int selected = kItemNew;
};

MainScreenState g_state;

const PlacedFrame kFrames[] = {
    {frame_panel, 15, 13, 39, 35},      {frame_panel, 42, 13, 596, 35},
    {frame_panel, 599, 13, 623, 35},    {frame_raised, 15, 44, 623, 260},
    {frame_sunken, 19, 48, 619, 256},   {frame_panel, 31, 60, 95, 84},
    {frame_panel, 31, 92, 95, 116},     {frame_panel, 31, 124, 95, 148},
    {frame_panel, 31, 156, 95, 180},    {frame_panel, 31, 188, 95, 212},
    {frame_panel, 31, 220, 95, 244},    {frame_panel, 111, 60, 495, 84},
    {frame_panel, 111, 92, 335, 116},   {frame_panel, 351, 92, 415, 116},
    {frame_panel, 431, 92, 495, 116},   {frame_panel, 111, 124, 495, 148},
    {frame_panel, 111, 156, 495, 180},  {frame_panel, 111, 188, 495, 212},
    {frame_panel, 111, 220, 495, 244},  {frame_panel, 508, 220, 609, 244},
    {frame_raised, 15, 268, 623, 388},  {frame_sunken, 19, 272, 619, 384},
    {frame_raised, 31, 284, 175, 308},  {frame_raised, 31, 316, 175, 340},
    {frame_raised, 31, 348, 175, 372},  {frame_raised, 191, 284, 335, 308},
    {frame_raised, 191, 316, 335, 340}, {frame_raised, 191, 348, 335, 372},
    {frame_raised, 351, 284, 607, 372}, {frame_sunken, 353, 304, 605, 304},
    {groove_v, 475, 305, 475, 371},
};

struct Legend {
    int column, line;
    const char* text;
};

const std::array<Legend, 6> kLegend{{
    {6, 19, "[Y] RAra"},
    {6, 21, "[T] Telephone"},
    {6, 23, "[P] Poke Bell"},
    {26, 19, "[R] DATA  LIST"},
    {26, 21, "[A] Dial  Tel1"},
    {26, 23, "[B] Dial  Tel2"},
}};

constexpr std::array<const char*, kItems> kMenuTexts{"New", "Edit", "Dele", "Sear", "List"};

bool beeps() {
    return config().beeps_on;
}

void draw_frames() {
    draw_frames(kFrames);
    const TitleWord word = title_word("Address");
    draw_title_art(22, word.first_cell, word.cells - 1);
}

void draw_legend() {
    for (const Legend& l : kLegend) {
        txt_print(l.column, l.line, kCyan, l.text, kNoEffect);
        txt_attr(l.column, l.line, l.column + 3, l.line, kYellow, kNoEffect);
    }
    const Config& c = config();
    if (!c.has_file_list) return;
    txt_print(49, 19, kCyan, "Zanto_Card  ver1.83a", kNoEffect);
    for (int i = 0; i < kFileListEntries; ++i) {
        const FileListEntry& entry = c.files[i];
        if (entry.valid) txt_print(i < 4 ? 47 : 62, 20 + i % 4, kWhite, entry.label, kNoEffect);
    }
}

void draw_menu() {
    for (int item = 1; item <= kItems; ++item) {
        txt_print(69, 2 * item + 3, kCyan, kMenuTexts[static_cast<std::size_t>(item - 1)],
                  kNoEffect);
        button_off(509, 60 + 32 * (item - 1), 607, 84 + 32 * (item - 1));
    }
    highlight_menu(g_state.selected, g_state.selected);
}

// A field's shown text: without its leading blanks, up to its line end, cut to width.
void shown_value(const char* field, int width, char (&out)[kFieldText + 1]) {
    while (*field == ' ' || *field == '\t') ++field;
    int n = 0;
    while (n < kFieldText && field[n] != '\0' && field[n] != '\r' && field[n] != '\n') {
        out[n] = field[n];
        ++n;
    }
    out[n] = '\0';
    sjis_cut(out, width);
}

// ---- The main key loop. ----

enum class After { Moved, Item, Screen, Leave };

void move_selection(int step) {
    const int old = g_state.selected;
    g_state.selected = (old - 1 + step + kItems) % kItems + 1;
    highlight_menu(old, g_state.selected);
}

After roll(int step) {
    address_book& b = book();
    const int end = end_offset();
    if (end <= 0) {
        b.current = 0;
    } else if (b.current < 0 || b.current >= end) {
        b.current = 0;
    } else {
        b.current += step * kRecordSize;
        if (b.current >= end) b.current = 0;
        if (b.current < 0) b.current = end - kRecordSize;
    }
    load_current_record();
    show_card_values();
    return After::Item;
}

After add_record() {
    edit_record(1);
    return After::Item;
}

After change_record() {
    edit_record(0);
    return After::Item;
}

After delete_record() {
    if (delete_dialog(0) == 0) {
        delete_current_record();
        book().current = 0;
        load_current_record();
        show_card_values();
    }
    return After::Item;
}

After search() {
    search_records();
    return After::Item;
}

After list() {
    show_list();
    load_current_record();
    return After::Screen;
}

constexpr std::array<After (*)(), kItems> kItemActions{add_record, change_record, delete_record,
                                                       search, list};

After open_selected() {
    return kItemActions[static_cast<std::size_t>(g_state.selected - 1)]();
}

// Wait for a key on a failure message, under what it says.
void wait_after_failure() {
    txt_print(25, 12, kWhite, "Please Hit Anykey.", kNoEffect);
    key_wait();
}

// What the shell said went to the main screen of the terminal, which the program's screen
// covers again: the status stays up until a key.
void tell_companion_failed(int status) {
    char text[48];
    if (status < 0)
        std::snprintf(text, sizeof text, "\"RARA\" could not be started.");
    else
        std::snprintf(text, sizeof text, "\"RARA\" ended with status %d.", status);
    txt_print(25, 10, kRed, text, kNoEffect);
    wait_after_failure();
}

// The companion program gets the screen and the file to itself: the book is saved and
// released first and read anew afterwards, since the companion may change the file.
After start_companion() {
    char command[24];
    std::snprintf(command, sizeof command, "RARA  /[ /@%s", frame_style().flat_frames ? " /G" : "");
    txt_clear(1, 1, 80, 25);
    cursor_show(0);
    gr_clear(0);
    if (!close_address_book()) {
        wait_after_failure();
        return After::Screen;
    }
    pc98::machine_present();
    pc98::frontend().suspend();
    const int status = host::run_shell_command(command);
    pc98::frontend().resume();
    txt_clear(1, 1, 80, 25);
    cursor_show(0);
    if (status != 0) tell_companion_failed(status);
    gr_on();
    gr_page_show(1);
    gr_page_draw(1);
    gr_clear(0);
    if (!open_address_book()) {
        tell_book_unusable();
        return After::Leave;
    }
    g_state.selected = kItemNew;
    book().current = 0;
    load_current_record();
    return After::Screen;
}

// ---- The data-file chooser. ----

void highlight_file(int row, int column, bool on) {
    const int first = column == 0 ? 46 : 61;
    txt_attr(first, 20 + row, first + 13, 20 + row, kWhite, on ? kReverse : kNoEffect);
}

// The book is kept when the chosen file cannot be used (switch_address_book leaves it open);
// what went wrong is already on lines 9 and 10, or is the file's structure.
void switch_to(const char* path) {
    if (switch_address_book(path)) return;
    if (!book().modified) txt_print(25, 10, kRed, sj("データー構造が不正です・・・"), kNoEffect);
    wait_after_failure();
}

// An ADD_LIST line of ZKMENU.DAT longer than its 127 bytes lost the end of its path.
void refuse_cut_path() {
    beep_long();
    txt_print(25, 10, kRed, "ZKMENU.DAT ADD_LIST: Path Over 127 Bytes", kNoEffect);
    wait_after_failure();
}

After choose_data_file() {
    const Config& c = config();
    if (!c.has_file_list) return After::Moved;
    int row = 0, column = 0;
    highlight_file(row, column, true);
    for (;;) {
        const uint8_t scan = static_cast<uint8_t>(wait_key_with_clock(show_main_clock) >> 8);
        const int old_row = row, old_column = column;
        if (scan == kScanUp) row = (row + 3) % 4;
        if (scan == kScanDown || scan == kScanSpace) row = (row + 1) % 4;
        if (scan == kScanLeft || scan == kScanRight) column ^= 1;
        if (scan == kScanEsc || scan == kScanBs || scan == kScanQ) break;
        if (scan == kScanReturn) {
            const FileListEntry& entry = c.files[row + 4 * column];
            if (entry.cut) {
                refuse_cut_path();
            } else if (entry.valid) {
                switch_to(entry.path);
            }
            break;
        }
        highlight_file(old_row, old_column, false);
        highlight_file(row, column, true);
    }
    g_state.selected = kItemNew;
    return After::Screen;
}

struct MainKey {
    uint8_t scan;
    After (*action)();
};

const std::array<MainKey, 20> kMainKeys{{
    {kScanEsc, [] { return After::Leave; }},
    {kScanBs, [] { return After::Leave; }},
    {kScanQ, [] { return After::Leave; }},
    {kScanUp,
     [] {
         move_selection(-1);
         return After::Moved;
     }},
    {kScanDown,
     [] {
         move_selection(1);
         return After::Moved;
     }},
    {kScanSpace,
     [] {
         move_selection(1);
         return After::Moved;
     }},
    {kScanReturn, open_selected},
    {kScanN, add_record},
    {kScanE, change_record},
    {kScanD, delete_record},
    {kScanS, search},
    {kScanL, list},
    {kScanRollUp, [] { return roll(1); }},
    {kScanRollDown, [] { return roll(-1); }},
    {kScanY, start_companion},
    {kScanR, choose_data_file},
    {kScanT,
     [] {
         telephone(kDialFromList);
         return After::Screen;
     }},
    {kScanA,
     [] {
         telephone(kDialTel1);
         return After::Screen;
     }},
    {kScanB,
     [] {
         telephone(kDialTel2);
         return After::Screen;
     }},
    {kScanP,
     [] {
         pager_mode();
         return After::Screen;
     }},
}};

}  // namespace

void main_screen_reset() {
    g_state = MainScreenState{};
}

void show_main_clock() {
    show_time(61, 2, 66, 73);
}

uint16_t wait_key_with_clock(void (*show_clock)()) {
    return key_wait_accepted(show_clock);
}

void show_card_labels() {
    for (const CardField& f : kCardFields)
        txt_print(f.label_column1 + 1, f.label_line, kCyan, f.label, kNoEffect);
}

void show_card_values() {
    txt_clear(5, 5, 62, 15);
    show_card_labels();
    const address_record& r = book().record;
    for (std::size_t k = 0; k < kCardFields.size(); ++k) {
        const CardField& f = kCardFields[k];
        char text[kFieldText + 1];
        shown_value(r.fields[k], f.limit, text);
        txt_print(f.column, f.line, kWhite, text, kNoEffect);
    }
}

void show_record_counter() {
    char counter[24];
    std::snprintf(counter, sizeof counter, " DA:%3d/%3d ", book().current / kRecordSize + 1,
                  record_count());
    txt_print(65, 15, kYellow, counter, kNoEffect);
}

// The old item is put back first, so that redrawing the same item leaves it highlighted.
void highlight_menu(int old_item, int new_item) {
    if (frame_style().flat_frames) {
        txt_attr(66, 2 * old_item + 3, 75, 2 * old_item + 3, kCyan, kNoEffect);
        txt_attr(66, 2 * new_item + 3, 75, 2 * new_item + 3, kWhite, kReverse);
        return;
    }
    button_off(509, 60 + 32 * (old_item - 1), 607, 84 + 32 * (old_item - 1));
    button_on(509, 60 + 32 * (new_item - 1), 607, 84 + 32 * (new_item - 1));
}

void draw_main_screen_frame() {
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    draw_frames();
    draw_legend();
    show_card_labels();
    draw_menu();
}

void draw_main_screen() {
    draw_main_screen_frame();
    show_card_values();
    show_record_counter();
}

void run_main_screen() {
    draw_main_screen();
    if (beeps()) {
        beep_short();
        if (config().beep_change) beep_tone_2k();
        beep_long();
    }
    key_flush();
    for (;;) {
        const uint8_t scan = static_cast<uint8_t>(wait_key_with_clock(show_main_clock) >> 8);
        for (const MainKey& k : kMainKeys) {
            if (k.scan != scan) continue;
            const After after = k.action();
            if (after == After::Leave) return;
            if (after == After::Screen) draw_main_screen();
            if (after != After::Moved) {
                highlight_menu(g_state.selected, g_state.selected);
                show_record_counter();
            }
            break;
        }
    }
}
