// The PC-98 keyboard's scan codes of the keys the programs and the front ends name: one
// vocabulary for the key decoders that make key events and the views that act on them.
#pragma once

#include <cstdint>

constexpr uint8_t kScanEsc = 0x00;
constexpr uint8_t kScanYen = 0x0D;
constexpr uint8_t kScanBs = 0x0E;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanQ = 0x10;
constexpr uint8_t kScanW = 0x11;
constexpr uint8_t kScanE = 0x12;
constexpr uint8_t kScanR = 0x13;
constexpr uint8_t kScanT = 0x14;
constexpr uint8_t kScanY = 0x15;
constexpr uint8_t kScanI = 0x17;
constexpr uint8_t kScanO = 0x18;
constexpr uint8_t kScanP = 0x19;
constexpr uint8_t kScanLeftBracket = 0x1B;
constexpr uint8_t kScanReturn = 0x1C;
constexpr uint8_t kScanA = 0x1D;
constexpr uint8_t kScanS = 0x1E;
constexpr uint8_t kScanD = 0x1F;
constexpr uint8_t kScanF = 0x20;
constexpr uint8_t kScanG = 0x21;
constexpr uint8_t kScanH = 0x22;
constexpr uint8_t kScanJ = 0x23;
constexpr uint8_t kScanL = 0x25;
constexpr uint8_t kScanRightBracket = 0x28;
constexpr uint8_t kScanZ = 0x29;
constexpr uint8_t kScanX = 0x2A;
constexpr uint8_t kScanC = 0x2B;
constexpr uint8_t kScanB = 0x2D;
constexpr uint8_t kScanN = 0x2E;
constexpr uint8_t kScanM = 0x2F;
constexpr uint8_t kScanComma = 0x30;
constexpr uint8_t kScanPeriod = 0x31;
constexpr uint8_t kScanSpace = 0x34;
constexpr uint8_t kScanRollUp = 0x36;
constexpr uint8_t kScanRollDown = 0x37;
constexpr uint8_t kScanIns = 0x38;
constexpr uint8_t kScanDel = 0x39;
constexpr uint8_t kScanUp = 0x3A;
constexpr uint8_t kScanLeft = 0x3B;
constexpr uint8_t kScanRight = 0x3C;
constexpr uint8_t kScanDown = 0x3D;
constexpr uint8_t kScanHome = 0x3E;
constexpr uint8_t kScanHelp = 0x3F;
constexpr uint8_t kScanKeypadComma = 0x4F;
constexpr uint8_t kScanKeypadPeriod = 0x50;
constexpr uint8_t kScanNfer = 0x51;
constexpr uint8_t kScanF1 = 0x62;  // f·1 to f·10 follow one after another
