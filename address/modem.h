// The Hayes modem as the dialer and the pager sender talk to it: command lines out through the
// serial port, and waits for a word of the modem's answer that the user can stop from the
// keyboard.
#pragma once

#include <cstdint>
#include <span>

// The answer seen during one wait: the last 48 bytes received, so that a word keeps being
// found however much came before it.
constexpr int kResponseSize = 49;
struct ModemResponse {
    char bytes[kResponseSize] = {};
    int length = 0;
};

void response_clear(ModemResponse& response);
// Appends a byte; a full buffer drops its oldest byte first.
void response_append(ModemResponse& response, uint8_t byte);
bool response_has(const ModemResponse& response, const char* text);

// Queues the text's bytes on the serial port.
void modem_send(const char* text);
// The text followed by CR.
void modem_send_line(const char* text);

// The start of every call: a lone CR ends whatever command an earlier call left unfinished at
// the modem, the modem has pause_ms to answer it, and that answer is forgotten, so that the
// next wait sees only the answer to the next command.
void modem_fresh_line(int pause_ms);

// Waits until text arrives: 0. ESC, Q or RETURN stop the wait: 1. Other keys are ignored;
// each key clicks when beeps are on. There is no time limit.
int modem_wait(const char* text);
// The same wait, stopped by the keys of the given scan codes.
int modem_wait_until(const char* text, std::span<const uint8_t> stop_scans);

// Opens the serial port as the modem's line: 1200 bits per second, 8 data bits, no parity,
// 1 stop bit, RTS/CTS. false when the device is missing or unusable.
bool modem_line_open();
// Why the line could not be opened, in red on line 25 (the host's own words, cut to the
// line).
void show_line_error();

// The response buffer of the last wait (tests).
const ModemResponse& modem_response();
