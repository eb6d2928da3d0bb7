// The entry operations on the headless machine: a key script is fed one press per wait, the
// screen is kept as it stood at each wait, and the images are read byte for byte afterwards.
#include "entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar.h"
#include "config.h"
#include "console.h"
#include "enter_day.h"
#include "listed.h"
#include "mode_state.h"
#include "plan_entry.h"
#include "store.h"
#include "support/headless_host.h"
#include "support/key_codes.h"
#include "support/scratch.h"
#include "support/screen_cells.h"

namespace {

using namespace test_keys;

// 漢: a two-byte character.
constexpr const char* kKan = "\x8A\xBF";

using Press = std::vector<pc98::KeyEvent>;
using Script = std::vector<Press>;

// The left script is taken by value and grown in place, so scripts chain with + while named ones
// stay as they are.
Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A key code holds the scan code in its high byte and the character in its low byte: 0x0E08
// becomes scan 0x0E, character 0x08. Each repetition is a press of its own and so is fed at a wait
// of its own.
Script key(uint16_t code, int times = 1) {
    return Script(static_cast<size_t>(times),
                  Press{{static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)}});
}

// Text as the keyboard delivers it; two-byte characters as lead and trail byte of one press.
Script typed(std::string_view text) {
    Script presses;
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<uint8_t>(text[i]);
        if (sjis_is_lead(byte)) {
            // The trail byte is taken here and the index moved past it, so a two-byte character
            // counts as one press and adds one screen to seen_. The text must not end on a lead
            // byte.
            presses.push_back({{0x7F, byte}, {0x7F, static_cast<uint8_t>(text[++i])}});
        } else {
            presses.push_back({{pc98::ascii_scan(byte), byte}});
        }
    }
    return presses;
}

// The 78 text bytes of a line: text and blanks.
std::string padded(const std::string& text) {
    // The text must not be longer than kLineText: the subtraction is unsigned and would wrap round
    // to a huge count. "1994/03/05 abc" has 14 bytes and gets 64 blanks.
    return text + std::string(kLineText - text.size(), ' ');
}

// Names the cases of a table by their name field.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& c) const {
        return c.param.name;
    }
};

