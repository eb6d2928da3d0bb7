// The address book's command line: what its arguments ask for, read for the whole run.
#pragma once

enum : int { kStartNone = 0, kStartTelephone = 1, kStartPager = 2, kStartNameSearch = 3 };

// What the command line asked for; read for the whole run.
struct AddressOptions {
    int start_mode = kStartNone;
    char search_text[26] = {};        // "A": at most 25 bytes, whole characters
    bool number_given = false;        // "S": the number for Tel1, dialled at once
    char number[40] = {};             // at most 39 bytes
    bool started_by_manager = false;  // "["
    bool keep_graphics = false;       // "@"
};

AddressOptions& address_options();
void address_options_reset();

// Each argument by its second character, from the last to the first, so that the first of
// two arguments that set the same thing wins. "D" sets the book's explicit path; a path
// longer than the book takes is kept empty rather than cut, so that it opens nothing.
void parse_address_command_line(int argc, const char* const* argv);
