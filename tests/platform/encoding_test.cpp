#include "encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

namespace pc98 {
namespace {

struct PairCase {
    uint16_t sjis;
    char32_t unicode;  // 0: no Unicode form
};

class PairToUnicode : public testing::TestWithParam<PairCase> {};

TEST_P(PairToUnicode, MapsThePc98RowsAndCp932) {
    const PairCase& c = GetParam();
    EXPECT_EQ(sjis_pair_to_unicode(c.sjis >> 8, c.sjis & 0xFF), c.unicode) << std::hex << c.sjis;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PairToUnicode,
    testing::Values(PairCase{0x8540, U'!'},      // first one-cell code: half-width ASCII
                    PairCase{0x857B, U'¥'},      // ASCII 5Ch as the PC-98 font draws it
                    PairCase{0x859F, U'｡'},      // half-width katakana row starts at A1h
                    PairCase{0x85DD, U'ﾟ'},      // ... and ends at DFh
                    PairCase{0x8643, U'─'},      // first ruled line
                    PairCase{0x8644, U'━'},      // heavy set of the printed sheets
                    PairCase{0x867E, U'┻'},      // last before the trail byte gap at 7Fh
                    PairCase{0x8680, U'┼'},      // first after the gap
                    PairCase{0x868F, U'╋'},      // last ruled line
                    PairCase{0x8690, 0},         // past the ruled lines
                    PairCase{0x84AA, U'━'},      // CP932's own two-cell box line
                    PairCase{0x889F, U'亜'},     // first kanji
                    PairCase{0x8740, U'①'},      // NEC special row
                    PairCase{0xEB40, 0},         // unassigned in CP932
                    PairCase{0x8140 + 0x3F, 0},  // trail byte 7Fh is never a trail
                    PairCase{0xA040, 0}));       // A0h is never a lead

struct ByteCase {
    uint8_t byte;
    char32_t unicode;
};

class ByteToUnicode : public testing::TestWithParam<ByteCase> {};

TEST_P(ByteToUnicode, DrawsAsThePc98Font) {
    EXPECT_EQ(sjis_byte_to_unicode(GetParam().byte), GetParam().unicode);
}

INSTANTIATE_TEST_SUITE_P(Table, ByteToUnicode,
                         testing::Values(ByteCase{0x41, U'A'}, ByteCase{0x20, U' '},
                                         ByteCase{0x5C, U'¥'}, ByteCase{0x7E, U'‾'},
                                         ByteCase{0xA1, U'｡'}, ByteCase{0xDF, U'ﾟ'},
                                         ByteCase{0x1B, 0}, ByteCase{0x7F, 0}, ByteCase{0x80, 0},
                                         ByteCase{0xA0, 0}, ByteCase{0xFD, 0}));

struct Utf8Case {
    const char* utf8;
    const char* sjis;
};

class Utf8ToSjis : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToSjis, Converts) {
    EXPECT_EQ(utf8_to_sjis(GetParam().utf8), GetParam().sjis);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8ToSjis,
                         testing::Values(Utf8Case{"\\", "\x5C"}, Utf8Case{"¥", "\x5C"},
                                         Utf8Case{"~", "\x7E"}, Utf8Case{"‾", "\x7E"},
                                         Utf8Case{"ｱﾞ", "\xB1\xDE"},
                                         Utf8Case{"漢字A",
                                                  "\x8A\xBF\x8E\x9A"
                                                  "A"},
                                         Utf8Case{"━", "\x84\xAA"},  // CP932's form comes first
                                         Utf8Case{"┄", "\x86\x47"},  // only the PC-98 has it
                                         Utf8Case{"a😀b", "a?b"},     // no Shift-JIS form
                                         Utf8Case{"a\xFF\xC3"
                                                  "b",
                                                  "a??b"},              // malformed UTF-8
                                         Utf8Case{"\xE3\x81", "??"}));  // cut short

TEST(SjisToUtf8, ShowsPc98FormsAndMarksWhatHasNone) {
    EXPECT_EQ(sjis_to_utf8("a\\~\xB1\x85\x40\x86\x44\x88\x9F\r\n"), "a¥‾ｱ!━亜\r\n");
    EXPECT_EQ(sjis_to_utf8("\xEB\x40"
                           "x"),
              "?x");
    EXPECT_EQ(sjis_to_utf8("x\x88"), "x?");     // a lead byte with nothing after it
    EXPECT_EQ(sjis_to_utf8("\x88\x20"), "? ");  // not a trail byte: taken on its own
}

// Text of other programs is taken only when every byte is a character of its code.
struct IncomingCase {
    bool iso2022jp;
    const char* in;
    const char* utf8;  // nullptr: refused
};

class IncomingText : public testing::TestWithParam<IncomingCase> {};

TEST_P(IncomingText, IsTakenWhole) {
    const IncomingCase& c = GetParam();
    std::string out;
    const bool ok = c.iso2022jp ? iso2022jp_to_utf8(c.in, out) : sjis_to_utf8_exact(c.in, out);
    EXPECT_EQ(ok, c.utf8 != nullptr) << c.in;
    if (ok && c.utf8 != nullptr) {
        EXPECT_EQ(out, c.utf8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IncomingText,
    testing::Values(IncomingCase{false, "a\\~\xB1\x83\x5C\xFB\xFC\r\n", "a\\~ｱソ髙\r\n"},
                    IncomingCase{false, "\x88", nullptr},      // a lead at the end
                    IncomingCase{false, "\x88\x20", nullptr},  // no second byte
                    IncomingCase{false, "\x80", nullptr}, IncomingCase{false, "\xA0", nullptr},
                    IncomingCase{false, "\xFD", nullptr},
                    IncomingCase{false, "\xEB\x40", nullptr},  // unassigned
                    IncomingCase{true, "a\x1B$B;3\x1B(J\\\x1B(I2\x1B(B~", "a山\\ｲ~"},
                    IncomingCase{true, "\x1B$@;3ED\x1B(B", "山田"},
                    IncomingCase{true, "\x1B$B;", nullptr},          // half a character
                    IncomingCase{true, "\x1B$(D0!\x1B(B", nullptr},  // JIS X 0212
                    IncomingCase{true, "\x1B(I\x60", nullptr},       // past the katakana
                    IncomingCase{true, "a\x0E", nullptr},            // a shift
                    IncomingCase{true, "\xB1", nullptr}));           // 8-bit

// Every character CP932 knows comes back from UTF-8 as itself, half-width katakana as
// single bytes.
TEST(Encoding, EveryCp932CharacterRoundTrips) {
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            char32_t c =
                sjis_pair_to_unicode(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
            if (c == 0) continue;
            std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
            std::string utf8 = sjis_to_utf8(sjis);
            std::string back = utf8_to_sjis(utf8);
            ASSERT_EQ(sjis_to_utf8(back), utf8) << std::hex << lead << ' ' << trail;
            ++checked;
        }
    }
    EXPECT_GT(checked, 7000);
    for (int b = 0xA1; b <= 0xDF; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8_to_sjis(sjis_to_utf8(one)), one) << std::hex << b;
    }
}

// The conversion tables are made from the C library's CP932 when the programs are built; they
// must say what iconv says now, in both directions.
std::string iconv_of(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    char buf[16];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char* dst = buf;
    size_t room = sizeof buf;
    const bool ok = cd != reinterpret_cast<iconv_t>(-1) &&
                    iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return ok ? std::string(buf, static_cast<size_t>(dst - buf)) : std::string();
}

bool in_ibm_rows(const std::string& sjis) {
    const unsigned code = static_cast<uint8_t>(sjis[0]) << 8 | static_cast<uint8_t>(sjis[1]);
    return code >= 0xFA40 && code <= 0xFC4B;
}

bool in_nec_selected_rows(const std::string& sjis) {
    const unsigned code = static_cast<uint8_t>(sjis[0]) << 8 | static_cast<uint8_t>(sjis[1]);
    return code >= 0xED40 && code <= 0xEEFC;
}

// What CP932 reads both ways, except that characters CP932 writes in its IBM rows
// (FA40h-FC4Bh) are written with another code it reads as the same character.
TEST(Encoding, SaysWhatTheCLibrarysCp932Says) {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            uint8_t row, column;
            sjis_to_jis(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail), row, column);
            if ((lead > 0x9F && lead < 0xE0) || trail == 0x7F || jis_row_is_half_width(row))
                continue;
            const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string want = iconv_of("UTF-32LE", "CP932", sjis);
            char32_t c = 0;
            if (want.size() == 4) std::memcpy(&c, want.data(), 4);
            ASSERT_EQ(sjis_pair_to_unicode(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)),
                      c)
                << std::hex << lead << ' ' << trail;
        }
    }
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string utf8;
        append_utf8(utf8, c);
        const std::string want = iconv_of("CP932", "UTF-8", utf8);
        const bool ruled_line = c >= 0x2500 && c <= 0x254B;
        if (want.empty() && ruled_line) continue;  // the PC-98's own row 2Bh
        const std::string got = utf8_to_sjis(utf8);
        if (want.size() == 2 && in_ibm_rows(want)) {
            // The PC-98's code instead: one that the C library reads as the same character.
            ASSERT_EQ(got.size(), 2u) << std::hex << uint32_t{c};
            EXPECT_FALSE(in_ibm_rows(got)) << std::hex << uint32_t{c};
            EXPECT_EQ(iconv_of("UTF-8", "CP932", got), utf8) << std::hex << uint32_t{c};
            continue;
        }
        ASSERT_EQ(got, want.empty() ? "?" : want) << std::hex << uint32_t{c};
    }
}

