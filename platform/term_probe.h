// How wide the terminal draws East Asian ambiguous-width glyphs, asked once at start: a
// probe glyph at the top left, then a cursor position report (CSI 6n) says where the cursor
// went. ZK_AMBIGUOUS_WIDTH=1 or 2 answers instead of the terminal.
#pragma once

#include <string>

#include "east_asian_width.h"

namespace pc98 {

// Takes the first cursor position report (ESC [ row ; column R) out of bytes and returns
// its column; 0 when bytes hold none (yet).
int take_cursor_report(std::string& bytes);

// How the terminal draws ambiguous-width glyphs; Unanswered when it gave no answer within
// 200 ms. Bytes that arrived with the answer and are not part of it (keys typed meanwhile)
// are appended to typed_ahead. in_fd is non-blocking.
AmbiguousWidth ask_ambiguous_width(int in_fd, int out_fd, std::string& typed_ahead);

}  // namespace pc98
