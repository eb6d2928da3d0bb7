// Shift-JIS helpers of the console library.
#pragma once

#include <cstddef>

bool sjis_is_lead(unsigned char byte);
void sjis_cut(char* text, int n);

// A text of the programs, written in the source as UTF-8, in Shift-JIS. The conversion is
// done once per text and kept for the whole run.
const char* sj(const char* utf8);
