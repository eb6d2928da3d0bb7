// How the end-to-end tests start the programs and build the files they read.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/files.h"
#include "term_session.h"

void write_file(const std::string& path, const std::string& bytes);

// A schedule-file line: the text blank-padded to 78 bytes, then CR LF.
std::string schedule_line(const std::string& text);
// Schedule-file lines from UTF-8 texts.
std::string sjis_lines(std::initializer_list<const char*> texts);
// An address-file line: the text blank-padded to 48 bytes, then CR LF.
std::string address_field(const std::string& text);
// A record from UTF-8 fields: Read, Name, Post, Tel1, Tel2, Addr, Note.
std::string address_record(std::initializer_list<const char*> fields);
// The line that ends an address file.
inline const std::string kAddressEnd = "ADDRES_DAT_END:\r\n";

// The folder that XDG_STATE_HOME names for the programs started in home by the environments
// below, one temporary folder per home: the backups that imports and syncs keep go to
// state_home(home) + "/zk/backups", never to the state folder of the user running the tests.
std::string state_home(const std::string& home);
// The names in that backup folder, sorted; none when it is not there.
std::vector<std::string> backup_names(const std::string& home);

// Today is Monday 21 December 2026 for the manager and its loader: libfaketime is preloaded
// by the environment, not through the faketime wrapper, which refuses to start when a
// semaphore named after its pid is still there from a killed wrapper of the same pid.
// The manager finds no loader area of the test's own, so that only its loader's counts.
std::vector<std::string> manager_env(const std::string& home);
// The loader, with the start option if one is given.
std::vector<std::string> manager_argv(const std::string& option = "");
TermSession start_manager(const std::string& home, const std::string& option = "",
                          const std::vector<std::string>& extra_env = {});

// A command for shell_run: program with its options in the environment env (as words for
// env(1)), without standard input, its stderr with its stdout.
std::string shell_command(const std::vector<std::string>& env, const char* program,
                          const std::string& options);
// The same run as a user that permissions bind (nobody, when the tests run as root), from a
// copy of the programs that user may run.
std::string shell_command_as_other(const std::vector<std::string>& env, const char* program,
                                   const std::string& options);
// The same without any redirection, for a test that makes its own.
std::string program_command(const std::vector<std::string>& env, const char* program,
                            const std::string& options);

// The modem's pauses of seconds at rate times the speed: libfaketime runs the program's
// clocks, the monotonic one too, and its poll() timeouts that fast. The terminal is not asked
// for the width of ambiguous characters, as its answer would come too late.
std::vector<std::string> modem_env(const std::string& home, const std::string& serial,
                                   int rate = 50);

// No test may open a real serial port: tests that talk to a modem name their own device.
std::vector<std::string> address_env(const std::string& home,
                                     const std::string& serial = "/nonexistent/zk-test-serial");
