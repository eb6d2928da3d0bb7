// Starting other programs: the command line and state block left with the loader, which
// runs the command after the manager has ended and then starts the manager again.
//
// Text taken from an entry and file paths appended to a configured command go to the shell
// as single quoted arguments, so that blanks, quotes or ";" in them cannot change the
// command; the configured command texts themselves run as written.
#pragma once

#include <cstddef>
#include <cstdint>

// plain: the command as it is; suite: " /G" (flat frames) and " /@" added, the graphics plane
// handed over; application: the command as it is, the plane not handed over.
enum : int { kFormPlain = 0, kFormSuite = 1, kFormApplication = 2 };
// What launch_with_entry_text starts.
enum : int { kEntryCommand = 0, kEntryTelephone = 1, kEntryAddress = 2 };

constexpr std::size_t kLaunchBufferSize = 128;
// What the loader's command tail holds of a command.
constexpr std::size_t kCommandLimit = 125;

// Applies the form, hands over the 50-byte state block and leaves the command with the
// loader. 1 when the loader took it, 0 without a loader. The caller then ends the program.
int launch_program(const char* command, const uint8_t* state_block, int form);
// A launch from Today mode: the state block brings the restarted manager back to the day
// shown; the start mode becomes Today, so that the view's -1 ends the program, and old-data
// mode goes off, so that this run writes its data normally.
int launch_for_day(const char* command, int form);
// The launch of kind with the bracketed text of the listed entry (side 0 personal, else
// personal events). 0 when the telephone kind finds no number: the user is told, nothing is
// launched.
int launch_with_entry_text(int side, int index, int kind);
// The configured editor on the event file; without EDITOR, $VISUAL, $EDITOR or vi. 0 when
// nothing was launched (no loader, or a path too long for the command tail, which is told).
int run_editor_on_events();
// The PR_EXE dialog, then the PR_EXECUTE command with the chosen print file's path left with
// the loader: 1 when a file was chosen, 0 when none was or the whole path does not fit
// (which is told).
int launch_print_file();
// The application list window; the index of the chosen entry, or -1.
int run_application_list();
