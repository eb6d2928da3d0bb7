// The questions of the start, how wide ambiguous glyphs are and whether frames can be
// synchronized: the report parsers, and the probe against a terminal played by two pipes.
#include "term_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace pc98 {
namespace {

// Checks how a terminal's cursor report becomes a glyph width, first the parser alone, then the
// whole probe. The parameterised cases hand a string to the parser, which returns the column and
// cuts the report out of that same string. The fixture plays the terminal on one thread, so a test
// queues the reply before it asks and reads what the probe sent afterwards.
struct ReportCase {
    const char* bytes;
    // 0 when the bytes hold no complete report; they must then stay as they were.
    int column;
    const char* left;
};

class CursorReport : public testing::TestWithParam<ReportCase> {};

TEST_P(CursorReport, IsTakenOutOfWhatArrived) {
    std::string bytes = GetParam().bytes;
    EXPECT_EQ(take_cursor_report(bytes), GetParam().column);
    EXPECT_EQ(bytes, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorReport,
    testing::Values(ReportCase{"\x1b[1;2R", 2, ""}, ReportCase{"\x1b[12;3R", 3, ""},
                    ReportCase{"ab\x1b[1;3Rc", 3, "abc"},
                    ReportCase{"\x1b[A\x1b[1;2R", 2, "\x1b[A"},  // an arrow key typed first
                    ReportCase{"\x1b[1;2", 0, "\x1b[1;2"},       // not complete yet
                    ReportCase{"\x1b[;2R", 0, "\x1b[;2R"}, ReportCase{"", 0, ""}));

struct ModeCase {
    const char* bytes;
    bool synchronized;
    const char* left;
};

class ModeReport : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeReport, IsTakenOutOfWhatArrived) {
    std::string bytes = GetParam().bytes;
    EXPECT_EQ(take_synchronized_output_report(bytes), GetParam().synchronized);
    EXPECT_EQ(bytes, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeReport,
    testing::Values(ModeCase{"\x1b[?2026;1$y", true, ""}, ModeCase{"\x1b[?2026;2$y", true, ""},
                    ModeCase{"a\x1b[?2026;2$yb", true, "ab"},
                    ModeCase{"\x1b[?2026;0$y", false, ""},  // the terminal knows no such mode
                    ModeCase{"\x1b[?2026;4$y", false, ""},  // permanently off
                    ModeCase{"\x1b[?2026;2", false, "\x1b[?2026;2"},  // cut short
                    ModeCase{"\x1b[?2026;", false, "\x1b[?2026;"},
                    ModeCase{"\x1b[1;2R", false, "\x1b[1;2R"}));

// A terminal on two pipes: what the program writes, and what the terminal has answered.
class FakeTerminal : public testing::Test {
  protected:
    void SetUp() override {
        unsetenv("ZK_AMBIGUOUS_WIDTH");
        ASSERT_EQ(pipe2(answer_, O_NONBLOCK), 0);
        ASSERT_EQ(pipe2(written_, O_NONBLOCK), 0);
    }
    void TearDown() override {
        for (int fd : {answer_[0], answer_[1], written_[0], written_[1]}) close(fd);
        unsetenv("ZK_AMBIGUOUS_WIDTH");
    }
    void answer(const std::string& bytes) {
        ASSERT_EQ(write(answer_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    AmbiguousWidth ask(std::string& typed) { return ask_both(typed).ambiguous; }
    TerminalAnswers ask_both(std::string& typed) {
        return ask_terminal(answer_[0], written_[1], typed);
    }
    std::string written() {
        char buf[256];
        const ssize_t n = read(written_[0], buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    }
    int answer_[2], written_[2];
};

// The probe is a box-drawing line and the same line in the DEC line set: the cursor's
// column after them tells the width of each.
TEST_F(FakeTerminal, TheCursorsColumnAfterTheProbeTellsTheWidths) {
    struct Case {
        const char* report;
        AmbiguousWidth ambiguous;
        bool line_set_narrow;
    };
    for (const Case& c : {Case{"\x1b[1;3R", AmbiguousWidth::Narrow, true},
                          Case{"\x1b[1;4R", AmbiguousWidth::Wide, true},      // mlterm -a 2, VTE
                          Case{"\x1b[1;5R", AmbiguousWidth::Wide, false}}) {  // xterm -cjk_width
        std::string typed;
        answer(std::string("x") + c.report);
        const TerminalAnswers got = ask_both(typed);
        EXPECT_EQ(written(), "\x1b[?2026$p\x1b[H─\x1b(0q\x1b(B\x1b[6n");
        EXPECT_EQ(got.ambiguous, c.ambiguous) << c.report + 1;
        EXPECT_EQ(got.line_set_narrow, c.line_set_narrow) << c.report + 1;
        EXPECT_EQ(typed, "x") << "a key typed before the answer is kept";
    }
}

// The mode's answer comes before the cursor report, in the same read or an earlier one.
TEST_F(FakeTerminal, SynchronizedOutputIsAnsweredBeforeTheReport) {
    std::string typed;
    answer("\x1b[?2026;2$y\x1b[1;3R");
    TerminalAnswers got = ask_both(typed);
    EXPECT_TRUE(got.synchronized_output);
    EXPECT_EQ(got.ambiguous, AmbiguousWidth::Narrow);
    EXPECT_EQ(typed, "");
    answer("\x1b[1;4R");
    got = ask_both(typed);
    EXPECT_FALSE(got.synchronized_output);
    EXPECT_EQ(got.ambiguous, AmbiguousWidth::Wide);
}

TEST_F(FakeTerminal, ASilentTerminalIsGivenUpOnAfterAFifthOfASecond) {
    std::string typed;
    const auto start = std::chrono::steady_clock::now();
    const TerminalAnswers got = ask_both(typed);
    EXPECT_EQ(got.ambiguous, AmbiguousWidth::Unanswered);
    EXPECT_FALSE(got.synchronized_output);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
}

TEST_F(FakeTerminal, TheEnvironmentAnswersWithoutAsking) {
    std::string typed;
    setenv("ZK_AMBIGUOUS_WIDTH", "2", 1);
    answer("\x1b[1;3R");
    EXPECT_EQ(ask(typed), AmbiguousWidth::Wide);
    setenv("ZK_AMBIGUOUS_WIDTH", "1", 1);
    EXPECT_EQ(ask(typed), AmbiguousWidth::Narrow);
    EXPECT_EQ(written(), "");
}

}  // namespace
}  // namespace pc98
