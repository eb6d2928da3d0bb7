// The main screen of the address book: title bar, record card, menu, key legend and the
// data-file list, and the key loop that runs on it.
#pragma once

#include <cstdint>

// Menu items, counted from 1 as the highlight moves over them.
enum : int { kItemNew = 1, kItemEdit, kItemDele, kItemSear, kItemList, kItems = kItemList };

// The selected menu item back to New (tests).
void main_screen_reset();

// "TIME" and the clock at the top right of the main screen.
void show_main_clock();
// The next key, with the clock drawn by show_clock refreshed while none comes; clicked when
// beeps are on, with the typeahead discarded.
uint16_t wait_key_with_clock(void (*show_clock)());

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

// The main key loop until ESC, BS or Q, or until the book cannot be used any more.
void run_main_screen();
