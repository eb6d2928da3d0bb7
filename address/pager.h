// The pager sender: a pager number and a numeric message chosen from the configured lists or
// typed, dialled through the modem and keyed in as touch tones.
#pragma once

#include <string>
#include <string_view>

struct Config;

// Runs the pager screen until the user leaves it.
void pager_mode();

// One transmission: ready the modem, dial the paging service, key in the message, hang up.
void page_send(const char* number, const char* message);

// Waits for the modem's "OK" and shows status message ok (white) or, when the user stopped
// the wait, fail (red, between two long beeps): 0 on "OK", 1 when stopped.
int page_step(int ok, int fail);

// The paging service's free-message form of a message (at most 60 characters): "-" as "*2",
// "[" and "(" as "*4", "]" and ")" as "*6", "U" and "u" as "*5", a space as "*8".
std::string ntt_convert(std::string_view message);
// The service's dial command: the dial prefix, the number, then a pause and back to command
// mode (",;").
std::string page_service_command(const Config& c, std::string_view number);
// The message, always tone-dialled: "ATDT", MAS_WAIT pauses, the message (converted and ended
// with "##" when NTT is on) and ";".
std::string page_message_command(const Config& c, std::string_view message);
// The pager sender's initialisation command: MODEM_INIT, or the extension's own.
std::string_view page_init_command(const Config& c);
