// The line editor on the headless machine: a key script is fed one key press per wait, as a
// user would type, so that the editor's flushes drop only what belongs to the same press.
#include "lineedit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config.h"
#include "console.h"
#include "current_frontend.h"
#include "headless.h"
#include "keymap.h"
#include "machine.h"
#include "support/key_codes.h"
#include "support/screen_cells.h"

namespace {

// 漢 (trail byte outside the lead range) and 字 (trail byte 9Ah, inside it).
constexpr const char* kKan = "\x8A\xBF";
constexpr const char* kJi = "\x8E\x9A";

using namespace test_keys;
// CTRL with a letter gives the letter's scan code and its control character.
constexpr uint16_t kCtrlA = key_code(kScanA, 0x01), kCtrlE = key_code(kScanE, 0x05),
                   kCtrlF = key_code(kScanF, 0x06), kCtrlJ = key_code(kScanJ, 0x0A),
                   kCtrlM = key_code(kScanM, 0x0D), kCtrlN = key_code(kScanN, 0x0E),
                   kCtrlX = key_code(kScanX, 0x18), kCtrlY = key_code(kScanY, 0x19),
                   kF1 = key_code(kScanF1, 0x1B);  // f·1 sends ESC first

constexpr int kColumn = 11;
constexpr int kLine = 14;

// One key press: one event, or two for a character from the input method.
struct Press {
    std::vector<pc98::KeyEvent> events;
    uint8_t shift = 0;
};
using Script = std::vector<Press>;

Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Script key(uint16_t code, uint8_t shift = 0) {
    return {{{{static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)}}, shift}};
}

Script shifted(uint16_t code) {
    return key(code, pc98::kShiftShift);
}

// Text as the keyboard and the input method deliver it: two-byte characters as lead and
// trail byte with scan code 7Fh.
Script typed(std::string_view text) {
    Script presses;
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<uint8_t>(text[i]);
        if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF)) {
            presses.push_back({{{0x7F, byte}, {0x7F, static_cast<uint8_t>(text[++i])}}});
        } else {
            presses.push_back({{{pc98::ascii_scan(byte), byte}}});
        }
    }
    return presses;
}

// Text pasted into the terminal: all its bytes at once, marked as pasted.
Script pasted(std::string_view sjis) {
    Press press;
    for (char c : sjis) {
        auto byte = static_cast<uint8_t>(c);
        press.events.push_back({byte < 0x80 ? pc98::ascii_scan(byte) : uint8_t{0x7F}, byte, true});
    }
    return {press};
}

// What the screen showed while the editor waited for the next press.
struct Seen {
    pc98::Cursor cursor;
    pc98::TextVram text;
};

enum class Entry { Line, Form, FormEx };

class LineEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc98::machine_reset();
        pc98::frontend_install(std::make_unique<pc98::HeadlessFrontEnd>());
        config_reset();
        console_set_program(ConsoleProgram::Manager);
    }
    void TearDown() override {
        pc98::headless_set_idle(nullptr);
        console_set_program(ConsoleProgram::Manager);
    }

    // Feeds one press per wait; seen[k] is the state after k presses. A script that runs out
    // fails the test and ends the field with RETURN.
    void feed(Script script) {
        seen_.clear();
        pc98::headless_set_idle(
            [this, script = std::move(script), next = size_t{0}](pc98::Machine& m) mutable {
                if (!m.keys.empty()) return;
                seen_.push_back({m.cursor, m.text});
                if (next == script.size()) {
                    ADD_FAILURE() << "the editor wants more keys than the script has";
                    m.shift = 0;
                    pc98::machine_push_key(kScanReturn, 0x0D);
                    return;
                }
                const Press& press = script[next++];
                m.shift = press.shift;
                for (pc98::KeyEvent e : press.events)
                    pc98::machine_push_key(e.scan, e.ch, e.pasted);
            });
    }

    uint16_t run(Entry entry, char* text, int width, int offset, int overwrite) {
        switch (entry) {
            case Entry::Line:
                return static_cast<uint16_t>(
                    line_input(kColumn, kLine, text, width, offset, overwrite));
            case Entry::Form:
                return form_input(kColumn, kLine, text, width, offset, overwrite);
            case Entry::FormEx:
                return form_input_ex(kColumn, kLine, text, width, offset, overwrite);
        }
        return 0xDEAD;
    }

    int offset_after(size_t presses) const { return seen_.at(presses).cursor.column - kColumn; }

    std::vector<Seen> seen_;
};

// ---- Editing: the text and the cursor after a script. ----