// The PC-98 has no IBM rows: what CP932 writes there is written with the NEC-selected IBM
// extension rows ED/EE, or with NEC row 13 where the PC-98 has the character there, and
// what CP932 writes elsewhere stays.
struct Pc98FormCase {
    const char* utf8;
    uint16_t sjis;
};

class Pc98Forms : public testing::TestWithParam<Pc98FormCase> {};

TEST_P(Pc98Forms, AreWrittenForTheIbmRows) {
    const Pc98FormCase& c = GetParam();
    const std::string want{static_cast<char>(c.sjis >> 8), static_cast<char>(c.sjis & 0xFF)};
    EXPECT_EQ(utf8_to_sjis(c.utf8), want) << c.utf8;
    // Read back, the code is the same character again.
    EXPECT_EQ(sjis_to_utf8(want), c.utf8) << std::hex << c.sjis;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pc98Forms,
    testing::Values(Pc98FormCase{"髙", 0xEEE0},   // CP932's FBFC
                    Pc98FormCase{"纊", 0xED40},   // the first kanji of the rows, FA5C
                    Pc98FormCase{"黑", 0xEEEC},   // the last, FC4B
                    Pc98FormCase{"∵", 0x81E6},    // JIS X 0208 as before
                    Pc98FormCase{"≒", 0x81E0},    // the same
                    Pc98FormCase{"Ⅰ", 0x8754},    // row 13, not FA4A
                    Pc98FormCase{"Ⅹ", 0x875D},    // ... to the tenth
                    Pc98FormCase{"ⅰ", 0xEEEF},    // CP932's FA40
                    Pc98FormCase{"ⅹ", 0xEEF8},    // CP932's FA49
                    Pc98FormCase{"￢", 0x81CA},   // JIS X 0208 as before
                    Pc98FormCase{"￤", 0xEEFA},   // CP932's FA55
                    Pc98FormCase{"＇", 0xEEFB},   // FA56; the C library reads EEFB as ＇
                    Pc98FormCase{"＂", 0xEEFC},   // FA57; and EEFC as ＂
                    Pc98FormCase{"㈱", 0x878A},   // row 13 as before
                    Pc98FormCase{"№", 0x8782}));  // the same