// Gives each test empty images, a fixed date and a scripted keyboard. Tests put lines into an
// image with seed(), enter them in the listing with list() or list_personal(), call feed() and
// then run the operation. The image and the listing are separate state: an operation finds its
// entry through the listed record, so a seeded line that is not listed counts as not found.
class EntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_headless_machine();
        console_set_program(ConsoleProgram::Manager);
        // A Saturday. Weekdays count from Sunday as 0, so the last field is 6.
        date_state().today = Date{1994, 3, 5, 6};
        date_state().shown = date_state().today;
        // Files that do not exist: empty images of their full capacities.
        const std::string missing = ::testing::TempDir() + "zk-entry-test-none/";
        // The variables have to point at the missing files before load_schedule_files() runs, or
        // the images would be filled from whatever files the environment names.
        for (const char* name : kFileVariables)
            file_variables_.emplace_back(name, (missing + name).c_str());
        load_schedule_files();
    }
    void TearDown() override {
        // The idle function holds a pointer to this fixture, so it has to go before the fixture
        // does.
        pc98::headless_set_idle(nullptr);
        // Covers the same three images as limit_images(), so a limit of 4 set by one test does not
        // reach the next.
        for (int index : {kImageSchedule, kImagePersonalEvent, kImagePlan})
            set_image_line_limit_for_tests(index, 0);
        store_reset();
    }

    // Full as under DOS_LIMITS:+ (the DOS program's block), or at a small line limit.
    static void limit_images(bool dos_limits) {
        // Has to come before fill_to_capacity(), which works out its number of lines from this
        // setting and from the line limits.
        config().dos_limits = dos_limits;
        if (!dos_limits)
            for (int index : {kImageSchedule, kImagePersonalEvent, kImagePlan})
                set_image_line_limit_for_tests(index, 4);
    }

    // Feeds one press per wait; seen_[k] is the screen while waiting after k presses. A
    // script that runs out fails the test and answers ESC.
    void feed(Script script) {
        // A test may call feed() several times; each call starts a new script and a new count of
        // waits.
        seen_.clear();
        pc98::headless_set_idle(
            [this, script = std::move(script), next = size_t{0}](pc98::Machine& m) mutable {
                // Keys of the last press are still queued, as with the second half of a two-byte
                // character, so this is not a new wait and no screen is kept.
                if (!m.keys.empty()) return;
                // The screen is kept before the press is handed over, so seen_[0] shows the
                // operation before any key and the last element shows what the final press
                // answered.
                seen_.push_back(m.text);
                if (next == script.size()) {
                    ADD_FAILURE() << "the operation wants more keys than the script has";
                    // The ESC lets the operation end instead of waiting for ever. The position is
                    // not moved on, so a further wait is answered with ESC as well.
                    pc98::machine_push_key(0, 0x1B);
                    return;
                }
                for (pc98::KeyEvent e : script[next++]) pc98::machine_push_key(e.scan, e.ch);
            });
    }

    // Writes lines behind those already in the image, past the operations under test, and leaves
    // the modified flag alone so that a test can tell who set it. Lines are not sorted here: they
    // must be given in the order the test wants. The caller keeps the total within the image's
    // capacity.
    static void seed(int index, const std::vector<std::string>& texts) {
        FileImage& image = file_image(index);
        for (const std::string& text : texts) {
            make_line(text.c_str(), image.buffer + image.used);
            image.used += kLineSize;
            ++image.lines;
        }
        image.has_data = !texts.empty();
    }

    // The fewest lines that leave no room: an input is refused from here on. Under
    // DOS_LIMITS:+ those that leave no room for two more.
    static int full_lines(int index) {
        if (!config().dos_limits) return image_line_limit(index);
        // Rounds up the number of lines after which less than two lines are free, or exactly two.
        // With 80-byte lines and a capacity of, say, 5000 bytes: 5000 - 160 + 79 = 4919, divided
        // by 80 gives 61. Those 61 lines take 4880 bytes and leave 120, less than the 160 of two
        // lines.
        return (file_image(index).capacity - 2 * kLineSize + kLineSize - 1) / kLineSize;
    }

    static void fill_lines(int index, int lines) {
        // The same text serves for every image, whatever its key format, because only the number
        // of lines matters here.
        seed(index, std::vector<std::string>(static_cast<size_t>(lines), "1994/03/01 x"));
    }

    static void fill_to_capacity(int index) { fill_lines(index, full_lines(index)); }

    // Returns the text without its line end and does not check the line number against the used
    // part. Tests that also care about line ends or the total length compare image_bytes().
    static std::string line_text(int index, int line) {
        const FileImage& image = file_image(index);
        const auto* p = reinterpret_cast<const char*>(image.buffer + line * kLineSize);
        return std::string(p, kLineText);
    }

    static std::string image_bytes(int index) {
        const FileImage& image = file_image(index);
        return std::string(reinterpret_cast<const char*>(image.buffer),
                           static_cast<size_t>(image.used));
    }

    // Enters one record as if the listing had been built from the image. The count becomes index +
    // 1, so records have to be entered from 0 upwards without gaps.
    static void list(listed_entry* records, int& count, int index, int kind, int line,
                     const std::string& text) {
        records[index] = listed_entry{kind, line * kLineSize, {}};
        std::memcpy(records[index].text, text.data(), text.size());
        count = index + 1;
    }

    // The personal listing keeps a second copy of each text for display, so both get the same
    // bytes. Personal entries carry no kind; it is 0.
    static void list_personal(int index, int line, const std::string& text) {
        list(listed().personal, listed().personal_loaded, index, 0, line, text);
        std::memcpy(listed().personal_display[index], text.data(), text.size());
    }

    // Stands in for the user having moved to another day. The shown date stays as it was: with the
    // flag set, new entries take their date from the normalised one. An impossible date fails the
    // test and leaves that one unset.
    static void move_date(int year, int month, int day) {
        mode_state().moved_date = true;
        const std::optional<Date> day_moved_to = check_date(year, month, day);
        ASSERT_TRUE(day_moved_to);
        date_state().normalised = *day_moved_to;
    }

    static int long_beeps() { return pc98::headless()->long_beeps(); }

    static constexpr const char* kFileVariables[] = {"ZKM_SCH", "ZKM_PEV", "ZKM_PLA", "ZKM_EVE"};
    // A deque builds its elements in place and does not move them as it grows, so the overrides
    // stay where they were constructed.
    std::deque<EnvOverride> file_variables_;
    std::vector<pc98::TextVram> seen_;
};

// ---- Input ----

struct InputCase {
    const char* name;
    // Both the argument of the operation and the index of the image it writes to: 0 is the
    // schedule, 1 the personal events. The other case structures use it the same way.
    int side;
    bool moved;  // to 1996/02/29, a Thursday
    Script script;
    std::string line;  // the 78 text bytes of the new line
};

class EntryInput : public EntryTest, public ::testing::WithParamInterface<InputCase> {};

// The image starts empty, so its complete bytes must be the one new line with its line end;
// anything else written would show.
TEST_P(EntryInput, AppendsOneLine) {
    const InputCase& c = GetParam();
    if (c.moved) move_date(1996, 2, 29);
    feed(c.script);

    EXPECT_EQ(input_entry(c.side), 1);
    const FileImage& image = file_image(c.side);
    EXPECT_EQ(image_bytes(c.side), padded(c.line) + "\r\n");
    EXPECT_EQ(image.lines, 1);
    EXPECT_TRUE(image.has_data);
    EXPECT_TRUE(image.modified);
    EXPECT_EQ(cells_sjis(seen_.front(), 14, 12, 10), "Input Mode");
    EXPECT_FALSE(pc98::machine().cursor.shown);
}

// The schedule goes straight to the text field, while the personal events ask for the repeat kind
// first and so need one more RETURN. Monthly keys come from the day, 5 giving "M/05", and weekly
// ones from the weekday of the moved date, 1996/02/29 giving "THU".
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryInput,
    ::testing::Values(
        InputCase{"SystemDate", 0, false, typed("abc") + key(kReturn), "1994/03/05 abc"},
        InputCase{"EmptyTextKeepsKeyAndBlank", 0, false, key(kReturn), "1994/03/05 "},
        InputCase{"MovedDate", 0, true, typed("a") + key(kReturn), "1996/02/29 a"},
        InputCase{"Monthly", 1, false, key(kReturn) + typed("pay") + key(kReturn), "M/05 pay"},
        InputCase{"Weekly", 1, true, key(kRight) + key(kReturn) + typed("gym") + key(kReturn),
                  "THU gym"},
        InputCase{"KanjiText", 0, false, typed(std::string("a") + kKan) + key(kReturn),
                  std::string("1994/03/05 a") + kKan}),
    CaseName());

