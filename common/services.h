// Small services of the machine and the operating system: printer check, clock, files,
// memory, environment, directories, input method.
#pragma once

#include <cstddef>
#include <cstdint>

int prn_status();
// Sends the bytes to the printer ($ZK_PRINTER: a device, a file or "|command"); a command
// that does not end is given up when stop, asked now and then, says so. False when nothing
// configured took all of them.
bool prn_write(const void* data, std::size_t len, bool (*stop)());
void date_get(int& year, int& month, int& day, int& weekday);
void time_get(int& hour, int& minute, int& second);
// The clock buffers of the last calls: "00:00:00" and "0000/00/00".
const char* clock_time_text();
const char* clock_date_text();

int file_create(const char* name, int attribute);
int file_write_str(int handle, const char* text);
void file_close(int handle);
int file_exists(const char* name);

// Memory blocks for whole files and images: a zeroed block, or nullptr.
uint8_t* mem_alloc(std::size_t bytes);
void mem_free(uint8_t* block);

// Byte moves inside one block (offsets into it).
void far_move(std::size_t first, std::size_t last, std::size_t destination, uint8_t* block);
void far_put_line(std::size_t destination, const char* source, uint8_t* block);

int env_get(const char* name, char* out, std::size_t out_size);
const char* prog_path();
int dir_change(const char* path);
void zero_fill(void* buffer, std::size_t count);
void copy_trimmed(std::size_t count, const char* source, char* destination);
void path_strip_slash(char* path);
// Room for any path the host takes (its PATH_MAX), for buffers that hold one.
constexpr std::size_t kPathBufferSize = 4096;

// The home directory of the programs, with "/" between it and a file name added by
// home_path("ZK.DEF").
const char* home_directory();
void home_path(const char* name, char* out, std::size_t out_size);
// Makes the home directory (mode 0700, with the folders above it) when it is missing, for
// what writes into it; false when it cannot be made.
bool make_home_directory();

// Writes a data file whole through a temporary file; 1 on success, 0 with the old file
// untouched on failure.
int write_file_safely(const char* path, const void* data, std::size_t len);

// What runs when a hang-up or termination ends the program: it keeps unsaved work.
void set_end_rescue(void (*rescue)());

int fep_open();
void fep_close();
void fep_on();
void fep_off();
void fep_off_keep();
// The input method not yet looked for, as a program starts (tests).
void fep_reset();
