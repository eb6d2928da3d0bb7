// Text quoted as one shell argument, checked by running it through the real /bin/sh: printf
// must print exactly the bytes quoted, whatever they are, and a cut text must still be one
// well-formed argument that ends at a whole character.
#include "shell_quote.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sjis.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace {

constexpr std::size_t kRoomy = 1024;

// What /bin/sh makes of a command: its words, one per line.
std::string shell_words(const std::string& arguments) {
    return shell_run("printf '%s\\n' " + arguments).output;
}

// What printf %s prints of the command's arguments; the shell must accept them.
std::string printed(const char* arguments) {
    const ShellRun run = shell_run(std::string("printf %s ") + arguments);
    EXPECT_EQ(run.status, 0) << arguments;
    return run.output;
}

// Where a cut may fall in text: after each whole character.
std::set<std::size_t> character_ends(const std::string& text) {
    std::set<std::size_t> ends{0};
    for (std::size_t at = 0; at < text.size();) {
        at += sjis_char_length(text.c_str() + at);
        ends.insert(at);
    }
    return ends;
}

TEST(ShellQuote, AnyEntryTextReachesTheProgramAsOneArgument) {
    for (const char* text : {"Tanaka", "O'Neil & Co", "a; rm -rf x", "$(id) `id` \"q\"",
                             "  two  blanks  ", "back\\slash|pipe", "'"}) {
        char command[128] = "";
        EXPECT_TRUE(shell_quote_append(command, sizeof command, 125, text, true));
        EXPECT_EQ(shell_words(command), std::string(text) + "\n") << command;
    }
}

TEST(ShellQuote, ATextTooLongIsCutWithItsQuoteClosedOrRefusedWhole) {
    const std::string kanji = sj("田中");  // two two-byte characters
    char command[128] = "cmd ";
    // "cmd " + "'" + 田 (2 bytes) leaves one byte: the closing quote, not half of 中.
    EXPECT_FALSE(shell_quote_append(command, sizeof command, 9, kanji.c_str(), true));
    EXPECT_EQ(std::string(command), "cmd '" + kanji.substr(0, 2) + "'");

    char path[128] = "vi ";
    EXPECT_FALSE(shell_quote_append(path, sizeof path, 8, "/home/x/ZKM_EVET.DAT", false));
    EXPECT_STREQ(path, "vi ");
}

// The shell runs nothing of the text: a command hidden in it would leave the marker file.
TEST(ShellQuote, TrickyTextsArePrintedExactlyAndRunNothing) {
    TempDir dir;
    const std::string marker = dir / "ran";
    const std::string run_marker = "$(touch " + marker + ")";
    const std::vector<std::string> texts = {
        "\x81'" + run_marker + " #",               // a quote after a lead byte
        "\x9F'\xE0'\xEF'`touch " + marker + "`'",  // quotes after the other lead bytes
        "abc\x81",                                 // a lead byte at the end
        "\x81",
        "\x81'",
        sj("表示") + std::string("'") + sj("ソ") + "\\",  // second bytes 5Ch: backslashes
        run_marker,
        "`touch " + marker + "`",
        "back\\slash\\",
        "\\'",
        "line one\nline two\n",
        "\n",
        "!! !$ hi!",
        "'",
        "''''",
        "",
        "-n",
        "%s %d %%",
        "\"$HOME\" * ~ ; | & > x",
    };
    for (const std::string& text : texts) {
        char command[kRoomy] = "";
        ASSERT_TRUE(shell_quote_append(command, sizeof command, kRoomy - 1, text.c_str(), false));
        EXPECT_EQ(printed(command), text) << command;
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// Random texts of bytes 01h-FFh, weighted towards the bytes that matter to the shell and to
// Shift-JIS, each quoted whole and cut to a random limit.
TEST(ShellQuote, RandomTextsArePrintedExactlyWholeOrCutAtACharacter) {
    constexpr char kTricky[] = "'\\$`\"\n!\x81\x9F\xE0\xEF\x5C\x7F\x80\xFF ";
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> length(0, 60), any_byte(1, 255), coin(0, 1),
        tricky(0, sizeof kTricky - 2);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += static_cast<char>(coin(random) ? any_byte(random) : kTricky[tricky(random)]);

        char whole[kRoomy] = "";
        ASSERT_TRUE(shell_quote_append(whole, sizeof whole, kRoomy - 1, text.c_str(), false));
        ASSERT_EQ(printed(whole), text) << "round " << round;

        const std::size_t limit =
            std::uniform_int_distribution<std::size_t>(0, std::strlen(whole))(random);
        char cut[kRoomy] = "";
        const bool fits = shell_quote_append(cut, sizeof cut, limit, text.c_str(), true);
        ASSERT_LE(std::strlen(cut), limit);
        EXPECT_EQ(fits, std::strlen(cut) == std::strlen(whole));
        if (cut[0] == '\0') continue;  // not even the quotes fitted
        const std::string kept = printed(cut);
        ASSERT_EQ(text.compare(0, kept.size(), kept), 0) << "round " << round;
        EXPECT_TRUE(character_ends(text).count(kept.size())) << "round " << round;
    }
}

}  // namespace