// The typed "a" belongs before the "b" of the same day, so a line merely appended, or sorted by
// date alone behind its equals, would fail.
TEST_F(EntryTest, InputShowsKeyAndSortsAmongTheDay) {
    seed(kImageSchedule, {"1994/03/05 b", "1994/03/06 a"});
    feed(typed("a") + key(kReturn));

    EXPECT_EQ(input_entry(0), 1);
    EXPECT_EQ(cells_sjis(seen_.front(), 33, 12, 10), "1994/03/05");
    EXPECT_EQ(line_text(kImageSchedule, 0), padded("1994/03/05 a"));
    EXPECT_EQ(line_text(kImageSchedule, 1), padded("1994/03/05 b"));
    EXPECT_EQ(line_text(kImageSchedule, 2), padded("1994/03/06 a"));
}

struct CancelCase {
    const char* name;
    int side;
    Script script;
};

class EntryInputCancel : public EntryTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(EntryInputCancel, LeavesImageUntouched) {
    const CancelCase& c = GetParam();
    // One line is present beforehand, so that a cancelled input which removed or changed something
    // would be noticed, not just one that added a line.
    seed(c.side, {c.side == 0 ? "1994/03/05 a" : "M/05 a"});
    const std::string before = image_bytes(c.side);
    feed(c.script);

    EXPECT_EQ(input_entry(c.side), 0);
    EXPECT_EQ(image_bytes(c.side), before);
    EXPECT_FALSE(file_image(c.side).modified);
    // The box is closed: the screen under it is back.
    EXPECT_EQ(cells_sjis(pc98::machine().text, 14, 12, 10), std::string(10, ' '));
}

// For side 0 the first wait is in the text field, for side 1 in the repeat chooser, so the cases
// leave from both places.
INSTANTIATE_TEST_SUITE_P(Cases, EntryInputCancel,
                         ::testing::Values(CancelCase{"EscInField", 0, typed("abc") + key(kEsc)},
                                           CancelCase{"EscInRepeatChooser", 1, key(kEsc)},
                                           CancelCase{"QInRepeatChooser", 1,
                                                      key(kRight) + key(kQ)}),
                         CaseName());

struct FullCase {
    const char* name;
    int side;
    bool pasting;
    bool dos_limits;
};

class EntryInputFull : public EntryTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(EntryInputFull, RefusesWithMessage) {
    const FullCase& c = GetParam();
    // Limits first, then the fill: the number of lines that counts as full depends on them.
    limit_images(c.dos_limits);
    fill_to_capacity(c.side);
    const std::string before = image_bytes(c.side);
    if (c.pasting) {
        ModeState& mode = mode_state();
        // A full clipboard turns the input into a paste. The star is the mark copy_entry() leaves
        // on the screen, and a refused paste has to drop both the clipboard and the mark.
        mode.clipboard_full = true;
        std::memcpy(mode.clipboard, "copied", 6);
        txt_print(3, 2, kYellow, sj("★"), kNoEffect);
    }
    feed(key(kSpace));

    EXPECT_EQ(input_entry(c.side), 0);
    // Exactly one wait, the one for the key that dismisses the message: no chooser and no text
    // field come before the refusal. It is an ASSERT because the next lines read seen_[0].
    ASSERT_EQ(seen_.size(), 1u);
    const std::string message = " Date Over!!   Please Hit anykey..";
    EXPECT_EQ(cells_sjis(seen_[0], 14, 14, static_cast<int>(message.size())), message);
    EXPECT_EQ(attr_at(seen_[0], 14, 14), txt_attr_byte(kYellow, kNoEffect));
    EXPECT_EQ(long_beeps(), 1);
    EXPECT_EQ(image_bytes(c.side), before);
    EXPECT_FALSE(mode_state().clipboard_full);
    EXPECT_EQ(cells_sjis(pc98::machine().text, 3, 2, 2), "  ");
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryInputFull,
                         ::testing::Values(FullCase{"DosSchedule", 0, false, true},
                                           FullCase{"DosPersonalEvent", 1, false, true},
                                           FullCase{"PasteIntoDosSchedule", 0, true, true},
                                           FullCase{"Schedule", 0, false, false},
                                           FullCase{"PersonalEvent", 1, false, false},
                                           FullCase{"PasteIntoSchedule", 0, true, false}),
                         CaseName());

TEST_F(EntryTest, LastLineThatFitsIsTaken) {
    // The second value is the number of lines after the last accepted input. Under the DOS limit
    // 60 lines are seeded and the input makes 61; under the line limit 3 become 4.
    for (const auto& [dos_limits, lines] : {std::pair{true, 61}, std::pair{false, 4}}) {
        SCOPED_TRACE(dos_limits ? "DOS_LIMITS:+" : "the line limit");
        // Empties the images again, as seed() adds to what the round before left.
        load_schedule_files();
        limit_images(dos_limits);
        fill_lines(kImagePersonalEvent, full_lines(kImagePersonalEvent) - 1);
        // The first RETURN takes the repeat kind on offer, the second ends an empty text.
        feed(key(kReturn) + key(kReturn));

        EXPECT_EQ(input_entry(1), 1);
        EXPECT_EQ(file_image(kImagePersonalEvent).lines, lines);
        EXPECT_FALSE(image_has_room(kImagePersonalEvent));
    }
}

