// The sheets as PDF: chosen by PRINT_FORMAT:PDF in ZKMENU.DAT or ZK_PRINT_FORMAT=pdf, for
// printers and viewers that take PDF (CUPS's lp) instead of the dot-matrix byte stream.
#pragma once

#include <string>

#include "calendar.h"

// True when C and F make PDF.
bool sheets_as_pdf();

// The PDF of build_sheet(kind, date) into pdf; false with the reason in error.
bool sheet_pdf(int kind, const Date& date, std::string& pdf, std::string& error);
