// The month or week shown, on the printer in its kanji mode or as a Shift-JIS text file
// (MONTHLY.PRN, WEEKLY.PRN) for a print program started later.
#pragma once

#include <string>

#include "calendar.h"

// The file of the sheet kind with the extension (".PRN", ".PDF"): MONTHLY or WEEKLY in
// $ZK_HIST, else in the home directory; empty when the folder is longer than any path the
// host takes, since a cut path would name another folder.
std::string sheet_file_path(int kind, const char* extension);

// Prints the sheet of build_sheet(kind, date) in the wide dialog box, as the printer's byte
// stream or, when sheets_as_pdf(), as PDF. 1 when printed; 0 when the printer is not ready
// (checked for the byte stream unless PR_MODE_CK_OFF), there is no personal data at all, the
// PDF cannot be made or the printer did not take the bytes, each told in the box.
int print_sheet(int kind, const Date& date);

// Writes the sheet to MONTHLY.PRN or WEEKLY.PRN in $ZK_HIST or the home directory, in the
// standard dialog box, and MONTHLY.PDF or WEEKLY.PDF beside it when sheets_as_pdf(). 1 when
// written, 0 when a file could not be written or the PDF not made.
int write_sheet_file(int kind, const Date& date);
