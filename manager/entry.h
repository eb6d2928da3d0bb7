// The operations that change the personal schedule and personal event images: input (and the
// paste of a copied entry), edit, delete and copy of the entry chosen in a list. Each returns
// 1 when the image changed, so that the caller redraws, and 0 otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "calendar.h"
#include "sjis.h"
#include "store.h"

// side: 0 personal schedule, 1 personal event. With the copy clipboard full the clipboard is
// pasted as a personal schedule entry instead.
int input_entry(int side);
// Inside the open input box: 0 monthly, 1 weekly, -1 cancelled.
int ask_repeat_kind();
// index into the personal array (side 0) or the personal-event array (side 1).
int edit_entry(int side, int index);
int delete_entry(int side, int index);
// Copies a personal entry's shown text into the clipboard; 1 when copied.
int copy_entry(int index);

// ---- Shared by the entry operations of every view. ----

constexpr const char* kDateOverMessage = " Date Over!!   Please Hit anykey..";
constexpr const char* kDateNotFoundMessage = " Date Cannot be Found!!   Please Hit anykey..";
constexpr Utf8Literal kDeleteQuestion = "このデーターを削除しますか？ Yes / No ";

// The date the operations act on: the shown date once the user moved it, else the system date.
Date operation_date();

// Marks the copy clipboard empty and erases its mark.
void clear_clipboard();

// Waits for Y or RETURN (1) or N, SPACE or ESC (0); other keys are ignored. Every key is
// clicked when beeps are on and the typeahead is discarded.
int wait_yes_no();

// key, separator and value made into an 80-byte line; the text is cut to the line's 78 bytes
// without splitting a two-byte character.
void make_entry_line(const char* key, const char* separator, const char* value,
                     uint8_t line[kLineSize]);

// 1 when offset names a whole line in the used part of the image.
bool line_in_image(int index, int offset);
