// Which program runs the console library, and its end on a fault it cannot go on from.
#pragma once

// Which program runs the library: a few operations differ between the two (the address
// program's standard box, the line editor's field width and end rule).
enum class ConsoleProgram { Manager, Address };
ConsoleProgram console_program();
void console_set_program(ConsoleProgram program);

// Ends the program at once with a red message on line 7 (the dialog save failures).
[[noreturn]] void console_fatal(const char* message);
