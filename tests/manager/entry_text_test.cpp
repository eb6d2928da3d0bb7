// The bracketed part of an entry's text.
#include "entry_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Case {
    const char* name;
    const char* text;
    bool telephone;
    bool found;
    const char* extract;
};

class ExtractTest : public testing::TestWithParam<Case> {};

TEST_P(ExtractTest, FindsTheFirstBracketedText) {
    const Case& c = GetParam();
    char out[kExtractSize];
    EXPECT_EQ(extract_bracketed(c.text, c.telephone, out), c.found);
    EXPECT_STREQ(out, c.extract);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ExtractTest,
    testing::Values(
        Case{"Plain", " meet [Tanaka] at 10", false, true, "Tanaka"},
        Case{"OnlyTheFirstCounts", " [one] and [two]", false, true, "one"},
        Case{"NoBracket", " nothing here", false, false, ""},
        Case{"NoClosingBracketTakesTheRest", " ask [Sato san  ", false, true, "Sato san  "},
        // 815Bh is a two-byte character whose second byte is "[".
        Case{"SecondByteIsNoBracket",
             " \x81\x5B"
             "abc",
             false, false, ""},
        Case{"BracketAfterAKanji", " \x81\x5B[abc]", false, true, "abc"},
        Case{"KanjiInsideKeptWhole", " [\x93\x63\x92\x86]", false, true, "\x93\x63\x92\x86"},
        Case{"Telephone", " call [03-1234-5678]", true, true, "03-1234-5678"},
        Case{"TelephoneWithCommaAndBlank", " [0,03 1234]", true, true, "0,03 1234"},
        Case{"LettersAreNoTelephone", " call [03-12x4]", true, false, ""},
        Case{"EmptyBrackets", " []", false, true, ""}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(Extract, StaysWithinTheEightyBytesOfAnUnterminatedText) {
    char text[kEntryTextSize];
    std::memset(text, 'a', sizeof text);
    text[10] = '[';
    char out[kExtractSize];
    EXPECT_TRUE(extract_bracketed(text, false, out));
    EXPECT_EQ(std::string(out), std::string(69, 'a'));
}

}  // namespace