struct EditCase {
    const char* name;
    ConsoleProgram program;
    std::string start;
    int width;
    int offset;
    int overwrite;
    Script script;  // ends with the key that finishes the field
    std::string text;
    int cursor;
    std::vector<int> offsets;  // after each press but the last, when given
};

class LineEditEditing : public LineEditTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditEditing, LeavesTextAndCursor) {
    const EditCase& c = GetParam();
    console_set_program(c.program);
    char buffer[128] = {};
    std::memcpy(buffer, c.start.data(), c.start.size());
    feed(c.script);

    EXPECT_EQ(line_input(kColumn, kLine, buffer, c.width, c.offset, c.overwrite), 1);
    EXPECT_EQ(std::string(buffer), c.text);
    EXPECT_EQ(pc98::machine().cursor.column - kColumn, c.cursor);
    for (size_t i = 0; i < c.offsets.size(); ++i)
        EXPECT_EQ(offset_after(i + 1), c.offsets[i]) << "after press " << i + 1;
}

const std::string kAKanB = std::string("a") + kKan + "b";
constexpr auto kManager = ConsoleProgram::Manager;
constexpr auto kAddress = ConsoleProgram::Address;

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditEditing,
    ::testing::Values(
        EditCase{"ManagerFullFieldReplacesLastCharacter",
                 kManager,
                 "",
                 8,
                 0,
                 0,
                 typed("abcdefgh") + key(kReturn),
                 "abcdefh",
                 6,
                 {1, 2, 3, 4, 5, 6, 6, 6}},
        EditCase{"AddressFullFieldRefusesTyping",
                 kAddress,
                 "",
                 8,
                 0,
                 0,
                 typed("abcdefgh") + key(kReturn),
                 "abcdefg",
                 7,
                 {1, 2, 3, 4, 5, 6, 7, 7}},
        EditCase{"ManagerDropsKanjiWithOneByteOfRoom", kManager, "abcdef", 8, 6, 0,
                 typed(kKan) + key(kReturn), "abcdef", 6},
        EditCase{"AddressDropsKanjiWithOneByteOfRoom", kAddress, "abcdef", 8, 6, 0,
                 typed(kKan) + key(kReturn), "abcdef", 6},
        EditCase{"ManagerRestsOnKanjiInTheLastTwoPlaces", kManager, "abcde", 8, 5, 0,
                 typed(kJi) + key(kReturn), std::string("abcde") + kJi, 5},
        EditCase{"ArrowsStepOverKanji",
                 kManager,
                 std::string("a") + kJi + "b",
                 20,
                 4,
                 0,
                 key(kLeft) + key(kLeft) + key(kLeft) + key(kRight) + key(kRight) + key(kReturn),
                 std::string("a") + kJi + "b",
                 3,
                 {3, 1, 0, 1, 3}},
        EditCase{"BackspaceAndDeleteTakeWholeKanji",
                 kManager,
                 kAKanB + kJi,
                 20,
                 3,
                 0,
                 key(kBs) + key(kRight) + key(kDel) + key(kReturn),
                 "ab",
                 2,
                 {1, 2, 2}},
        EditCase{"OverwriteKanjiWithLetter", kManager, kAKanB, 20, 1, 1, typed("x") + key(kReturn),
                 "axb", 2},
        EditCase{"OverwriteKanjiWithKanji", kManager, kAKanB, 20, 1, 1, typed(kJi) + key(kReturn),
                 std::string("a") + kJi + "b", 3},
        EditCase{"OverwriteLetterBeforeKanjiTakesTheKanjiWhole", kManager, kAKanB, 20, 0, 1,
                 typed(kJi) + key(kReturn), std::string(kJi) + "b", 2},
        EditCase{"InsertionCutDropsHalfKanjiAtTheEnd", kManager, std::string("abcde") + kKan, 8, 0,
                 0, typed("x") + key(kReturn), "xabcde", 1},
        EditCase{"KanjiInsertedIntoFullFieldPushesWholeCharacters", kAddress,
                 std::string("abcd") + kJi + "e", 8, 2, 0, typed(kKan) + key(kReturn),
                 std::string("ab") + kKan + "cd", 4},
        EditCase{"ShiftArrowsJumpToTheEnds",
                 kManager,
                 "abc",
                 20,
                 1,
                 0,
                 shifted(kRight) + shifted(kLeft) + typed("x") + key(kReturn),
                 "xabc",
                 1,
                 {3, 0, 1}},
        EditCase{"CtrlFAndCtrlAJumpToTheEnds",
                 kManager,
                 "abc",
                 20,
                 1,
                 0,
                 key(kCtrlF) + key(kCtrlA) + key(kReturn),
                 "abc",
                 0,
                 {3, 0}},
        EditCase{"InsTogglesOverwrite", kManager, "abc", 20, 0, 0,
                 key(kIns) + typed("x") + key(kIns) + typed("y") + key(kReturn), "xybc", 2},
        EditCase{"OverwriteAppendsAtTheEnd", kManager, "ab", 20, 2, 1, typed("cd") + key(kReturn),
                 "abcd", 4},
        // A stored text longer than the field stays whole until a byte is typed: RETURN
        // keeps it, DEL keeps the rest, the cursor looks through it, typing cuts it first.
        EditCase{"ALongStoredTextIsKeptWhole", kManager, "abcdefgh", 5, 9, 0, key(kReturn),
                 "abcdefgh", 3},
        EditCase{"DeletingInALongTextKeepsTheRest", kManager, "abcdefgh", 5, 0, 0,
                 key(kDel) + key(kReturn), "bcdefgh", 0},
        EditCase{"ALongTextScrollsWithTheCursor",
                 kManager,
                 "abcdefgh",
                 5,
                 0,
                 0,
                 key(kCtrlF) + key(kLeft) + key(kReturn),
                 "abcdefgh",
                 2,
                 {3, 2}},
        EditCase{"TypingCutsALongTextToWholeCharactersFirst", kManager,
                 std::string("abc") + kKan + "d", 5, 0, 0, typed("x") + key(kReturn), "xabc", 1},
        // A paste: line ends and tabs as blanks, other control bytes dropped; the paste stops
        // at the field's end, at the first character that does not fit whole, and never
        // pushes out the text after the cursor. The next key types as usual.
        EditCase{"PasteTypesLineEndsAndTabsAsBlanks", kManager, "", 20, 0, 0,
                 pasted(std::string("a\r\nb\tc\x01\x1b") + kKan) + key(kReturn),
                 std::string("a  b c") + kKan, 8},
        EditCase{"PasteIsCutAtTheFieldsEnd", kManager, "", 8, 0, 0,
                 pasted("abcdefghij") + key(kReturn), "abcdefg", 6},
        EditCase{"PasteKeepsKanjiWholeAndStopsAtIt", kManager, "", 8, 0, 0,
                 pasted(std::string("abcdef") + kKan + "g") + key(kReturn), "abcdef", 6},
        EditCase{"PasteEndsWithAWholeKanji", kAddress, "", 8, 0, 0,
                 pasted(std::string("abcde") + kJi + "f") + key(kReturn),
                 std::string("abcde") + kJi, 7},
        EditCase{"PasteKeepsTheTextAfterTheCursor", kAddress, "xy", 6, 0, 0,
                 pasted("abcd") + key(kReturn), "abcxy", 3},
        EditCase{"PasteOverwritesUpToTheFieldsEnd", kManager, "abc", 6, 1, 1,
                 pasted("xyzwv") + key(kReturn), "axyzw", 4},
        EditCase{"AKeyAfterACutPasteTypesAndPastesAgain", kManager, "", 4, 0, 0,
                 pasted("abcd") + key(kBs) + pasted("xy") + key(kReturn), "axc", 2}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- How the field is left. ----

struct ResultCase {
    const char* name;
    Entry entry;
    std::string start;
    int offset;
    Script script;
    uint16_t result;
};

class LineEditResults : public LineEditTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LineEditResults, ReturnsTheWayOut) {
    const ResultCase& c = GetParam();
    char buffer[32] = {};
    std::memcpy(buffer, c.start.data(), c.start.size());
    feed(c.script);
    EXPECT_EQ(run(c.entry, buffer, 32, c.offset, 0), c.result);
    EXPECT_FALSE(pc98::machine().cursor.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditResults,
    ::testing::Values(
        ResultCase{"LineEsc", Entry::Line, "ab", 0, key(kEsc), 0},
        ResultCase{"LineCtrlM", Entry::Line, "ab", 0, key(kCtrlM), 1},
        ResultCase{"LineOtherEscKeyCancels", Entry::Line, "ab", 0, key(kF1), 0},
        ResultCase{"LineIgnoresFormKeys", Entry::Line, "ab", 0,
                   key(kUp) + key(kDown) + key(kHome) + key(kHelp) + key(kCtrlE) + key(kReturn), 1},
        ResultCase{"LineShiftEscIgnoredShiftReturnFinishes", Entry::Line, "ab", 0,
                   shifted(kEsc) + shifted(kReturn), 1},
        ResultCase{"FormUp", Entry::Form, "ab", 0, key(kUp), 0x3A00},
        ResultCase{"FormDown", Entry::Form, "ab", 0, key(kDown), 0x3D00},
        ResultCase{"FormHome", Entry::Form, "ab", 0, key(kHome), 0xFFFF},
        ResultCase{"FormCtrlE", Entry::Form, "ab", 0, key(kCtrlE), kCtrlE},
        ResultCase{"FormCtrlX", Entry::Form, "ab", 0, key(kCtrlX), kCtrlX},
        ResultCase{"FormCtrlJ", Entry::Form, "ab", 0, key(kCtrlJ), kCtrlJ},
        ResultCase{"FormOtherEscKey", Entry::Form, "ab", 0, key(kF1), kF1},
        ResultCase{"FormEscAfterTypingIsZero", Entry::Form, "ab", 0, typed("x") + key(kEsc), 0},
        ResultCase{
            "FormIgnoresTabHelpAndShiftedKeys", Entry::Form, "ab", 0,
            key(kTab) + key(kHelp) + key(kCtrlY) + shifted(kUp) + shifted(kEsc) + key(kReturn), 1},
        ResultCase{"FormExEscUntouched", Entry::FormEx, "ab", 0, key(kEsc), 0},
        ResultCase{"FormExEscAfterTyping", Entry::FormEx, "ab", 0, typed("x") + key(kEsc), 0xFFFF},
        ResultCase{"FormExEscAfterDeleting", Entry::FormEx, "ab", 0, key(kDel) + key(kEsc), 0xFFFF},
        ResultCase{"FormExBsAtStartIsNoChange", Entry::FormEx, "ab", 0, key(kBs) + key(kEsc), 0},
        ResultCase{"FormExDelAtEndIsNoChange", Entry::FormEx, "ab", 2, key(kDel) + key(kEsc), 0},
        ResultCase{"FormExHome", Entry::FormEx, "ab", 0, key(kHome), 0x3E00},
        ResultCase{"FormExHelp", Entry::FormEx, "ab", 0, key(kHelp), 0x3F00},
        ResultCase{"FormExTab", Entry::FormEx, "ab", 0, key(kTab), 0x0F09},
        ResultCase{"FormExCtrlY", Entry::FormEx, "ab", 0, key(kCtrlY), kCtrlY},
        ResultCase{"FormExCtrlN", Entry::FormEx, "ab", 0, key(kCtrlN), kCtrlN},
        ResultCase{"FormExUp", Entry::FormEx, "ab", 0, key(kUp), 0x3A00},
        ResultCase{"FormExShiftEscIgnored", Entry::FormEx, "ab", 0,
                   shifted(kEsc) + shifted(kReturn), 1}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The screen. ----

class LineEditScreen : public LineEditTest, public ::testing::WithParamInterface<ConsoleProgram> {};

char cell_char(const pc98::TextVram& text, int column) {
    return cell_bytes(text, column, kLine, 1)[0];
}
uint8_t cell_attr(const pc98::TextVram& text, int column) {
    return attr_at(text, column, kLine);
}

// The caller's cells and attributes stay until the first change; then exactly the field's
// area (W - 1 cells for the manager, W for the address program) is redrawn in white.
TEST_P(LineEditScreen, RedrawsTheFieldAreaOnChangeOnly) {
    console_set_program(GetParam());
    const int cells = GetParam() == ConsoleProgram::Manager ? 7 : 8;
    txt_put(1, kLine, std::string(80, '#').c_str());
    txt_attr(1, kLine, 80, kLine, kCyan, kReverse);
    const uint8_t caller_attr = txt_attr_byte(kCyan, kReverse);
    char buffer[8] = "abc";
    feed(key(kRight) + typed("x") + key(kReturn));

    ASSERT_EQ(line_input(kColumn, kLine, buffer, 8, 0, 0), 1);
    ASSERT_EQ(seen_.size(), 3u);

    const pc98::TextVram& moved = seen_[1].text;
    EXPECT_EQ(cell_char(moved, kColumn + 2), 'c');
    EXPECT_EQ(cell_char(moved, kColumn + 3), '#');
    for (int col = kColumn; col < kColumn + cells; ++col)
        EXPECT_EQ(cell_attr(moved, col), caller_attr) << col;

    const pc98::TextVram& changed = seen_[2].text;
    const std::string shown = std::string("axbc") + std::string(cells - 4, ' ');
    for (int i = 0; i < cells; ++i) {
        EXPECT_EQ(cell_char(changed, kColumn + i), shown[i]) << i;
        EXPECT_EQ(cell_attr(changed, kColumn + i), pc98::kAttrDefault) << i;
    }
    for (int col : {kColumn - 1, kColumn + cells}) {
        EXPECT_EQ(cell_char(changed, col), '#') << col;
        EXPECT_EQ(cell_attr(changed, col), caller_attr) << col;
    }
    EXPECT_EQ(seen_[2].cursor.column, kColumn + 2);
    EXPECT_EQ(seen_[2].cursor.line, kLine);
}

// A stored text longer than the field shows no byte past the field's room, at the start or
// scrolled to its end, where the cursor rests after the last character shown: in the field's
// last cell for the manager, in the address program's cell past it.
TEST_P(LineEditScreen, ALongTextShowsNothingPastTheFieldsRoom) {
    console_set_program(GetParam());
    const int rest = GetParam() == ConsoleProgram::Manager ? kColumn + 6 : kColumn + 7;
    txt_put(1, kLine, std::string(80, '#').c_str());
    char buffer[16] = "abcdefghij";
    feed(key(kCtrlF) + key(kReturn));

    ASSERT_EQ(line_input(kColumn, kLine, buffer, 8, 0, 0), 1);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(cells_text(seen_[0].text, kColumn, kLine, 8), "abcdefg#");
    const pc98::TextVram& end = seen_[1].text;
    const int after = seen_[1].cursor.column;
    EXPECT_EQ(cell_char(end, after - 1), 'j');
    EXPECT_EQ(after, rest);
    EXPECT_NE(cell_char(end, kColumn + 7), 'j');
}

// The cursor shows the mode while editing; on the way out it is hidden, the manager keeps the
// field's last mode and the address program goes back to insert.
TEST_P(LineEditScreen, CursorFormFollowsTheMode) {
    console_set_program(GetParam());
    char buffer[8] = "";
    feed(key(kIns) + key(kReturn));

    ASSERT_EQ(line_input(kColumn, kLine, buffer, 8, 0, 0), 1);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_TRUE(seen_[0].cursor.shown);
    EXPECT_EQ(seen_[0].cursor.form, pc98::CursorForm::Block);
    EXPECT_EQ(seen_[1].cursor.form, pc98::CursorForm::Underline);
    EXPECT_FALSE(pc98::machine().cursor.shown);
    EXPECT_EQ(pc98::machine().cursor.form, GetParam() == ConsoleProgram::Manager
                                               ? pc98::CursorForm::Underline
                                               : pc98::CursorForm::Block);
}

INSTANTIATE_TEST_SUITE_P(Programs, LineEditScreen,
                         ::testing::Values(ConsoleProgram::Manager, ConsoleProgram::Address),
                         [](const auto& p) {
                             return p.param == ConsoleProgram::Manager ? "Manager" : "Address";
                         });

// ---- Bounds. ----

TEST_F(LineEditTest, WidthAbove128StaysInsideTheScratchArea) {
    char buffer[200];
    std::memset(buffer, 'z', sizeof buffer);
    std::memset(buffer, 'a', 150);
    buffer[150] = '\0';
    const std::string after(buffer + 128, buffer + 200);
    feed(typed("x") + key(kReturn));

    ASSERT_EQ(line_input(1, 1, buffer, 200, 0, 0), 1);
    EXPECT_EQ(std::strlen(buffer), 127u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(std::string(buffer + 128, buffer + 200), after);
}

TEST_F(LineEditTest, WidthBelowOneIsRefusedAtOnce) {
    char buffer[4] = "abc";
    feed({});
    EXPECT_EQ(form_input_ex(1, 1, buffer, 0, 0, 0), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_TRUE(seen_.empty());
}

// ---- Bracketing a field. ----

TEST_F(LineEditTest, InputBeginAndEndSwitchCursorAndInputMethod) {
    input_begin(39, 13);
    EXPECT_TRUE(pc98::machine().cursor.shown);
    EXPECT_EQ(pc98::machine().cursor.column, 39);
    EXPECT_EQ(pc98::machine().cursor.line, 13);
    EXPECT_TRUE(pc98::machine().text_input);
    input_end();
    EXPECT_FALSE(pc98::machine().cursor.shown);
    EXPECT_FALSE(pc98::machine().text_input);

    config().fep_ctrl_off = true;
    input_begin(39, 13);
    EXPECT_TRUE(pc98::machine().cursor.shown);
    EXPECT_FALSE(pc98::machine().text_input);
}

}  // namespace