// Every character's Shift-JIS form lies outside the IBM rows and reads back as the character
// CP932's own form reads as: the character itself, or for the few that CP932 writes as a like
// one (¢ as ￠) that one; every character moved out of the IBM rows reads back as itself. The
// IBM rows themselves still read as CP932 reads them.
TEST(Encoding, NoCharacterIsWrittenInTheIbmRows) {
    int moved = 0;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string utf8;
        append_utf8(utf8, c);
        const std::string sjis = utf8_to_sjis(utf8);
        if (sjis.size() != 2) continue;
        ASSERT_FALSE(in_ibm_rows(sjis)) << std::hex << uint32_t{c};
        const std::string cp932 = iconv_of("CP932", "UTF-8", utf8);
        if (cp932.empty()) continue;  // the PC-98's own ruled lines
        ASSERT_EQ(sjis_to_utf8(sjis), iconv_of("UTF-8", "CP932", cp932)) << std::hex << uint32_t{c};
        if (in_ibm_rows(cp932)) {
            ++moved;
            EXPECT_EQ(sjis_to_utf8(sjis), utf8) << std::hex << uint32_t{c};
            EXPECT_TRUE(in_nec_selected_rows(sjis) || static_cast<uint8_t>(sjis[0]) == 0x87)
                << std::hex << uint32_t{c};
        }
    }
    EXPECT_EQ(moved, 360 + 10 + 3);  // the kanji, ⅰ-ⅹ, ￤ ＇ ＂
    int read = 0;
    for (int code = 0xFA40; code <= 0xFC4B; ++code) {
        const auto lead = static_cast<uint8_t>(code >> 8), trail = static_cast<uint8_t>(code);
        if (trail < 0x40 || trail > 0xFC || trail == 0x7F) continue;
        const char32_t c = sjis_pair_to_unicode(lead, trail);
        if (c == 0) continue;
        ++read;
        std::string utf8;
        append_utf8(utf8, c);
        const std::string back = utf8_to_sjis(utf8);
        EXPECT_FALSE(in_ibm_rows(back)) << std::hex << code;
        EXPECT_EQ(sjis_to_utf8(back), utf8) << std::hex << code;
    }
    EXPECT_EQ(read, 388);
}

