#include "card_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "book.h"
#include "config.h"
#include "console.h"
#include "list_cursor.h"
#include "program_state.h"
#include "title_art.h"

namespace {

int g_selected = kItemNew;
const bool kStateReset = register_state_reset(card_view_reset);

// The value boxes end past the last cell their field fills, so that no character sits on an
// edge; the file list's heading rule runs into the box's sides, so that they join.
const PlacedFrame kFrames[] = {
    {frame_panel, 15, 13, 39, 35},      {frame_panel, 42, 13, 596, 35},
    {frame_panel, 599, 13, 623, 35},    {frame_raised, 15, 44, 623, 260},
    {frame_sunken, 19, 48, 619, 256},   {frame_panel, 31, 60, 95, 84},
    {frame_panel, 31, 92, 95, 116},     {frame_panel, 31, 124, 95, 148},
    {frame_panel, 31, 156, 95, 180},    {frame_panel, 31, 188, 95, 212},
    {frame_panel, 31, 220, 95, 244},    {frame_panel, 111, 60, 505, 84},
    {frame_panel, 111, 92, 345, 116},   {frame_panel, 351, 92, 415, 116},
    {frame_panel, 431, 92, 505, 116},   {frame_panel, 111, 124, 505, 148},
    {frame_panel, 111, 156, 505, 180},  {frame_panel, 111, 188, 505, 212},
    {frame_panel, 111, 220, 505, 244},  {frame_panel, 508, 220, 609, 244},
    {frame_raised, 15, 268, 623, 388},  {frame_sunken, 19, 272, 619, 384},
    {frame_raised, 31, 284, 175, 308},  {frame_raised, 31, 316, 175, 340},
    {frame_raised, 31, 348, 175, 372},  {frame_raised, 191, 284, 335, 308},
    {frame_raised, 191, 316, 335, 340}, {frame_raised, 191, 348, 335, 372},
    {frame_raised, 351, 284, 607, 372}, {frame_sunken, 351, 304, 607, 304},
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
    highlight_menu(g_selected, g_selected);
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

}  // namespace

void card_view_reset() {
    g_selected = kItemNew;
}

int& selected_item() {
    return g_selected;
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

void clear_card() {
    int last = 0;
    for (const CardField& f : kCardFields) last = std::max(last, f.column + f.limit - 1);
    txt_clear(5, 5, last, 15);
}

void show_card_values() {
    clear_card();
    show_card_labels();
    const address_record& r = book().record;
    for (std::size_t k = 0; k < kCardFields.size(); ++k) {
        const CardField& f = kCardFields[k];
        char text[kFieldText + 1];
        shown_value(r.fields[k], f.limit, text);
        txt_print(f.column, f.line, kWhite, text, kNoEffect);
    }
}

// The counter's panel right of the Note field holds twelve columns (65 to 76); the Note's
// editor shows column 63, so the panel can only grow to the right, by the one column (77)
// left inside the body's frame. "DA:" and the blanks around the numbers go as they need room:
// " DA:  1/162 ", "DA:1000/1000", " 10000/10000", "100000/100000".
void show_record_counter() {
    constexpr int kColumn = 65, kLine = 15, kCells = 12;
    const int width = number_width(record_count());
    char numbers[24];
    std::snprintf(numbers, sizeof numbers, "%*d/%*d", width, book().current / kRecordSize + 1,
                  width, record_count());
    std::string counter = numbers;
    if (counter.size() + 3 <= kCells) counter = "DA:" + counter;
    if (counter.size() + 2 <= kCells) counter = " " + counter + " ";
    if (counter.size() < kCells) counter = " " + counter;
    const int extra = static_cast<int>(counter.size()) - kCells;
    gr_box(508, 220, 617, 244, 0);
    frame_panel(508, 220, 609 + 8 * std::max(extra, 0), 244);
    txt_clear(kColumn, kLine, kColumn + kCells, kLine);
    txt_print(kColumn, kLine, kYellow, counter.c_str(), kNoEffect);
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

void tell_book_unusable() {
    beep_long();
    txt_print(25, 9, kRed, sj("データー構造が不正です・・・"), kNoEffect);
    txt_print(25, 10, kRed, sj("アドレスモードは使用出来ません"), kNoEffect);
    txt_print(25, 12, kWhite, "Please Hit Anykey.", kNoEffect);
    key_wait();
}
