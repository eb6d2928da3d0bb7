// The one-line text field editor: edits a NUL-terminated Shift-JIS buffer in place on the
// text screen, keeping two-byte characters whole, and tells how the field was left.
//
// A field starts at (column, line); width is the size of the buffer in bytes, so the text
// holds at most width - 1 bytes. Widths above 128 are treated as 128 (the editor's scratch
// area); a width below 1 leaves the buffer untouched and returns 0 at once. overwrite is 0
// for insert mode, anything else for overwrite mode.
#pragma once

#include <cstdint>

// 1 when finished with RETURN, 0 when cancelled with ESC.
int line_input(int column, int line, char* text, int width, int offset, int overwrite);

// 1 finished, 0 cancelled, FFFFh for HOME/CLR, or the key code of a key that leaves the
// field (3A00h and 3D00h for the up and down arrows, CTRL+E, CTRL+X, CTRL+J, ...).
uint16_t form_input(int column, int line, char* text, int width, int offset, int overwrite);

// As form_input, and also leaves with TAB, CTRL+Y, CTRL+N, HOME/CLR (3E00h) and HELP (3F00h);
// ESC gives 0 on an untouched field and FFFFh once the text was changed.
uint16_t form_input_ex(int column, int line, char* text, int width, int offset, int overwrite);

// Brackets a field entry: shows the cursor at the cell and switches the input method on
// (not when the configuration keeps it off); input_end hides the cursor and switches it off.
void input_begin(int column, int line);
void input_end();
