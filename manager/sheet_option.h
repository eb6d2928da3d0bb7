// zkmanag --sheet monthly|weekly [YYYY-MM-DD] [--pdf FILE] [--prn FILE]: the sheet of a
// month or a week made from the shell, with no terminal, as PDF or as the .PRN text.
#pragma once

// The long option found at argv[at]; the exit status: 0, 1 when a file could not be used or
// written or the PDF not made, 2 for arguments it does not take.
int sheet_option(int argc, const char* const* argv, int at);
