// Sorting the address book in place: the image is shifted up one record so that the 400
// bytes in front of the first record serve as the exchange slot.
#pragma once

// Key fields by their offset inside a record.
constexpr int kSortRead = 50;
constexpr int kSortAddr = 300;
constexpr int kSortNote = 350;

// Sorts the records by the key line at key_offset and marks the book modified. false, with
// the capacity message shown and answered, when the image has no room for the scratch slot.
bool sort_records(int key_offset);

// Exchanges the records at the two offsets through the scratch slot at offset 0.
void swap_records(int first, int second);
// Moves bytes 0 to last up one record (up) or bytes 400 to last + 400 back down.
void shift_image(int last, bool up);
