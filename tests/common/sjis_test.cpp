#include "sjis.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>

namespace {

TEST(SjisIsLead, RangesOfLeadBytes) {
    struct Case {
        unsigned char byte;
        bool lead;
    };
    const Case cases[] = {{0x41, false}, {0x80, false}, {0x81, true}, {0x9F, true},  {0xA0, false},
                          {0xDF, false}, {0xE0, true},  {0xEF, true}, {0xF0, false}, {0xFC, false}};
    for (const Case& c : cases) EXPECT_EQ(sjis_is_lead(c.byte), c.lead) << int{c.byte};
}

struct CutCase {
    const char* text;
    int n;
    const char* expected;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text) << " cut to " << c.n;
}

class SjisCut : public testing::TestWithParam<CutCase> {};

TEST_P(SjisCut, KeepsWholeCharactersWithinBudget) {
    const CutCase& c = GetParam();
    char buffer[32] = {};
    std::string(c.text).copy(buffer, sizeof buffer - 1);
    sjis_cut(buffer, c.n);
    EXPECT_STREQ(buffer, c.expected);
}

// "A" followed by the kanji 亜 (88h 9Fh) and 唖 (88h A0h).
INSTANTIATE_TEST_SUITE_P(Cases, SjisCut,
                         testing::Values(CutCase{"A\x88\x9F\x88\xA0", 3, "A\x88\x9F"},
                                         CutCase{"A\x88\x9F\x88\xA0", 2, "A"},
                                         CutCase{"A\x88\x9F\x88\xA0", 5, "A\x88\x9F\x88\xA0"},
                                         CutCase{"A\x88\x9F", 0, ""}, CutCase{"ABCDEF", 4, "ABCD"},
                                         CutCase{"AB\rCDEF", 4, "AB\rCDEF"},  // the walk ends at CR
                                         CutCase{"AB", 10, "AB"},
                                         CutCase{"A\x88", 5,
                                                 "A"}));  // a lead byte without its second byte

// sj() keeps a conversion by address, which only a literal keeps to the end of the run.
static_assert(std::is_convertible_v<const char (&)[4], Utf8Literal>);
static_assert(!std::is_convertible_v<const char*, Utf8Literal>);
static_assert(!std::is_convertible_v<char (&)[4], Utf8Literal>);
static_assert(!std::is_convertible_v<std::string, Utf8Literal>);

TEST(Sj, ConvertsOnceAndKeepsTheText) {
    constexpr Utf8Literal kanji = "亜ｸﾞ";
    const char* first = sj(kanji);
    EXPECT_STREQ(first, "\x88\x9F\xB8\xDE");
    EXPECT_EQ(sj(kanji), first);
}

}  // namespace