// ---- Repeat-kind chooser ----

struct RepeatCase {
    const char* name;
    Script script;
    // 0 for monthly, 1 for weekly, -1 when the chooser is left without a choice.
    int result;
};

class RepeatKind : public EntryTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatKind, TogglesAndAnswers) {
    const RepeatCase& c = GetParam();
    // The chooser is called directly and not through input_entry(), so the test holds the wide box
    // itself for as long as the call lasts.
    const WideBox box(0);
    feed(c.script);

    EXPECT_EQ(ask_repeat_kind(), c.result);
    // Each wait shows exactly one label reversed, alternating with every arrow.
    const uint8_t reversed = txt_attr_byte(kWhite, kReverse);
    // Follows the expected choice alongside the recorded screens. Each screen precedes its key, so
    // the comparison comes first and the toggle after it. For RIGHT, LEFT, RETURN the waits must
    // show monthly, weekly, monthly. Both end cells of each label are looked at, so a label
    // reversed only in part fails too.
    int weekly = 0;
    for (size_t k = 0; k < seen_.size(); ++k) {
        EXPECT_EQ(attr_at(seen_[k], 48, 12) == reversed, weekly == 0) << "wait " << k;
        EXPECT_EQ(attr_at(seen_[k], 57, 12) == reversed, weekly == 0) << "wait " << k;
        EXPECT_EQ(attr_at(seen_[k], 61, 12) == reversed, weekly == 1) << "wait " << k;
        EXPECT_EQ(attr_at(seen_[k], 70, 12) == reversed, weekly == 1) << "wait " << k;
        const uint8_t scan = c.script[k][0].scan;
        if (scan == kScanLeft || scan == kScanRight) weekly = 1 - weekly;
    }
    EXPECT_EQ(cells_sjis(seen_.front(), 49, 12, 7), "Monthly");
    EXPECT_EQ(cells_sjis(seen_.front(), 62, 12, 6), "Weekly");
}

// Two arrows lead back to the start, and either arrow toggles. Leaving gives -1 even after weekly
// was selected, so a cancelled choice cannot be taken for an answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatKind,
    ::testing::Values(RepeatCase{"MonthlyFirst", key(kReturn), 0},
                      RepeatCase{"RightIsWeekly", key(kRight) + key(kReturn), 1},
                      RepeatCase{"LeftAlsoToggles", key(kLeft) + key(kReturn), 1},
                      RepeatCase{"BackToMonthly", key(kRight) + key(kLeft) + key(kReturn), 0},
                      RepeatCase{"OtherKeysIgnored", typed("x") + key(kDel) + key(kReturn), 0},
                      RepeatCase{"Escape", key(kRight) + key(kEsc), -1},
                      RepeatCase{"Backspace", key(0x0E08), -1}),
    CaseName());

// ---- Edit ----

struct EditCase {
    const char* name;
    int side;
    // Tells the two key formats of the personal events apart: 0 for a monthly "M/05", 1 for a
    // weekly "SAT".
    int kind;  // of the listed record
    std::string line;
    std::string edited;
};

class EntryEdit : public EntryTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EntryEdit, KeepsPositionAndKey) {
    const EditCase& c = GetParam();
    // The edited line stands between two others, so an edit that sorted the line anew, moved it or
    // wrote past its end would show in its neighbours.
    seed(c.side, {"AAA first", c.line, "ZZZ last"});
    // The listed text starts with the blank behind the key: "1994/03/05 dentist" is listed as "
    // dentist". The cursor starts at the beginning of the text and typing inserts, so "x" makes
    // "xdentist".
    const std::string value = c.line.substr(c.line.find(' '));
    if (c.side == 0) {
        list_personal(0, 1, value);
    } else {
        list(listed().events, listed().events_listed, 0, c.kind, 1, value);
    }
    feed(typed("x") + key(kReturn));

    EXPECT_EQ(edit_entry(c.side, 0), 1);
    EXPECT_EQ(line_text(c.side, 0), padded("AAA first"));
    EXPECT_EQ(line_text(c.side, 1), padded(c.edited));
    EXPECT_EQ(line_text(c.side, 2), padded("ZZZ last"));
    EXPECT_EQ(file_image(c.side).lines, 3);
    EXPECT_TRUE(file_image(c.side).modified);
    EXPECT_EQ(cells_sjis(seen_.front(), 14, 12, 9), "Edit Mode");
}

// In the monthly case the stored text begins with a tab, which is gone once something has been
// typed. Without typing tabs stay, as the next test shows.
INSTANTIATE_TEST_SUITE_P(Cases, EntryEdit,
                         ::testing::Values(EditCase{"Schedule", 0, 0, "1994/03/05 dentist",
                                                    "1994/03/05 xdentist"},
                                           EditCase{"Monthly", 1, 0, "M/05 \trent", "M/05 xrent"},
                                           EditCase{"Weekly", 1, 1, "SAT gym", "SAT xgym"}),
                         CaseName());

