// The two configuration files ZK.DEF and ZKMENU.DAT: the lookup primitives over an in-memory
// file, and the values both programs read from them.
#pragma once

#include <cstddef>
#include <string>

#include "config_keys.h"

// ---- Primitives over a block of len bytes (the data ends at a zero byte or at len). ----

// The value and line buffers of the configuration readers.
constexpr int kValueSize = 128;

// Reads the file into block (at most size - 1 bytes) and puts a zero byte after the data.
// Returns the number of bytes read, 0 when the file cannot be opened or is empty.
int load_config_file(const char* path, char* block, int size);

// Looks for the first line from start on that begins (after blanks and tabs) with key.
// Found: the value (tabs dropped, up to CR, LF, ";" or the end of data, at most value_size - 1
// bytes and never half a two-byte character) is copied into value, and the result is the
// offset just past the ";" when one ended the value, else the offset of the next line.
// Not found: 0.
int find_key(const char* block, int len, int start, const char* key, char* value, int value_size);
// The same lookup for an entry of a data file: the value is the whole rest of the line, ";"
// and tabs included, and the result the offset of the next line.
int find_entry(const char* block, int len, int start, const char* key, char* value, int value_size);
// The offset where the matching line starts, or 0 (also for a match on the first line).
int find_key_line(const char* block, int len, int start, const char* key);
// Copies the line at offset (at most 127 bytes and line_size - 1, up to CR, LF or the end of
// data, never half a two-byte character) into line and returns the offset of the next line.
int read_line(const char* block, int len, int offset, char* line, int line_size);
// The colour value of key's line: blanks skipped, at most two characters; a first character
// from "A" to 7Fh gives its code - 55 ("A"-"F": 10-15), else the decimal number of the two
// (digits only: a sign or other character ends it). fallback when no line has the key.
int read_colour(const char* block, int len, int fallback, const char* key);

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

struct ListEntry {
    bool valid = false;
    char label[50] = {};
    char data[50] = {};
    bool operator==(const ListEntry&) const = default;
};

struct FileListEntry {
    bool valid = false;
    char label[20] = {};
    char path[128] = {};
    bool cut = false;  // the line went past the 127 bytes kept: the path is not whole
    bool operator==(const FileListEntry&) const = default;
};

constexpr int kHolidaysPerMonth = 20;

struct PagerList {
    int count = 0;
    char first[kPagerEntries][50] = {};
    char second[kPagerEntries][50] = {};
    bool operator==(const PagerList&) const = default;
};

// Everything the configuration files set, with the defaults of a run without them.
struct Config {
    // ZK.DEF
    bool zk_def_read = false;
    Rgb back{6, 6, 6};
    bool beeps_on = true;
    bool flat_frames = false;  // "NT+" or /G

    // ZKMENU.DAT, schedule manager
    bool menu_read = false;
    int title_color = 5, sunday_color = 2, saturday_color = 5, holiday_color = 2,
        holiday2_color = 2, perholi_color = 4, info_color = 5, time_color = 5, event_color = 7;
    bool beep_change = false;
    bool numo_id = false;
    bool pr_mode_ck_off = false;
    bool print_pdf = false;  // "PRINT_FORMAT:PDF": the sheets as PDF
    bool fep_ctrl_off = false;
    bool has_pr_execute = false;
    char pr_execute[kValueSize] = {};
    bool today_blink = false;
    bool title_gr_off = false;         // "TITLE_GR:-"
    bool current_drive = true;         // "CURRENT_DRIVE:+", or no ZKMENU.DAT read
    bool holiday_year_ck_off = false;  // "HOLIDAY_YEAR_CK:-"
    bool old_holidays = false;         // "OLD_HOLIDAYS:+": the original's holiday table
    int sch_delete = 0;                // 0, or months 1-12
    // "DOS_LIMITS:+" (both programs): the files take no more than the DOS programs' images
    // held, for a folder still shared with them.
    bool dos_limits = false;
    char editor[kValueSize] = {};
    bool has_execute_command = false;
    char execute_command[kValueSize] = {};
    bool back_color_on = false;  // "BACK_COLOR:+"
    // menu_back is palette entry 0 in every case: without "BACK_COLOR:+" it is back.
    Rgb menu_back{6, 6, 6}, sub_back{7, 7, 7}, bar_back{5, 5, 5}, line_black{2, 2, 2},
        line_white{10, 10, 10}, wline_black{4, 4, 4}, wline_white{9, 9, 9};
    int holidays[12][kHolidaysPerMonth] = {};  // personal holidays, row m - 1 for month m
    bool has_application_list = false;
    ListEntry applications[kApplicationEntries];

    // ZKMENU.DAT, address program
    bool modem_atdt = false;
    bool cs_check_off = false;
    bool ntt = true;  // "NTT:-" switches it off
    bool an_extension = false;
    int redial_time = 5;
    int mas_wait = 4;
    char modem_init[kValueSize] = "ATQ0V1X4H0&C1";
    char dial_command[kValueSize] = "ATDPW";
    bool has_file_list = false;
    FileListEntry files[kFileListEntries];
    bool has_dial_list = false;
    ListEntry dials[kDialEntries];
    bool has_pager_list = false;
    PagerList pager_numbers;
    bool has_pager_messages = false;
    PagerList pager_messages;
    bool operator==(const Config&) const = default;
};

Config& config();
// Back to the defaults (tests, and each program before reading).
void config_reset();

// Flat frames and a black background: "NT+" in ZK.DEF, and the /G option. frame_style()
// follows flat_frames by itself (dark line colour 2 when flat).
void set_flat_frames();

// Paths from the environment (ZKDEF, ZKM_DAT) or the /M option longer than 127 bytes are
// refused: the file counts as missing, since a cut path would name another file. An empty
// variable counts as unset, as "SET NAME=" removes it on DOS.

// ZK.DEF from $ZKDEF or the home directory. Sets zk_def_read, back, beeps_on, flat_frames.
void read_zk_def();
// ZKMENU.DAT for the schedule manager: menu_path when not null (the /M option), else $ZKM_DAT,
// else the home directory. Keys, then the application list, then the personal holidays.
// Called after read_zk_def and the command line, which set the background menu_back starts from.
void read_manager_menu(const char* menu_path);
// ZKMENU.DAT for the address program: $ZKM_DAT, else the home directory. Keys, then the
// pager lists, the data-file list and the dial list. The address program sets its background
// only from a ZK.DEF it read: without one, back starts from 0, 0, 0 here.
void read_address_menu();

// The path that was tried for ZKMENU.DAT (empty when refused); config().menu_read says
// whether it was read.
const char* menu_file_path();
// The same for ZK.DEF, after read_zk_def.
const char* zk_def_file_path();
// The file at the path the readers tried, as far as they read it (its block, up to a zero
// byte); empty when missing, empty or unreadable.
std::string config_file_text(ConfigFile file);
