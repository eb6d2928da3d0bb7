// The four schedule files held whole in memory: three images of sorted 80-byte lines
// (78 bytes of text, CR LF) and the event file as it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config.h"
#include "data_file.h"
#include "file_notice.h"

enum : int { kImageSchedule = 0, kImagePersonalEvent = 1, kImagePlan = 2, kImageEvent = 3 };
constexpr int kImages = 4;
constexpr int kLineSize = 80;
constexpr int kLineText = 78;

struct FileImage {
    bool has_data = false;
    uint8_t* buffer = nullptr;  // capacity bytes; nullptr when not loaded
    int capacity = 0;
    int used = 0;   // bytes in use
    int lines = 0;  // 80-byte lines (images 0-2)
    bool modified = false;
    std::string path;
    char key[2][20] = {};  // the current lookup keys (set by select_day and the views)
};

// What a file held beyond its image: the lines that did not fit, as the file's own bytes.
struct ImageTail {
    uint8_t* file = nullptr;  // the file as read, kept while it has such lines
    int from = 0;             // those lines are the bytes from..to of file
    int to = 0;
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
};

ScheduleStore& store();
// index 0-3.
FileImage& file_image(int index);

void load_schedule_files();
void sort_image(int index);
// Saves every modified image; a failed save asks to retry or write a rescue file, and changes
// made to a file elsewhere meanwhile are merged in and shown.
void write_schedule_files();
// The same for a run from the shell, which asks nothing: false with the file and the reason at
// the first image that could not be saved (the images after it are not tried). A copy of each
// file to be written goes to the backups first (backups.h); without one no file is written.
bool save_schedule_files_from_shell(std::string& failure);
// On a hang-up or termination: the modified images to rescue files.
void rescue_schedule_images();
// The files whose rescue files a start offers to merge.
std::vector<RescueTarget> schedule_rescue_targets();
// True when the file exists but could not be read: its image is empty and never written.
bool refused_image(int index);
// For the long options run from a shell: the files that could not be used, named on stderr;
// true when there was one.
bool tell_unusable_files();
void release_images();
// Back to the state before loading (tests).
void store_reset();

// Lookups bounded by the image's used size; an image without data finds nothing.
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
// 1 when two more lines would still leave the image below its capacity (never for an image
// that cannot be written back).
bool image_has_room(int index);
// Appends a line and sorts the image (sets has-data and modified).
void append_line(int index, const uint8_t line[kLineSize]);
// Overwrites the line that holds offset (sets modified; no sort). An offset inside a line, as a
// lookup gives after a ";", names that whole line.
void replace_line(int index, int offset, const uint8_t line[kLineSize]);
// Removes the line that holds offset, moving the later lines down (sets modified).
void delete_line(int index, int offset);

// True when the file held more than its image could take; the lines that did not fit are
// kept and written back after the image's lines.
bool image_overflowed(int index);
