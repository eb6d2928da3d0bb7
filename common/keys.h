// Keyboard: key codes (scan code high, character low), the shift state, typeahead.
#pragma once

#include <cstdint>

// Scan codes of the keys the programs use.
enum : uint8_t {
    kScanEsc = 0x00,
    kScanYen = 0x0D,
    kScanBs = 0x0E,
    kScanTab = 0x0F,
    kScanQ = 0x10,
    kScanW = 0x11,
    kScanE = 0x12,
    kScanR = 0x13,
    kScanT = 0x14,
    kScanY = 0x15,
    kScanI = 0x17,
    kScanO = 0x18,
    kScanP = 0x19,
    kScanLeftBracket = 0x1B,
    kScanReturn = 0x1C,
    kScanA = 0x1D,
    kScanS = 0x1E,
    kScanD = 0x1F,
    kScanF = 0x20,
    kScanG = 0x21,
    kScanH = 0x22,
    kScanJ = 0x23,
    kScanL = 0x25,
    kScanRightBracket = 0x28,
    kScanZ = 0x29,
    kScanX = 0x2A,
    kScanC = 0x2B,
    kScanB = 0x2D,
    kScanN = 0x2E,
    kScanM = 0x2F,
    kScanComma = 0x30,
    kScanPeriod = 0x31,
    kScanSpace = 0x34,
    kScanRollUp = 0x36,
    kScanRollDown = 0x37,
    kScanIns = 0x38,
    kScanDel = 0x39,
    kScanUp = 0x3A,
    kScanLeft = 0x3B,
    kScanRight = 0x3C,
    kScanDown = 0x3D,
    kScanHome = 0x3E,
    kScanHelp = 0x3F,
    kScanKeypadComma = 0x4F,
    kScanKeypadPeriod = 0x50,
    kScanNfer = 0x51,
};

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
