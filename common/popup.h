// The standard and the wide dialog boxes. They do not nest: one text and one graphics save
// slot keep what lies under the open box. The address program's standard box saves a
// narrower strip (console_program()).
#pragma once

void popup_open();
void popup_close();
void popup_wide_open(int two_buttons);
void popup_wide_close();
void message_box(const char* text1, const char* text2);
