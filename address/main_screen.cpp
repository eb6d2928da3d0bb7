#include "main_screen.h"

#include <array>
#include <cstdio>

#include "book.h"
#include "card_view.h"
#include "config.h"
#include "console.h"
#include "dialer.h"
#include "edit.h"
#include "list.h"
#include "pager.h"
#include "programs.h"
#include "search.h"

namespace {

enum class After { Moved, Item, Screen, Leave };

void move_selection(int step) {
    const int old = selected_item();
    selected_item() = (old - 1 + step + kItems) % kItems + 1;
    highlight_menu(old, selected_item());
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
    if (delete_dialog(show_main_clock) == 0) {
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
    return kItemActions[static_cast<std::size_t>(selected_item() - 1)]();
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
    if (!close_address_book()) return After::Screen;
    const int status = run_shell_command_on_screen(command);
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
    selected_item() = kItemNew;
    book().current = 0;
    load_current_record();
    return After::Screen;
}

// ---- The data-file chooser. ----

void highlight_file(int row, int column, bool on) {
    const int first = column == 0 ? 46 : 61;
    txt_attr(first, 20 + row, first + 13, 20 + row, kWhite, on ? kReverse : kNoEffect);
}

// The book is kept when the chosen file cannot be used (switch_address_book leaves it open).
// A save that failed has told so and had its key; else what went wrong is already on line 9,
// or is the file's structure.
void switch_to(const char* path) {
    if (switch_address_book(path) || book().modified) return;
    txt_print(25, 10, kRed, sj("データー構造が不正です・・・"), kNoEffect);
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
    selected_item() = kItemNew;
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

void run_main_screen() {
    draw_main_screen();
    if (config().beeps_on) {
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
                highlight_menu(selected_item(), selected_item());
                show_record_counter();
            }
            break;
        }
    }
}
