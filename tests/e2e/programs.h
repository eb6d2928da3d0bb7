// How the end-to-end tests start the programs and build the files they read.
#pragma once

#include <string>
#include <vector>

#include "term_session.h"

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// A schedule-file line: the text blank-padded to 78 bytes, then CR LF.
std::string schedule_line(const std::string& text);
// An address-file line: the text blank-padded to 48 bytes, then CR LF.
std::string address_field(const std::string& text);

// The manager finds no loader area of the test's own, so that only its loader's counts.
std::vector<std::string> manager_env(const std::string& home);
// The loader under faketime, so that today is Monday 21 December 2026.
TermSession start_manager(const std::string& home, const std::string& option = "");

// No test may open a real serial port: tests that talk to a modem name their own device.
std::vector<std::string> address_env(const std::string& home,
                                     const std::string& serial = "/nonexistent/zk-test-serial");
