// The standard and the wide dialog boxes. They do not nest: one text and one graphics save
// slot keep what lies under the open box. The address program's standard box saves a
// narrower strip (console_program()).
#pragma once

void popup_open();
void popup_close();
void popup_wide_open(int two_buttons);
void popup_wide_close();
void message_box(const char* text1, const char* text2);

// Save what lies under a window into the save slots, or end the program with the message
// of the failed slot (a busy slot means a window is already open).
void save_graphics_or_end(int x1, int y1, int x2, int y2);
void save_text_or_end(int column1, int line1, int column2, int line2);
