// Adding, changing and deleting records on the record card.
#pragma once

#include <array>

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

// New (is_new not 0) or Edit of the current record. Afterwards the current record is the
// new or changed one, or the one current before when the editing was cancelled. Editing the
// empty slot of a book without records adds a record, so the end line is never written over.
void edit_record(int is_new);

// Asks whether the current record is to be deleted: 0 confirmed, 1 refused (a book of at
// most one record) or cancelled. from_list puts the clock where the list screen has it.
// The caller deletes.
int delete_dialog(int from_list);