// Edit and RETURN with nothing typed leaves every stored byte: a text longer than the field,
// a ";" and what follows it, tabs. The listing holds the whole text; the editor shows it.
TEST_F(EntryTest, EditWithoutTypingKeepsTheWholeStoredLine) {
    const std::string kanji = std::string(kKan) + kKan;
    // With the 11 bytes of date and blank, 67 letters fill the 78 text bytes exactly. The last
    // value puts two-byte characters right behind its 58th byte, where a cut at the field width
    // would lose them.
    for (const std::string& value : {std::string(67, 'v'), std::string("meeting; room 5"),
                                     std::string("a\tb;\tc"), std::string(58, 'w') + kanji + "x"}) {
        SCOPED_TRACE(value);
        store_reset();
        load_schedule_files();
        file_image(kImageSchedule).modified = false;
        const std::string line = "1994/03/05 " + value;
        seed(kImageSchedule, {line});
        // The listing is selected by the key of the day, so it has to be set before
        // load_personal_array() can find the seeded line.
        std::strcpy(file_image(kImageSchedule).key[0], "1994/03/05");
        load_personal_array(58);
        ASSERT_EQ(listed().personal_loaded, 1);
        EXPECT_EQ(std::string(listed().personal[0].text).substr(0, value.size() + 1), " " + value);
        feed(key(kReturn));
        // An edit that changes nothing returns 0 like a cancelled one, which tells the caller that
        // there is nothing new in the image.
        EXPECT_EQ(edit_entry(0, 0), 0);
        EXPECT_EQ(line_text(kImageSchedule, 0), padded(line));
        EXPECT_FALSE(file_image(kImageSchedule).modified);
    }
}

// The counterpart with typing: the entry is rewritten, yet "; room 5" is still behind the new
// text.
TEST_F(EntryTest, TypingIntoAnEntryKeepsWhatFollowsItsSemicolon) {
    seed(kImageSchedule, {"1994/03/05 meeting; room 5"});
    std::strcpy(file_image(kImageSchedule).key[0], "1994/03/05");
    load_personal_array(58);
    feed(typed("x") + key(kReturn));
    EXPECT_EQ(edit_entry(0, 0), 1);
    EXPECT_EQ(line_text(kImageSchedule, 0), padded("1994/03/05 xmeeting; room 5"));
}

TEST_F(EntryTest, EditEscapeChangesNothing) {
    seed(kImageSchedule, {"1994/03/05 a"});
    list_personal(0, 0, " a");
    feed(typed("b") + key(kEsc));

    EXPECT_EQ(edit_entry(0, 0), 0);
    EXPECT_EQ(line_text(kImageSchedule, 0), padded("1994/03/05 a"));
    EXPECT_FALSE(file_image(kImageSchedule).modified);
}

// ---- Empty lists ----

struct EmptyCase {
    const char* name;
    // A plain function pointer: the lambdas of the table capture nothing and so convert to it,
    // which lets operations with different arguments share one test.
    int (*operation)();
    const char* title;
    const char* text;
};

class EmptyList : public EntryTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyList, ReportsNothingToActOn) {
    const EmptyCase& c = GetParam();
    // The image has a line but the listing has no record. The operations must go by the listing
    // and may not touch this line.
    seed(kImageSchedule, {"1994/03/05 a"});
    feed(key(kSpace));

    EXPECT_EQ(c.operation(), 0);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(cells_sjis(seen_[0], 14, 12, static_cast<int>(std::strlen(c.title))), c.title);
    EXPECT_EQ(cells_sjis(seen_[0], 14, 14, static_cast<int>(std::strlen(c.text))), c.text);
    EXPECT_EQ(attr_at(seen_[0], 14, 14), txt_attr_byte(kRed, kNoEffect));
    EXPECT_EQ(long_beeps(), 1);
    EXPECT_FALSE(file_image(kImageSchedule).modified);
    EXPECT_FALSE(mode_state().clipboard_full);
}

constexpr const char* kDateMissing = " Date Cannot be Found!!   Please Hit anykey..";

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyList,
    ::testing::Values(
        EmptyCase{"EditSchedule", [] { return edit_entry(0, 0); }, "Edit Mode", kDateMissing},
        EmptyCase{"EditEvent", [] { return edit_entry(1, 0); }, "Edit Mode", kDateMissing},
        EmptyCase{"DeleteSchedule", [] { return delete_entry(0, 0); }, "Delete Mode", kDateMissing},
        EmptyCase{"DeleteEvent", [] { return delete_entry(1, 0); }, "Delete Mode", kDateMissing},
        EmptyCase{"Copy", [] { return copy_entry(0); }, "Copy Mode",
                  " Data Cannot be Found!!   Please Hit anykey.."}),
    CaseName());

// The offset equals the used size, the first byte behind the only line. The record looks valid by
// its index, so it is the check against the image that has to stop the deletion. Y is fed so that
// a question, if one came, would be answered with yes.
TEST_F(EntryTest, RecordOutsideTheImageIsNotActedOn) {
    seed(kImageSchedule, {"1994/03/05 a"});
    list_personal(0, 0, " a");
    listed().personal[0].offset = kLineSize;  // past the used part
    feed(key(kY));

    EXPECT_EQ(delete_entry(0, 0), 0);
    EXPECT_EQ(file_image(kImageSchedule).used, kLineSize);
}

// ---- Delete ----

struct DeleteCase {
    const char* name;
    int line;  // of the three seeded lines
    Script script;
    // The lines expected afterwards. Two of them mean the deletion was confirmed, three that it
    // was refused; the test takes the expected return value and modified flag from this number.
    std::vector<std::string> left;
};

