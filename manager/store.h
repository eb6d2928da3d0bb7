// The four schedule files held whole in memory: three images of sorted 80-byte lines
// (78 bytes of text, CR LF) and the event file as it was read, with the lines an import or a
// sync put into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config.h"
#include "data_file.h"
#include "file_notice.h"
#include "line_index.h"

enum : int { kImageSchedule = 0, kImagePersonalEvent = 1, kImagePlan = 2, kImageEvent = 3 };
constexpr int kImages = 4;
constexpr int kLineSize = 80;
constexpr int kLineText = 78;
// The largest schedule file read whole; a larger one is loaded in part and never written back.
constexpr int kLargestFile = 128 << 20;

struct FileImage {
    bool has_data = false;
    uint8_t* buffer = nullptr;  // capacity bytes; nullptr when not loaded
    int capacity = 0;           // grows as lines are added, but under DOS_LIMITS:+
    int used = 0;               // bytes in use
    int lines = 0;              // 80-byte lines (images 0-2)
    bool modified = false;
    std::string path;
    char key[2][20] = {};  // the current lookup keys (set by select_day and the views)
};

// What a file held beyond its image: the lines that did not fit, as the file's own bytes.
struct ImageTail {
    std::string rest;     // written back after the image's lines
    int lines_taken = 0;  // the lines the image took when loaded
    int rest_lines = 0;   // and those of rest
    bool overflowed = false;
};

// Everything the store keeps, in one place so that tests can start from a clean state.
struct ScheduleStore {
    FileImage images[kImages];
    ImageTail tails[kImages];
    // False when the file's content is not known whole (no memory to read it, a path that does
    // not fit, a file too large to keep): writing the image back would then erase entries.
    bool writable[kImages] = {};
    // Each file as loaded: the base of a merge when it changed on disk meanwhile.
    DataFile files[kImages];
    // Counts the changes of each image, so that its index knows when to look again.
    std::uint64_t changes[kImages] = {};
    LineIndex indexes[kImages];
    // Each image as it was when last known to be in byte order.
    struct InOrder {
        const uint8_t* buffer = nullptr;
        int used = -1;
        std::uint64_t changes = 0;
    };
    InOrder in_order[kImages];
};

ScheduleStore& store();
// index 0-3.
FileImage& file_image(int index);

// The most lines image index (0-2) takes: 799, 61 and 249 under DOS_LIMITS:+, as the DOS
// program's blocks held, else 1,000,000, 100,000 and 100,000.
int image_line_limit(int index);
// A smaller limit for image index without DOS_LIMITS:+, for tests; 0 gives the real one back.
void set_image_line_limit_for_tests(int index, int lines);

void load_schedule_files();
// In byte order; in one pass when it is so already.
void sort_image(int index);
// Saves every modified image; a failed save asks to retry or write a rescue file, and changes
// made to a file elsewhere meanwhile are merged in and shown.
void write_schedule_files();
// The same for a run from the shell, which asks nothing: false with the file and the reason at
// the first image that could not be saved (the images after it are not tried). A copy of each
// file to be written goes to the backups first (backups.h); without one no file is written.
bool save_schedule_files_from_shell(std::string& failure);
// True when the event file holds line (its bytes, with or without its line end).
bool event_file_has_line(const std::string& line);
// Puts line (its bytes and CR LF) into the event file's image in date order, for the next save
// from the shell; false when that file cannot be written back whole.
bool insert_event_line(const std::string& line);
// On a hang-up or termination: the modified images to rescue files.
void rescue_schedule_images();
// The files whose rescue files a start offers to merge.
std::vector<RescueTarget> schedule_rescue_targets();
// True when the file exists but could not be read: its image is empty and never written.
bool refused_image(int index);
// For the long options run from a shell: the files that could not be read at all, named on
// stderr; true when there was one.
bool tell_unusable_files();
// The same for the files an image holds only in part (more lines than it takes, or larger than
// kLargestFile), with what the option then does ("nothing is exported"); true when there was
// one, and the option then works with none of the files.
bool tell_files_held_in_part(const char* outcome);
void release_images();
// Back to the state before loading (tests).
void store_reset();

// Lookups bounded by the image's used size; an image without data finds nothing. They give
// what the configuration lookups (config.h) give over the whole image, through its index.
// The value after key from offset on (tabs dropped, up to ";" or the end of the line) and the
// offset after it; 0 when nothing more is found.
int image_find(int index, int offset, const char* key, char* value, int value_size);
// The same for an entry: its whole text after the key, ";" and tabs included.
int image_find_entry(int index, int offset, const char* key, char* value, int value_size);
// The offset where that line starts.
int image_find_line(int index, int offset, const char* key);

// Every entry under key in the image, in file order, while visit(line offset, whole text)
// answers true.
template <typename Visit>
void for_each_entry(int index, const char* key, Visit visit) {
    if (!file_image(index).has_data || key[0] == '\0') return;
    char value[kValueSize];
    for (int offset = 0;;) {
        const int line = image_find_line(index, offset, key);
        const int next = image_find_entry(index, offset, key, value, kValueSize);
        if (next == 0 || !visit(line, static_cast<const char*>(value))) return;
        offset = next;
    }
}
// The 78 text bytes of the line at offset into buffer (128 bytes), terminated.
int image_read_line(int index, int offset, char* buffer);

// The offset of the first line whose 78 text bytes are text's, or -1.
int find_line_text(int index, const uint8_t* text);

// Makes an 80-byte line from a text: at most 78 bytes of it, blanks to 78, CR LF.
void make_line(const char* text, uint8_t line[kLineSize]);
// True when the image takes another line: under DOS_LIMITS:+ when two more would still leave
// it below its capacity, else below its line limit; never for an image that cannot be
// written back.
bool image_has_room(int index);
// Appends a line and sorts the image (sets has-data and modified); nothing when it is full.
void append_line(int index, const uint8_t line[kLineSize]);
// Overwrites the line that holds offset (sets modified; no sort). An offset inside a line, as a
// lookup gives after a ";", names that whole line.
void replace_line(int index, int offset, const uint8_t line[kLineSize]);
// Removes the line that holds offset, moving the later lines down (sets modified).
void delete_line(int index, int offset);
// The same for count lines from that one on (as many as there are).
void delete_lines(int index, int offset, int count);

// True when the file held more than its image could take; the lines that did not fit are
// kept and written back after the image's lines (when the file was read whole).
bool image_overflowed(int index);
