/*
 * Drives the main menu and the yes/no question on a headless machine and checks what they return,
 * draw and leave in the shared mode and date state. Both calls block until a key ends them, so a
 * test first installs an idle callback, then makes the call. The callback runs while the program
 * waits, looks at the live screen and pushes the next key. A script therefore has to end with a
 * key that makes the call return. Machine, configuration, store and clock are global, which is why
 * the fixture resets them before a test body runs.
 */
#include "main_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "calendar.h"
#include "config.h"
#include "confirm.h"
#include "gr.h"
#include "keys.h"
#include "listed.h"
#include "mode_state.h"
#include "popup.h"
#include "store.h"
#include "support/headless_host.h"
#include "support/screen_cells.h"
#include "txt.h"

namespace {

// Monday 21 December 2026, ten o'clock.
constexpr host::DateTime kNow{2026, 12, 21, 1, 10, 0, 0};

// Reads the live machine, so inside a step's check it gives the screen as it stands at that wait,
// not at the end of the run.
std::string text_at(int column, int line, int count) {
    return cell_bytes(pc98::machine().text, column, line, count);
}

int colour_at(int column, int line) {
    int colour = 0, effect = 0;
    txt_attr_get(column, line, colour, effect);
    return colour;
}

int effect_at(int column, int line) {
    int colour = 0, effect = 0;
    txt_attr_get(column, line, colour, effect);
    return effect;
}

// Pixels are stored row after row from zero, so (350, 136) is index 136 * kWidth + 350. An x of
// kWidth or more would land on a later row instead of failing.
uint8_t pixel(int x, int y) {
    return pc98::machine().pages[0].pixels[static_cast<size_t>(y * pc98::kWidth + x)];
}

// One key of a script, with a check of the screen the keys before it left.
struct Step {
    uint8_t scan;
    // Runs before this step's key is pushed. To look at the effect of a key, put the check on the
    // step after it.
    std::function<void()> check = nullptr;
};

// Feeds the steps one per wait, as a user types: the programs discard typeahead after
// every key. A program that waits past the end of the script ends the test.
void play(std::vector<Step> steps) {
    // The callback's captures are const inside it, so the position sits behind a pointer. Copies
    // of the callback then share one position too.
    auto next = std::make_shared<size_t>(0);
    // Nothing is fed yet when play returns. The callback owns the steps and stays installed until
    // another replaces it or TearDown removes it.
    pc98::headless_set_idle([steps = std::move(steps), next](pc98::Machine&) {
        if (*next >= steps.size()) {
            ADD_FAILURE() << "the program waits for more keys than the script holds";
            // ADD_FAILURE records the failure but does not leave the program's key loop, which
            // would go on waiting with no key to come. Aborting ends the whole test process,
            // including the tests still to run.
            std::abort();
        }
        const Step& s = steps[(*next)++];
        if (s.check) s.check();
        // Apart from ESC the character code is 0, so scripted keys such as T, Y and N have to be
        // recognised by their scan codes.
        pc98::machine_push_key(s.scan, s.scan == kScanEsc ? 0x1B : 0);
    });
}

class MainMenuTest : public testing::Test {
  protected:
    void SetUp() override {
        pc98::machine_reset();
        config_reset();
        mode_state_reset();
        date_state_reset();
        store_reset();
        listed_reset();
        txt_restore();
        gr_restore();
        palette_load();
        // A fixed clock makes the Today line, the selected day and the TIME display exact strings
        // that the tests can compare.
        host::set_clock_for_tests(kNow);
    }
    void TearDown() override {
        // Some callbacks capture locals of the test body by reference. Those are gone by now, so
        // the callback must not outlive the test.
        pc98::headless_set_idle(nullptr);
        host::set_clock_for_tests(std::nullopt);
        txt_restore();
        gr_restore();
    }
};

// One key pressed from a known cursor position. The cases use rows 1 to 3 and columns 0 and 1.
struct KeyCase {
    const char* name;
    int row, column;  // the cursor before the key
    uint8_t scan;
    int to_row, to_column;
    int result;  // what the menu returns after the key (and a Q when it stays)
};

class MenuKeyTest : public MainMenuTest, public testing::WithParamInterface<KeyCase> {};

// Up and Down run through column 0 and then column 1 as one ring: Down from (3, 0) gives (1, 1),
// and from the last item (3, 1) Space, which acts as Down, gives (1, 0). Left and Right change the
// column alone. The T key opens its view without moving the cursor, so (2, 1) stays as it was.
TEST_P(MenuKeyTest, MovesTheCursorOrOpensTheView) {
    const KeyCase& k = GetParam();
    ModeState& m = mode_state();
    // Both pairs start equal, so the checks below show that the last position follows the cursor
    // and is not just left over.
    m.menu_row = m.last_row = k.row;
    m.menu_column = m.last_column = k.column;
    // When the first key opens a view, the menu returns before asking for Q, and the result is
    // that view's mode instead of kMenuEnd.
    play({{k.scan}, {kScanQ}});
    EXPECT_EQ(run_main_menu(), k.result);
    EXPECT_EQ(m.menu_row, k.to_row);
    EXPECT_EQ(m.menu_column, k.to_column);
    EXPECT_EQ(m.last_row, k.to_row);
    EXPECT_EQ(m.last_column, k.to_column);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeyTest,
    testing::Values(KeyCase{"DownFromMonthlyToPlan", 3, 0, kScanDown, 1, 1, kMenuEnd},
                    KeyCase{"SpaceFromAddressToToday", 3, 1, kScanSpace, 1, 0, kMenuEnd},
                    KeyCase{"UpFromTodayToAddress", 1, 0, kScanUp, 3, 1, kMenuEnd},
                    KeyCase{"UpFromSearchToPlan", 2, 1, kScanUp, 1, 1, kMenuEnd},
                    KeyCase{"LeftKeepsTheRow", 2, 1, kScanLeft, 2, 0, kMenuEnd},
                    KeyCase{"RightKeepsTheRow", 3, 0, kScanRight, 3, 1, kMenuEnd},
                    KeyCase{"ReturnOnToday", 1, 0, kScanReturn, 1, 0, kModeToday},
                    KeyCase{"TodayKey", 2, 1, kScanT, 2, 1, kModeToday},
                    KeyCase{"KeysAboveNferIgnored", 1, 0, 0x62, 1, 0, kMenuEnd}),
    [](const testing::TestParamInfo<KeyCase>& p) { return p.param.name; });

struct StyleCase {
    const char* name;
    bool flat;
};

class HighlightTest : public MainMenuTest, public testing::WithParamInterface<StyleCase> {};

// Down from Today to Weekly: Weekly lit, Today back to normal.
TEST_P(HighlightTest, MovesFromTheOldItemToTheNew) {
    // Chosen before the menu runs, because the style decides how its first drawing looks.
    if (GetParam().flat) set_flat_frames();
    // The check hangs on Q and so sees the screen after Down. GetParam is static, which lets the
    // lambda use it without capturing the test.
    play({{kScanDown}, {kScanQ, [] {
                            // Today's button at y 92-116, Weekly's at 124-148, column 0 at x
                            // 271-431.
                            if (GetParam().flat) {
                                EXPECT_EQ(effect_at(36, 9), kReverse);
                                EXPECT_EQ(effect_at(53, 9), kReverse);
                                EXPECT_EQ(colour_at(40, 9), kWhite);
                                EXPECT_EQ(effect_at(36, 7), kNoEffect);
                                EXPECT_EQ(effect_at(53, 7), kNoEffect);
                                EXPECT_NE(pixel(350, 136), 15) << "no button face when flat";
                            } else {
                                EXPECT_EQ(pixel(350, 136), 15) << "face of the pressed button";
                                EXPECT_EQ(pixel(297, 136), 6) << "its lamp";
                                EXPECT_EQ(pixel(350, 104), 0) << "the released button";
                                EXPECT_EQ(pixel(297, 104), 7);
                                EXPECT_EQ(effect_at(40, 9), kNoEffect) << "text left alone";
                            }
                        }}});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
}

INSTANTIATE_TEST_SUITE_P(Styles, HighlightTest,
                         testing::Values(StyleCase{"Bevelled", false}, StyleCase{"Flat", true}),
                         [](const testing::TestParamInfo<StyleCase>& p) { return p.param.name; });

// Recognises the box by its title cells, so the answer means something just while the program
// waits, with the box drawn or taken away.
bool quit_question_open() {
    return text_at(34, 11, 10) == "Quit  mode";
}

// ESC works in two stages: with a moved date it goes back to today, and without one it asks to
// quit. Answering No returns to the running menu, so the third ESC has to ask again before Y can
// end it.
TEST_F(MainMenuTest, EscAfterRollUpReturnsToTodayThenAsksToQuit) {
    play({{kScanRollUp},
          {kScanEsc,
           [] {
               EXPECT_EQ(text_at(21, 15, 10), "12/22  TUE") << "the next day is selected";
               EXPECT_TRUE(mode_state().moved_date);
           }},
          {kScanEsc,
           [] {
               EXPECT_EQ(text_at(21, 15, 10), "12/21  MON") << "back to today";
               EXPECT_FALSE(mode_state().moved_date);
               // The ESC that brought the date back must not open the question as well.
               EXPECT_FALSE(quit_question_open());
           }},
          {kScanN, [] { EXPECT_TRUE(quit_question_open()); }},
          {kScanEsc, [] { EXPECT_FALSE(quit_question_open()) << "No closes the box"; }},
          {kScanY, [] { EXPECT_TRUE(quit_question_open()); }}});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
}

TEST_F(MainMenuTest, RollDownOnTheFirstGoesToTheLastDayOfTheMonthBefore) {
    // 2027 is not a leap year, so the day before Monday 1 March is Sunday 28 February, weekday 0.
    host::set_clock_for_tests(host::DateTime{2027, 3, 1, 1, 10, 0, 0});
    play({{kScanRollDown}, {kScanQ, [] { EXPECT_EQ(text_at(21, 15, 10), " 2/28  SUN"); }}});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    EXPECT_EQ(date_state().normalised.weekday, 0);
}

// Text pasted into the terminal is for text fields: "]" would open the old-data question,
// T Today mode and RETURN the item under the cursor, were they keys.
TEST_F(MainMenuTest, APasteDoesNothing) {
    ModeState& m = mode_state();
    // The cursor is put on an item away from the first one, so that a cursor reset by the paste
    // would show in the last two checks.
    m.menu_row = m.last_row = 2;
    m.menu_column = m.last_column = 1;
    pc98::TextVram before{};
    int waits = 0;
    pc98::headless_set_idle([&](pc98::Machine& machine) {
        // The whole paste is queued during the first wait, with no Q behind it, so the menu has to
        // consume it and come back to waiting by itself.
        if (++waits == 1) {
            before = machine.text;
            for (char c : std::string("]t\r\n ")) {
                const auto ch = static_cast<uint8_t>(c);
                // The scan code is the one belonging to the character. The final true marks the
                // key as pasted, which is what sets it apart from typing.
                pc98::machine_push_key(pc98::ascii_scan(ch), ch, true);
            }
            return;
        }
        // Q at the second wait ends the menu. A third wait means that something else took the Q
        // and is still asking.
        if (waits > 2) {
            ADD_FAILURE() << "the paste opened something that waits for keys";
            std::abort();
        }
        EXPECT_EQ(machine.text.chars, before.chars) << "the screen changed";
        EXPECT_EQ(machine.text.attrs, before.attrs);
        // The pasted keys must have been taken out of the queue, not left there for whatever reads
        // keys next.
        EXPECT_TRUE(machine.keys.empty());
        pc98::machine_push_key(kScanQ, 'q');
    });
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(m.menu_row, 2);
    EXPECT_EQ(m.menu_column, 1);
}

struct AnswerCase {
    const char* name;
    uint8_t scan;
    int answer;
};

class AnswerTest : public MainMenuTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, AnswersYesOrNoAndIgnoresOtherKeys) {
    // A and Q must leave the question open. If either answered it, the result would be the same
    // for each parameter, and the Yes cases or the No cases would fail.
    play({{kScanA}, {kScanQ}, {GetParam().scan}});
    const StandardBox box;
    EXPECT_EQ(ask_confirmation(kConfirmQuit), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Keys, AnswerTest,
                         testing::Values(AnswerCase{"Y", kScanY, kAnswerYes},
                                         AnswerCase{"Return", kScanReturn, kAnswerYes},
                                         AnswerCase{"N", kScanN, kAnswerNo},
                                         AnswerCase{"Esc", kScanEsc, kAnswerNo},
                                         AnswerCase{"Space", kScanSpace, kAnswerNo}),
                         [](const testing::TestParamInfo<AnswerCase>& p) { return p.param.name; });

struct QuestionCase {
    int kind;
    // Matters for kConfirmOldData, whose title names the mode that would be switched to.
    bool old_data_mode;
    int title_column;
    const char* title;
};

// The menu stays up over midnight: the Today line and its month follow the clock.
TEST_F(MainMenuTest, TheTodayLineFollowsTheClockPastMidnight) {
    host::set_clock_for_tests(host::DateTime{2026, 12, 31, 4, 23, 59, 59});
    int waits = 0;
    std::string before, after;
    pc98::headless_set_idle([&](pc98::Machine&) {
        if (++waits == 1) {
            before = text_at(5, 4, 23);
            // The date changes during a wait and no key is pushed, so the menu has to notice it
            // without being prompted by input.
            host::set_clock_for_tests(host::DateTime{2027, 1, 1, 5, 0, 0, 0});
            return;
        }
        after = text_at(5, 4, 23);
        pc98::machine_push_key(kScanQ, 0);
    });
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    EXPECT_EQ(before, "Today   2026-12-31  THU");
    EXPECT_EQ(after, "Today   2027- 1- 1  FRI");
    EXPECT_EQ(date_state().today.year, 2027);
}

TEST_F(MainMenuTest, QuestionsAndTheClock) {
    // Colours the word TIME at column 63. The digits begin five columns on, at 68, and stay cyan.
    config().time_color = kGreen;
    const QuestionCase cases[] = {{kConfirmQuit, false, 34, "Quit  mode"},
                                  {kConfirmWrite, false, 34, "Write  mode"},
                                  {kConfirmOldData, false, 34, "Normal mode"},
                                  {kConfirmOldData, true, 28, "Old data output  mode"}};
    for (const QuestionCase& q : cases) {
        mode_state().old_data_mode = q.old_data_mode;
        play({{kScanN, [&q] {
                   const int length = static_cast<int>(std::string(q.title).size());
                   EXPECT_EQ(text_at(q.title_column, 11, length), q.title);
                   EXPECT_EQ(colour_at(q.title_column, 11), kYellow);
                   // The line below the title is probed one column further right for the long
                   // old-data title than for the other three.
                   EXPECT_EQ(colour_at(q.title_column == 34 ? 25 : 26, 13), kCyan);
                   EXPECT_EQ(text_at(63, 4, 13), "TIME 10:00:00");
                   EXPECT_EQ(colour_at(63, 4), kGreen);
                   EXPECT_EQ(colour_at(68, 4), kCyan);
                   EXPECT_EQ(colour_at(78, 4), kCyan);
               }}});
        // Built anew for each question and gone before the next, so one question's box does not
        // carry over into another.
        const StandardBox box;
        EXPECT_EQ(ask_confirmation(q.kind), kAnswerNo);
    }
}

}  // namespace