class EntryDelete : public EntryTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(EntryDelete, RemovesOnlyOnYes) {
    const DeleteCase& c = GetParam();
    seed(kImagePersonalEvent, {"M/05 a", "M/05 b", "M/05 c"});
    const std::string value = " " + std::string(1, static_cast<char>('a' + c.line));
    list(listed().events, listed().events_listed, 0, 0, c.line, value);
    feed(c.script);

    const bool yes = c.left.size() == 2;
    EXPECT_EQ(delete_entry(1, 0), yes ? 1 : 0);
    const FileImage& image = file_image(kImagePersonalEvent);
    std::string expected;
    for (const std::string& text : c.left) expected += padded(text) + "\r\n";
    EXPECT_EQ(image_bytes(kImagePersonalEvent), expected);
    EXPECT_EQ(image.lines, static_cast<int>(c.left.size()));
    EXPECT_EQ(image.modified, yes);
    const std::string question = sj("このデーターを削除しますか？ Yes / No ");
    EXPECT_EQ(cells_sjis(seen_.front(), 33, 12, static_cast<int>(question.size())), question);
    EXPECT_EQ(cells_sjis(seen_.front(), 11, 14, 2), value);
}

// Removing the last, a middle and the first line covers closing the gap with nothing, one line and
// two lines behind it. RETURN counts as yes. In the last case "x" is passed over and ESC ends the
// question as a no.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryDelete,
    ::testing::Values(DeleteCase{"LastLine", 2, key(kY), {"M/05 a", "M/05 b"}},
                      DeleteCase{"MiddleLine", 1, key(kReturn), {"M/05 a", "M/05 c"}},
                      DeleteCase{"FirstLine", 0, key(kY), {"M/05 b", "M/05 c"}},
                      DeleteCase{"No", 1, key(kN), {"M/05 a", "M/05 b", "M/05 c"}},
                      DeleteCase{"OtherKeysWaitForAnAnswer",
                                 1,
                                 typed("x") + key(kEsc),
                                 {"M/05 a", "M/05 b", "M/05 c"}}),
    CaseName());

// ---- Every way out of the box ----

struct WayOutCase {
    const char* name;
    int (*operation)();
    Script script;
    int result;
};

class EntryWayOut : public EntryTest, public ::testing::WithParamInterface<WayOutCase> {};

// Whichever return an operation takes, the wide box is closed behind it: the screen under the
// box is as it was and the save slots are free for the next window.
TEST_P(EntryWayOut, GivesTheScreenUnderTheBoxBackAndTheSlotsFree) {
    const WayOutCase& c = GetParam();
    // The schedule has one listed entry and the personal events none, so side 0 reaches the editor
    // or the question while side 1 ends at the message.
    seed(kImageSchedule, {"1994/03/05 a"});
    list_personal(0, 0, " a");
    // On a blank screen a box that was cleared instead of restored would go unnoticed; the pattern
    // makes every cell tell. Both copies are taken before the operation starts.
    fill_screen_with_pattern();
    const pc98::TextVram text = pc98::machine().text;
    const pc98::GraphicsPage page = pc98::machine().pages[0];
    feed(c.script);

    EXPECT_EQ(c.operation(), c.result);
    EXPECT_TRUE(save_slots_free());
    for (int line = 10; line <= 16; ++line)
        EXPECT_EQ(cell_bytes(pc98::machine().text, 7, line, 68), cell_bytes(text, 7, line, 68))
            << "line " << line;
    EXPECT_TRUE(pc98::machine().pages[0].pixels == page.pixels);
}

// CopyNotFound asks for record 5 while just record 0 is listed, so the index is past the listing
// and not merely in an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryWayOut,
    ::testing::Values(
        WayOutCase{"InputTyped", [] { return input_entry(0); }, typed("b") + key(kReturn), 1},
        WayOutCase{"InputEscInField", [] { return input_entry(0); }, key(kEsc), 0},
        WayOutCase{"InputEscInRepeatChooser", [] { return input_entry(1); }, key(kEsc), 0},
        WayOutCase{"EditNotFound", [] { return edit_entry(1, 0); }, key(kSpace), 0},
        WayOutCase{"EditUnchanged", [] { return edit_entry(0, 0); }, key(kReturn), 0},
        WayOutCase{"DeleteNotFound", [] { return delete_entry(1, 0); }, key(kSpace), 0},
        WayOutCase{"DeleteYes", [] { return delete_entry(0, 0); }, key(kY), 1},
        WayOutCase{"CopyNotFound", [] { return copy_entry(5); }, key(kSpace), 0}),
    CaseName());

// ---- Copy and paste ----

TEST_F(EntryTest, CopyKeepsWholeCharactersAndPastesToAnotherDate) {
    // 57 letters, then a kanji on bytes 57-58 of the text, then one more letter: 60 bytes.
    const std::string text = std::string(57, 'a') + kKan + "b";
    seed(kImageSchedule, {"1994/03/05 " + text});
    list_personal(0, 0, " " + text);

    EXPECT_EQ(copy_entry(0), 1);
    const ModeState& mode = mode_state();
    EXPECT_TRUE(mode.clipboard_full);
    // The clipboard holds 58 bytes. 57 letters leave one, too few for the two-byte character, so
    // it is dropped whole and a zero takes the last byte. The "b" behind it does not move up.
    EXPECT_EQ(std::string(mode.clipboard, kClipboardSize), std::string(57, 'a') + '\0');
    EXPECT_EQ(cells_sjis(pc98::machine().text, 3, 2, 2), sj("★"));
    EXPECT_EQ(attr_at(pc98::machine().text, 3, 2), txt_attr_byte(kYellow, kNoEffect));

    move_date(1994, 3, 9);
    // An empty script: the paste must not wait for a key, and one wait would fail the test.
    feed({});
    EXPECT_EQ(input_entry(1), 1);  // a paste always goes to the personal schedule
    EXPECT_TRUE(seen_.empty());    // no box, no keys
    EXPECT_EQ(line_text(kImageSchedule, 1), padded("1994/03/09 " + std::string(57, 'a')));
    EXPECT_FALSE(mode_state().clipboard_full);
    EXPECT_EQ(cells_sjis(pc98::machine().text, 3, 2, 2), "  ");
    // Side 1 was passed above, yet the personal events stay empty.
    EXPECT_EQ(file_image(kImagePersonalEvent).used, 0);
}

