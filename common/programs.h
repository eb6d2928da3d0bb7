// The running program and the programs it starts: the screen's start and end around main(),
// the process id, and commands run through the shell.
#pragma once

// Opens the screen named by ZK_DISPLAY (the terminal by default) with the window's title;
// false with a message on stderr when it cannot (no terminal, say).
bool screen_start(const char* title);
// Gives the display back as it was; safe to call more than once.
void screen_stop();

int process_id();

// Runs the command with /bin/sh -c and waits for it: its exit status, 128 + the signal that
// ended it, or -1.
int run_shell_command(const char* command);
// The same for a command that takes the terminal: the screen is presented and handed over
// for as long as it runs.
int run_shell_command_on_screen(const char* command);
