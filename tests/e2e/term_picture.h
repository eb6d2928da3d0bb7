// What a terminal shows, as a picture and as text: the emulator's cells drawn with Unifont
// (8 x 16 pixels a cell) into a PNG, and a plain-text dump of every cell's character and
// colours that golden files can keep.
#pragma once

#include <string>

class TermSession;

// Writes the session's screen as a PNG; false when it cannot be written.
bool write_terminal_picture(const TermSession& t, const std::string& path);

// One line per row of characters, then one line per row of colours: each cell as a letter
// standing for its foreground and background pair, with the pairs listed at the end.
std::string terminal_dump(const TermSession& t);
