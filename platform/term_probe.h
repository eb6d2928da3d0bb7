// What the terminal is asked once at start, in one round trip before the screen is first
// cleared: whether it has synchronized output (DECRQM for DEC mode 2026), and how wide it
// draws East Asian ambiguous-width glyphs and the DEC line set (a probe glyph of each at the
// top left, then a cursor position report, CSI 6n, says where the cursor went). Terminals answer in
// order, so the mode's answer, if any, is in before the report. ZK_AMBIGUOUS_WIDTH=1 or 2 answers
// the width instead of the terminal, and nothing is asked.
#pragma once

#include <string>

#include "east_asian_width.h"

namespace pc98 {

// Takes the first cursor position report (ESC [ row ; column R) out of bytes and returns
// its column; 0 when bytes hold none (yet).
int take_cursor_report(std::string& bytes);

// Takes the first report of mode 2026 (ESC [ ? 2026 ; state $ y) out of bytes; true when
// there was one and it says the mode can be set and reset.
bool take_synchronized_output_report(std::string& bytes);

struct TerminalAnswers {
    AmbiguousWidth ambiguous = AmbiguousWidth::Unanswered;
    bool line_set_narrow = true;  // the DEC line set is drawn one cell wide
    bool synchronized_output = false;
};

// The ambiguous width (Unanswered when the terminal gave no answer within 200 ms), the line
// set's (narrow unless told otherwise, also where ZK_AMBIGUOUS_WIDTH answers) and
// synchronized output (false without an answer). Bytes that arrived with the answers and
// are not part of them (keys typed meanwhile) are appended to typed_ahead. in_fd is
// non-blocking.
TerminalAnswers ask_terminal(int in_fd, int out_fd, std::string& typed_ahead);

}  // namespace pc98
