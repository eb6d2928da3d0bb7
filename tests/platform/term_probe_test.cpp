// The question how wide ambiguous glyphs are: the report parser, and the probe against a
// terminal played by two pipes.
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

// A terminal on two pipes: what the program writes, and what the terminal has answered.
class FakeTerminal : public testing::Test {
  protected:
    void SetUp() override {
        // A value inherited from the shell would answer in place of the pipes.
        unsetenv("ZK_AMBIGUOUS_WIDTH");
        // Non-blocking, so that reading an empty pipe fails at once instead of hanging the test.
        ASSERT_EQ(pipe2(answer_, O_NONBLOCK), 0);
        ASSERT_EQ(pipe2(written_, O_NONBLOCK), 0);
    }
    void TearDown() override {
        for (int fd : {answer_[0], answer_[1], written_[0], written_[1]}) close(fd);
        unsetenv("ZK_AMBIGUOUS_WIDTH");
    }
    void answer(const std::string& bytes) {
        // ASSERT_EQ returns from the enclosing function, which must therefore stay void.
        ASSERT_EQ(write(answer_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    AmbiguousWidth ask(std::string& typed) {
        return ask_ambiguous_width(answer_[0], written_[1], typed);
    }
    std::string written() {
        char buf[256];
        const ssize_t n = read(written_[0], buf, sizeof buf);
        // An empty pipe gives -1, reported here as nothing written.
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    }
    int answer_[2], written_[2];
};

TEST_F(FakeTerminal, TheCursorsColumnAfterTheProbeTellsTheWidth) {
    std::string typed;
    // The glyph is drawn from column 1, so a cursor at column 2 means one cell and at column 3
    // two.
    answer("\x1b[1;2R");
    EXPECT_EQ(ask(typed), AmbiguousWidth::Narrow);
    EXPECT_EQ(written(), "\x1b[H─\x1b[6n");
    answer("x\x1b[1;3R");
    EXPECT_EQ(ask(typed), AmbiguousWidth::Wide);
    EXPECT_EQ(typed, "x") << "a key typed before the answer is kept";
}

TEST_F(FakeTerminal, ASilentTerminalIsGivenUpOnAfterAFifthOfASecond) {
    std::string typed;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ask(typed), AmbiguousWidth::Unanswered);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Slightly under the 200 ms wait, to allow for timer rounding; the upper bound is loose for
    // busy machines.
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
}

TEST_F(FakeTerminal, TheEnvironmentAnswersWithoutAsking) {
    std::string typed;
    setenv("ZK_AMBIGUOUS_WIDTH", "2", 1);
    // This reply says narrow, so Wide below can only come from the variable.
    answer("\x1b[1;2R");
    EXPECT_EQ(ask(typed), AmbiguousWidth::Wide);
    setenv("ZK_AMBIGUOUS_WIDTH", "1", 1);
    EXPECT_EQ(ask(typed), AmbiguousWidth::Narrow);
    EXPECT_EQ(written(), "");
}

}  // namespace
}  // namespace pc98
