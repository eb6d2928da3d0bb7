// The telephone: a voice call dialled by the modem from the dial list, a typed number or a
// telephone field of the current record, redialled while the line is busy until the user
// takes the call or stops.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Config;

// Where the number comes from.
enum : int { kDialFromList = 0, kDialTel1 = 1, kDialTel2 = 2 };

// The dial attempts cycle through 0-5; from the fourth on ("later") the number is dialled
// after a "-".
constexpr int kDialAttempts = 6;
constexpr int kFirstLaterAttempt = 3;

// Runs the telephone screen with a source until the call is left; the caller redraws.
void telephone(int source);

// The number of a field: its bytes up to the first space, CR, LF or its end (at most 48),
// copied with the space that ended it into out (bounded by out_size). Returns the length
// of the number, 0 when there is none.
int extract_number(const char* field, char* out, std::size_t out_size);

// The dial prefix of the settings: DIAL_COMMAND for pulse dialling on an outside line,
// else "ATDP0,", "ATDTW" or "ATDT0,".
std::string dial_prefix(const Config& c);
// The dial command of an attempt (0-5): the prefix and the number, joined by "-" from the
// fourth attempt on.
std::string dial_command(const Config& c, std::string_view number, int attempt);
// The dialler's initialisation command: MODEM_INIT, or the extension's own.
std::string_view dial_init_command(const Config& c);

// Seconds from the noted time of day to now, across midnight, so that any redial time ends.
int seconds_since(int noted_hour, int noted_minute, int noted_second, int hour, int minute,
                  int second);
