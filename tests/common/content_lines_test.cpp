/*
 * Parses small vCard and calendar texts with ContentLines and the property functions and compares
 * the results with literal values. Text goes in folded, is read as unfolded lines, can be changed
 * with replace and insert, and comes out of text() folded again. The tests of changed lines take
 * that output apart piece by piece and then parse it once more, so folding and unfolding have to
 * agree.
 */
#include "content_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Unfolding drops the line end and one blank after it: " note" keeps its second space, while the
// tab line has no blank left, hence "notegoes". A quoted-printable soft break loses its "=" as
// well.
TEST(ContentLinesTest, UnfoldsAndGivesUntouchedTextBackByteForByte) {
    const std::string text =
        "BEGIN:VCARD\r\nNOTE:a long\r\n  note\r\n\tgoes on\r\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE:=E3=81=82=\r\n=E3=81=84\r\nEND:VCARD";
    ContentLines lines(text);
    ASSERT_EQ(lines.lines().size(), 4u);
    EXPECT_EQ(lines.lines()[1].text, "NOTE:a long notegoes on");
    EXPECT_EQ(lines.lines()[2].text, "NOTE;ENCODING=QUOTED-PRINTABLE:=E3=81=82=E3=81=84");
    EXPECT_EQ(lines.text(), text);
}

TEST(ContentLinesTest, ReadsNamesParametersAndValues) {
    struct Case {
        const char* line;
        const char* name;
        const char* head;
        const char* value;
        const char* parameter;
        const char* parameter_value;  // nullptr: none
    };
    // A group such as "item1." stays in the head but not in the name, a colon inside quotes does
    // not end the head, and a bare QUOTED-PRINTABLE answers for ENCODING.
    const Case cases[] = {
        {"item1.TEL;type=CELL:+81 90", "TEL", "item1.TEL;type=CELL", "+81 90", "TYPE", "CELL"},
        {"DTSTART;TZID=\"Asia/To:kyo\":20261222T190000", "DTSTART", "DTSTART;TZID=\"Asia/To:kyo\"",
         "20261222T190000", "TZID", "\"Asia/To:kyo\""},
        {"NOTE;CHARSET=SHIFT_JIS;QUOTED-PRINTABLE:=82=A0", "NOTE",
         "NOTE;CHARSET=SHIFT_JIS;QUOTED-PRINTABLE", "=82=A0", "ENCODING", "QUOTED-PRINTABLE"},
        {"summary:a:b", "SUMMARY", "summary", "a:b", "TZID", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(property_name(c.line), c.name);
        EXPECT_EQ(property_head(c.line), c.head);
        EXPECT_EQ(property_value(c.line), c.value);
        const auto parameter = property_parameter(c.line, c.parameter);
        EXPECT_EQ(parameter.has_value(), c.parameter_value != nullptr);
        if (parameter && c.parameter_value) {
            EXPECT_EQ(*parameter, c.parameter_value);
        }
    }
    EXPECT_EQ(
        head_without("NOTE;CHARSET=SHIFT_JIS;QUOTED-PRINTABLE;X-A=1:x", {"CHARSET", "ENCODING"}),
        "NOTE;X-A=1");
}

TEST(ContentLinesTest, ReplacedLinesFoldAt75OctetsBetweenCharacters) {
    ContentLines lines("A:1\nB:2\n");
    const std::string value(40, 'x');
    std::string japanese;
    for (int i = 0; i < 30; ++i) japanese += "\xE3\x81\x82";  // あ
    // 8 + 40 + 30 * 3 = 138 octets, so this line has to fold among the three-byte characters.
    lines.replace(0, "SUMMARY:" + value + japanese);
    lines.insert(2, "C:3");
    const std::string text = lines.text();
    // The text's own line ends.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::size_t start = 0;
    std::string unfolded;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string piece = text.substr(start, end - start);
        EXPECT_LE(piece.size(), 75u) << piece;
        // No piece starts inside a character.
        if (piece.size() > 1) {
            // In a continuation byte 0 is the added space, so byte 1 begins the content; the bit
            // pattern 10xxxxxx there would be the middle of a UTF-8 character.
            EXPECT_NE(static_cast<unsigned char>(piece[1]) & 0xC0, 0x80);
        }
        // Pieces that begin with a space join the one before; any other piece starts a new line,
        // which is why the expected text begins with a line end.
        unfolded += start > 0 && piece[0] == ' ' ? piece.substr(1) : "\n" + piece;
        start = end + 1;
    }
    EXPECT_EQ(unfolded, "\nSUMMARY:" + value + japanese + "\nB:2\nC:3");
    EXPECT_EQ(ContentLines(text).lines()[0].text, "SUMMARY:" + value + japanese);
}

TEST(ContentLinesTest, QuotedPrintableValuesBreakSoftlyAndReadBackWhole) {
    std::string value;
    for (int i = 0; i < 40; ++i) value += "=E3=81=82";
    ContentLines lines("BEGIN:VCARD\r\nEND:VCARD\r\n");
    lines.insert(1, "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + value);
    const std::string text = lines.text();
    EXPECT_EQ(text.find("\r\n "), std::string::npos);
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        EXPECT_LE(end - start, 75u);
        std::string piece = text.substr(start, end - start);
        if (const std::size_t colon = piece.find(':'); colon != std::string::npos)
            piece.erase(0, colon + 1);
        // Never inside an "=XX": whole triplets, then the soft break.
        if (piece.back() == '=') {
            // With the head cut off, n triplets and the closing "=" make 3n + 1 characters.
            EXPECT_EQ(piece.size() % 3, 1u) << piece;
        }
    }
    EXPECT_EQ(ContentLines(text).lines()[1].text,
              "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + value);
}

}  // namespace