TEST_F(EntryTest, CopyTakesFiftyEightBytesAfterTheBlank) {
    const std::string text = std::string(58, 'c') + "dd";
    list_personal(0, 0, " " + text);
    seed(kImageSchedule, {"1994/03/04 " + text});

    EXPECT_EQ(copy_entry(0), 1);
    EXPECT_EQ(std::string(mode_state().clipboard, kClipboardSize), std::string(58, 'c'));

    // A full clipboard without a terminating zero still pastes only its 58 bytes.
    feed({});
    EXPECT_EQ(input_entry(0), 1);
    EXPECT_EQ(line_text(kImageSchedule, 1), padded("1994/03/05 " + std::string(58, 'c')));
}

// ---- Lines from texts ----

TEST(EntryLine, CutsToSeventyEightBytesOfWholeCharacters) {
    uint8_t line[kLineSize];
    // The kanji would take bytes 78 and 79 of the line.
    const std::string value = std::string(66, 'v') + kKan + "w";
    make_entry_line("1994/03/05", " ", value.c_str(), line);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line), kLineSize),
              "1994/03/05 " + std::string(66, 'v') + " \r\n");
}

// ---- Plans ----

class PlanTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        // Plans belong to a month, so their key is seven bytes without a day. It has to be set
        // after the base SetUp(), which loads the images.
        std::strcpy(file_image(kImagePlan).key[0], "1994/03");
    }
};

TEST_F(PlanTest, InputAppendsKeyAndTextWithoutBlank) {
    // The neighbours lie in the months before and after, so the new line has to be sorted between
    // them. Key and text touch: "1994/03" and "exam" are stored as "1994/03exam".
    seed(kImagePlan, {"1994/02trip", "1994/04move"});
    feed(typed("exam") + key(kReturn));

    EXPECT_EQ(input_plan_entry(), 1);
    EXPECT_EQ(image_bytes(kImagePlan), padded("1994/02trip") + "\r\n" + padded("1994/03exam") +
                                           "\r\n" + padded("1994/04move") + "\r\n");
    EXPECT_TRUE(file_image(kImagePlan).modified);
    EXPECT_FALSE(pc98::machine().cursor.shown);
}

TEST_F(PlanTest, InputEscapeAddsNothing) {
    feed(typed("exam") + key(kEsc));
    EXPECT_EQ(input_plan_entry(), 0);
    EXPECT_EQ(file_image(kImagePlan).used, 0);
    EXPECT_FALSE(pc98::machine().cursor.shown);
}

TEST_F(PlanTest, EditOverwritesInPlace) {
    seed(kImagePlan, {"1994/03b", "1994/03c"});
    list(listed().plans, listed().plans_listed, 0, 0, 0, "b");
    list(listed().plans, listed().plans_listed, 1, 0, 1, "c");
    feed(typed("z") + key(kReturn));

    EXPECT_EQ(edit_plan_entry(1), 1);
    EXPECT_EQ(line_text(kImagePlan, 0), padded("1994/03b"));
    EXPECT_EQ(line_text(kImagePlan, 1), padded("1994/03zc"));
    EXPECT_TRUE(file_image(kImagePlan).modified);
}

TEST_F(PlanTest, DeleteAsksOnLineNine) {
    seed(kImagePlan, {"1994/03a", "1994/03b", "1994/03c"});
    list(listed().plans, listed().plans_listed, 0, 0, 1, "b");
    // One script serves both calls: its position carries over, so N answers the first question and
    // Y the second.
    feed(key(kN) + key(kY));

    EXPECT_EQ(delete_plan_entry(0), 0);
    const std::string question = sj("このデーターを削除しますか？ Yes / No ");
    // The prompt stays for the Plan view to redraw.
    EXPECT_EQ(cells_sjis(pc98::machine().text, 14, 9, static_cast<int>(question.size())), question);
    EXPECT_EQ(file_image(kImagePlan).lines, 3);

    EXPECT_EQ(delete_plan_entry(0), 1);
    EXPECT_EQ(image_bytes(kImagePlan), padded("1994/03a") + "\r\n" + padded("1994/03c") + "\r\n");
    EXPECT_TRUE(file_image(kImagePlan).modified);
}

// How the plan image is prepared: left as loaded, or filled up to the DOS limit or to the small
// line limit.
enum class Fullness { kRoom, kDosFull, kFull };

struct PlanRefusalCase {
    const char* name;
    int (*operation)();
    Fullness fullness;
    const char* text;
    int colour;
};

class PlanRefusal : public PlanTest, public ::testing::WithParamInterface<PlanRefusalCase> {};

