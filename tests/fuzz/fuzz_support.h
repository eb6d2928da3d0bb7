// What the fuzz targets share: the headless machine, whose every wait for a key is answered
// with ESC so that a message box never stops a run, and a home directory of their own for the
// data files they write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fuzz {

// Once per process: the headless front end, a fresh $ZK_HOME under $TMPDIR (removed at exit),
// and none of the variables that would point a reader at another file.
void start_headless_home();

std::string home_file(const char* name);
void write_home_file(const char* name, std::string_view bytes);
// The file's bytes; empty when it cannot be read.
std::string read_home_file(const char* name);

// The bytes of the character at text[i] as the console library pairs them: a lead byte takes
// the byte after it whatever it is, and a lead byte with none after it makes no character (0).
std::size_t char_length(std::string_view text, std::size_t i);
// True when text[0..length) ends on a character boundary.
bool ends_whole(std::string_view text, std::size_t length);

}  // namespace fuzz
