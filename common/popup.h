// The standard and the wide dialog boxes.
#pragma once

// Which program draws: the address program's standard box saves a narrower strip.
enum class Program { Manager, Address };
void popup_set_program(Program program);

void popup_open();
void popup_close();
void popup_wide_open(int two_buttons);
void popup_wide_close();
void message_box(const char* text1, const char* text2);
