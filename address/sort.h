// Sorting the address book in place by the raw bytes of one field.
#pragma once

// Key fields by their offset inside a record.
constexpr int kSortRead = 50;
constexpr int kSortAddr = 300;
constexpr int kSortNote = 350;

// Sorts the records by the key line at key_offset and marks the book modified: in four
// passes with DOS_LIMITS:+, else by sort_records_by_key. false, with the capacity message
// shown and answered, when the four passes find no room for their scratch slot.
bool sort_records(int key_offset);

// The DOS program's sort: the image is shifted up one record so that the 400 bytes in front
// of the first record serve as the exchange slot, three passes pair records from both ends
// of each half, then bubble sweeps run until nothing moves.
bool sort_records_in_four_passes(int key_offset);

// The same order in O(n log n): the bubble sweeps never exchange equal keys, so the four
// passes end in the order of a stable sort of what the first three passes leave. Those run
// on an index of the records; a stable sort of the index and one permutation of the image
// follow. A key line without a line end is compared up to its record's end, where the four
// passes read on into the record after it.
void sort_records_by_key(int key_offset);