TEST_P(PlanRefusal, ShowsMessageOnLineNineThenClearsIt) {
    const PlanRefusalCase& c = GetParam();
    if (c.fullness != Fullness::kRoom) {
        limit_images(c.fullness == Fullness::kDosFull);
        fill_to_capacity(kImagePlan);
    }
    const std::string before = image_bytes(kImagePlan);
    feed(key(kSpace));

    EXPECT_EQ(c.operation(), 0);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(cells_sjis(seen_[0], 14, 9, static_cast<int>(std::strlen(c.text))), c.text);
    EXPECT_EQ(attr_at(seen_[0], 14, 9), txt_attr_byte(c.colour, kNoEffect));
    EXPECT_EQ(long_beeps(), 1);
    // Unlike the question of a deletion, which stays on the screen, the message is wiped once a
    // key has been pressed.
    EXPECT_EQ(cells_sjis(pc98::machine().text, 14, 9, 62), std::string(62, ' '));
    EXPECT_EQ(image_bytes(kImagePlan), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanRefusal,
    ::testing::Values(PlanRefusalCase{"InputIntoDosFullImage", [] { return input_plan_entry(); },
                                      Fullness::kDosFull, " Date Over!!   Please Hit anykey..",
                                      kYellow},
                      PlanRefusalCase{"InputIntoFullImage", [] { return input_plan_entry(); },
                                      Fullness::kFull, " Date Over!!   Please Hit anykey..",
                                      kYellow},
                      PlanRefusalCase{"EditWithoutPlans", [] { return edit_plan_entry(0); },
                                      Fullness::kRoom, kDateMissing, kRed},
                      PlanRefusalCase{"DeleteWithoutPlans", [] { return delete_plan_entry(0); },
                                      Fullness::kRoom, kDateMissing, kRed}),
    CaseName());

// ---- Date prompt ----

// From the pre-filled "1994/03/05" with the cursor on the month: back to the start, then the
// whole date typed over it.
Script type_date(const std::string& date) {
    // The cursor starts on the sixth character, so five steps to the left reach the first digit of
    // the year.
    return key(kLeft, 5) + typed(date) + key(kReturn);
}

struct RefusedDateCase {
    const char* name;
    Script script;
};

class RefusedDate : public EntryTest, public ::testing::WithParamInterface<RefusedDateCase> {};

TEST_P(RefusedDate, BeepsAndOffersSystemDateAgain) {
    const RefusedDateCase& c = GetParam();
    // The prompt comes back after a refusal, so one more key is needed to leave it.
    feed(c.script + key(kEsc));

    enter_day();
    EXPECT_EQ(long_beeps(), 1);
    // After the refusal the field shows the system date again.
    const size_t refilled = c.script.size();
    ASSERT_GT(seen_.size(), refilled);
    EXPECT_EQ(cells_sjis(seen_[refilled], 33, 13, 10), "1994/03/05");
    EXPECT_EQ(cells_sjis(seen_[refilled], 28, 11, 25), "Schedule Day's  Inputmode");
    EXPECT_EQ(date_state().shown.year, 1994);
    EXPECT_EQ(date_state().shown.month, 3);
    EXPECT_EQ(date_state().shown.day, 5);
}

// 1994 is no leap year, which rules out its February 29th. The ten DELs remove all ten characters
// of the field, so the empty input is refused like a wrong date.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDate,
    ::testing::Values(RefusedDateCase{"February29thOf1994", type_date("1994/02/29")},
                      RefusedDateCase{"ThirteenthMonth", type_date("1994/13/01")},
                      RefusedDateCase{"EmptiedField", key(kLeft, 5) + key(kDel, 10) + key(kReturn)},
                      RefusedDateCase{"NoSeparators", type_date("19960229")}),
    CaseName());

TEST_F(EntryTest, DatePromptOverwritesFromTheMonthAndAcceptsLeapDay) {
    date_state().today = Date{1996, 3, 5, 2};
    // Even with the date marked as moved, the prompt offers the system date.
    mode_state().moved_date = true;
    // No arrow keys here: typing begins on the month, so the year 1996 comes from the offered date
    // and makes February 29th valid.
    feed(typed("02/29") + key(kReturn));

    enter_day();
    EXPECT_EQ(cells_sjis(seen_.front(), 33, 13, 10), "1996/03/05");
    EXPECT_EQ(long_beeps(), 0);
    const Date& shown = date_state().shown;
    EXPECT_EQ(shown.year, 1996);
    EXPECT_EQ(shown.month, 2);
    EXPECT_EQ(shown.day, 29);
    // The weekday is not typed but worked out from the date: 4 is Thursday.
    EXPECT_EQ(shown.weekday, 4);
    // Accepting a date also has to renew the key of the schedule, as the listing selects its lines
    // by it.
    EXPECT_EQ(std::string(file_image(kImageSchedule).key[0]), "1996/02/29");
    EXPECT_FALSE(pc98::machine().cursor.shown);
}

TEST_F(EntryTest, DatePromptEscapeKeepsShownDate) {
    // The month is already overwritten with 12 when ESC comes, so a prompt that wrote into the
    // shown date while typing would be caught.
    feed(typed("12") + key(kEsc));
    enter_day();
    EXPECT_EQ(date_state().shown.month, 3);
    EXPECT_EQ(long_beeps(), 0);
    EXPECT_EQ(cells_sjis(pc98::machine().text, 28, 11, 25), std::string(25, ' '));
}

}  // namespace