struct JisCase {
    uint8_t lead, trail, row, column;
};

class JisCells : public testing::TestWithParam<JisCase> {};

TEST_P(JisCells, ConvertsBothWays) {
    const JisCase& c = GetParam();
    uint8_t row, column, lead, trail;
    sjis_to_jis(c.lead, c.trail, row, column);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
    jis_to_sjis(c.row, c.column, lead, trail);
    EXPECT_EQ(lead, c.lead);
    EXPECT_EQ(trail, c.trail);
}

INSTANTIATE_TEST_SUITE_P(Table, JisCells,
                         testing::Values(JisCase{0x81, 0x40, 0x21, 0x21},
                                         JisCase{0x81, 0x9E, 0x21, 0x7E},  // odd row's end
                                         JisCase{0x81, 0x9F, 0x22, 0x21},  // even row's start
                                         JisCase{0x85, 0x40, 0x29, 0x21},
                                         JisCase{0x86, 0x80, 0x2B, 0x60},  // after the 7Fh gap
                                         JisCase{0x88, 0x9F, 0x30, 0x21},
                                         JisCase{0x9F, 0xFC, 0x5E, 0x7E},
                                         JisCase{0xE0, 0x40, 0x5F, 0x21},
                                         JisCase{0xEA, 0xA4, 0x74, 0x26}));

TEST(JisCells, EveryJisCodeRoundTrips) {
    for (int row = 0x21; row <= 0x7E; ++row) {
        for (int column = 0x21; column <= 0x7E; ++column) {
            uint8_t lead, trail, r, c;
            jis_to_sjis(static_cast<uint8_t>(row), static_cast<uint8_t>(column), lead, trail);
            sjis_to_jis(lead, trail, r, c);
            ASSERT_EQ(r, row);
            ASSERT_EQ(c, column);
            EXPECT_TRUE(trail >= 0x40 && trail <= 0xFC && trail != 0x7F);
        }
    }
}

}  // namespace
}  // namespace pc98
