// The main screen of the address book: title bar, record card, menu, key legend and the
// data-file list, as the main key loop, the editor and the search show them.
#pragma once

#include <array>
#include <cstdint>

// A field of the record card, shared by the editor and the search.
struct CardField {
    const char* label;
    int column, line;  // where its text is entered
    int limit;         // the longest text typed, in bytes, and the cells shown
    bool japanese;     // entered with the input method on
    int label_column1, label_column2, label_line;  // the label cells (flat frames)
    int box_x1, box_y1, box_x2, box_y2;            // the label box
};

// Read, Name, Post, Tel1, Tel2, Addr, Note: field number k + 1 is entry k.
inline constexpr std::array<CardField, 7> kCardFields{{
    {"Read", 16, 5, 47, true, 6, 11, 5, 31, 60, 95, 84},
    {"Name", 16, 7, 27, true, 6, 11, 7, 31, 92, 95, 116},
    // Seven digits and the hyphen: "100-0001", as postcodes have been since 1998.
    {"Post", 56, 7, 8, false, 46, 51, 7, 351, 92, 415, 116},
    {"Tel1", 16, 9, 47, false, 6, 11, 9, 31, 124, 95, 148},
    {"Tel2", 16, 11, 47, false, 6, 11, 11, 31, 156, 95, 180},
    {"Addr", 16, 13, 47, true, 6, 11, 13, 31, 188, 95, 212},
    {"Note", 16, 15, 47, true, 6, 11, 15, 31, 220, 95, 244},
}};

// The editor's width for a field: its whole limit and the terminating NUL.
constexpr int editor_width(const CardField& f) {
    return f.limit + 1;
}

// Menu items, counted from 1 as the highlight moves over them.
enum : int { kItemNew = 1, kItemEdit, kItemDele, kItemSear, kItemList, kItems = kItemList };

// The menu item the screen highlights, kItemNew to kItemList; back to New (tests).
int& selected_item();
void card_view_reset();

// "TIME" and the clock at the top right of the main screen.
void show_main_clock();
// The next key, with the clock drawn by show_clock refreshed while none comes; clicked when
// beeps are on, with the typeahead discarded.
uint16_t wait_key_with_clock(void (*show_clock)());

// Clears the card's labels and every field's whole width.
void clear_card();
void show_card_labels();
// Clears the card area and shows the labels and the current record's fields.
void show_card_values();
void show_record_counter();
// Moves the menu highlight from one item to another (the same item redraws it).
void highlight_menu(int old_item, int new_item);

// Clears both planes and draws the frames, the key legend, the labels and the menu with the
// selected item highlighted: everything but the record.
void draw_main_screen_frame();
// The frame, then the current record and the record counter.
void draw_main_screen();

// The three messages that say the address file cannot be used, and a key.
void tell_book_unusable();
