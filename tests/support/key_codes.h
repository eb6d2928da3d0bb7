// Key presses by name, as the console library reads them: the scan code (scan_codes.h) in
// the high byte, the character the key gives in the low byte.
#pragma once

#include <cstdint>

#include "scan_codes.h"

namespace test_keys {

constexpr uint16_t key_code(uint8_t scan, char ch) {
    return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(ch));
}

// The arrows give the console's cursor characters, the keys without a character 0.
constexpr uint16_t kEsc = key_code(kScanEsc, 0x1B), kBs = key_code(kScanBs, 0x08),
                   kTab = key_code(kScanTab, 0x09), kReturn = key_code(kScanReturn, 0x0D),
                   kSpace = key_code(kScanSpace, ' '), kRollUp = key_code(kScanRollUp, 0),
                   kRollDown = key_code(kScanRollDown, 0), kIns = key_code(kScanIns, 0),
                   kDel = key_code(kScanDel, 0), kUp = key_code(kScanUp, 0x0B),
                   kLeft = key_code(kScanLeft, 0x08), kRight = key_code(kScanRight, 0x0C),
                   kDown = key_code(kScanDown, 0x0A), kHome = key_code(kScanHome, 0),
                   kHelp = key_code(kScanHelp, 0), kComma = key_code(kScanComma, ','),
                   kPeriod = key_code(kScanPeriod, '.'), kYen = key_code(kScanYen, '\\');

// The letters, typed without SHIFT.
constexpr uint16_t kA = key_code(kScanA, 'a'), kB = key_code(kScanB, 'b'),
                   kC = key_code(kScanC, 'c'), kD = key_code(kScanD, 'd'),
                   kE = key_code(kScanE, 'e'), kF = key_code(kScanF, 'f'),
                   kH = key_code(kScanH, 'h'), kI = key_code(kScanI, 'i'),
                   kL = key_code(kScanL, 'l'), kM = key_code(kScanM, 'm'),
                   kN = key_code(kScanN, 'n'), kO = key_code(kScanO, 'o'),
                   kP = key_code(kScanP, 'p'), kQ = key_code(kScanQ, 'q'),
                   kR = key_code(kScanR, 'r'), kS = key_code(kScanS, 's'),
                   kT = key_code(kScanT, 't'), kW = key_code(kScanW, 'w'),
                   kX = key_code(kScanX, 'x'), kY = key_code(kScanY, 'y'),
                   kZ = key_code(kScanZ, 'z');

}  // namespace test_keys
