// The event file's lines as the user keeps them: any length, each with its own line end, in
// date order ("12/24 Xmas eve ;comment"). New lines go into that order; every other line stays
// byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "merge.h"

// month * 100 + day of a line that starts with a date ("12/24", "1/5"); none for others.
std::optional<int> event_line_day(std::string_view line);

// file with line (its bytes and CR LF) before the first line of a later date, else at the end
// (before an end-of-file mark).
std::string with_event_line(std::string_view file, const std::string& line);

// True when file has a line of these bytes, whatever its line end.
bool has_event_line(std::string_view file, std::string_view line);

// The data-file layer's split and join: one unit per line with its line end; a joined line out
// of date order goes before the first line of a later date.
bool split_event_lines(std::string_view bytes, Units& units);
std::string join_event_lines(const Units& units);
