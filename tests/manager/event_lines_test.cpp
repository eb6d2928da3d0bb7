// The event file's lines: a new line goes into date order and every other line keeps its bytes
// and its line end; a merge of two versions keeps both sides' lines in that order.
#include "event_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EventLines, ANewLineGoesIntoDateOrderAndTheOthersKeepTheirBytes) {
    const std::string long_line = "06/01 " + std::string(300, 'x') + " ;a long comment\n";
    const std::string file =
        "; my events\r\n01/01 New year\r\n" + long_line + "12/24 Xmas eve ;comment\r\n\x1a";
    struct Case {
        const char* line;
        std::string expected;
    };
    const Case cases[] = {
        {"03/14 Birthday\r\n", "; my events\r\n01/01 New year\r\n03/14 Birthday\r\n" + long_line +
                                   "12/24 Xmas eve ;comment\r\n\x1a"},
        {"12/31 Year end\r\n", "; my events\r\n01/01 New year\r\n" + long_line +
                                   "12/24 Xmas eve ;comment\r\n12/31 Year end\r\n\x1a"},
        {"01/01 Also new year\r\n", "; my events\r\n01/01 New year\r\n01/01 Also new year\r\n" +
                                        long_line + "12/24 Xmas eve ;comment\r\n\x1a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(with_event_line(file, c.line), c.expected);
    }
    // A last line without its end gets one before the new line.
    EXPECT_EQ(with_event_line("01/01 a\n12/24 b", "12/25 c\r\n"),
              "01/01 a\n12/24 b\r\n12/25 c\r\n");
    EXPECT_EQ(with_event_line("", "03/14 Birthday\r\n"), "03/14 Birthday\r\n");
    EXPECT_TRUE(has_event_line(file, "12/24 Xmas eve ;comment\r\n"));
    EXPECT_FALSE(has_event_line(file, "12/24 Xmas eve\r\n"));
}

TEST(EventLines, AMergeOfTwoVersionsKeepsBothSidesLinesInDateOrder) {
    const Units base = {"01/01 New year\r\n", "05/05 Kodomo\n", "12/24 Xmas eve\r\n"};
    const Units ours = {"01/01 New year\r\n", "03/14 Birthday\r\n", "05/05 Kodomo\n",
                        "12/24 Xmas eve\r\n"};
    Units theirs;
    ASSERT_TRUE(
        split_event_lines("01/01 New year\r\n05/05 Kodomo\n08/11 Yama\r\n"
                          "12/24 Xmas eve\r\n",
                          theirs));
    EXPECT_EQ(join_event_lines(merge_units(&base, ours, theirs)),
              "01/01 New year\r\n03/14 Birthday\r\n05/05 Kodomo\n08/11 Yama\r\n12/24 Xmas eve\r\n");
}

}  // namespace
