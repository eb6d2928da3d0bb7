// The screens of both programs as a user reaches them from the start screen, for the golden
// dumps and for zkscreencheck's terminal pictures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "term_session.h"

struct Screen {
    const char* name;
    bool address;      // the address book, else the schedule manager
    const char* keys;  // typed on the start screen, a pause after each
};

extern const std::vector<Screen> kTerminalScreens;

// The program of the screen started on home, with ZK_AMBIGUOUS_WIDTH=width ("" lets the
// program ask the terminal) and the variables of extra_env ("NAME=value"), its keys typed
// and the screen settled.
std::unique_ptr<TermSession> open_screen(const Screen& s, const std::string& home,
                                         const std::string& width,
                                         const std::vector<std::string>& extra_env = {});
