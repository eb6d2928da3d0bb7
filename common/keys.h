// Keyboard: key codes (scan code high, character low), the shift state, typeahead.
#pragma once

#include <cstdint>

#include "scan_codes.h"

// Text pasted into the terminal is for the line editor alone: these reads pass over it, so
// that a paste never acts as keys.
uint16_t key_wait();
uint16_t key_poll();
// Takes in the keys typed so far without waiting: true when ESC is among them, which leaves
// the queue with the keys typed before it.
bool key_escape_typed();
// True when a key is waiting (pasted text ahead of it is dropped); never waits.
bool key_ready();
uint8_t key_shift();
void key_flush();
void key_buffer_clear();
uint8_t key_scan_last();
// The next console character, or -1 when none is waiting. Pasted text comes here too, as
// console input does: this is the line editor's read, and key_pasted_last tells a pasted
// byte from a key.
int con_getc();
bool key_pasted_last();
void console_keys_set();
void console_keys_restore();
void break_keys_off();
void break_keys_restore();

// The answer a key gives to a Yes/No question: 1 for Y and RETURN, 0 for N, ESC and SPACE,
// -1 for any other key.
int yes_no_answer(uint8_t scan);

// SHIFT as the views see it: the state byte is exactly 1, 3, 5 or 7.
bool shift_held_for_views(uint8_t state);
// A modifier as the calendar browsing sees it: anything but 0, 2, 4 or 6.
bool modifier_held_for_calendar(uint8_t state);
