// Plan mode on the headless machine: the strip, the plan list of a month and its cursor, the
// plan operations through their keys, month stepping (fast with SHIFT) and the ways out.
#include "plan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "manager_screen.h"
#include "shift_script.h"
#include "txt.h"

namespace manager_test {
namespace {

constexpr uint8_t kShift = pc98::kShiftShift;
constexpr int kBarFirst = 7, kBarLast = 74;

// A plan line: the plan key with the text right after it.
std::string plan_line(const std::string& key, const std::string& text) {
    std::string line = key + text;
    line.resize(78, ' ');
    return line + "\r\n";
}

std::string plans(const std::string& key, int count) {
    std::string file;
    char text[16];
    for (int n = 1; n <= count; ++n) {
        std::snprintf(text, sizeof text, "plan %02d", n);
        file += plan_line(key, text);
    }
    return file;
}

bool bar_on(const pc98::TextVram& text, int line) {
    for (int c = kBarFirst; c <= kBarLast; ++c)
        if (!reversed(text, c, line)) return false;
    return !reversed(text, kBarFirst - 1, line) && !reversed(text, kBarLast + 1, line);
}

class PlanViewTest : public ManagerScreenTest {
  protected:
    void load(const std::string& plan_file) {
        write_file("ZKM_PLAN.DAT", plan_file);
        load_schedule_files();
    }

    int run(std::vector<Press> presses) {
        feed_presses(std::move(presses), moments_);
        return run_plan_mode();
    }

    const pc98::TextVram& seen(size_t k) const { return moments_.at(k).text; }
    std::string text(size_t k, int column, int line, int count) const {
        return cells_text(seen(k), column, line, count);
    }
    std::string plan_key(size_t k) const { return text(k, 56, 2, 7); }

    std::vector<Moment> moments_;
};

TEST_F(PlanViewTest, ListsTwelvePlansOfTheMonthAndTheCursorWraps) {
    load(plans("1994/03", 13) + plan_line("1994/04", "april"));
    EXPECT_EQ(run({{kUp}, {kDown}, {kDown}, {kQ}}), kModeLeave);

    EXPECT_EQ(plan_key(0), "1994/03");
    EXPECT_EQ(colour_at(seen(0), 56, 2), kCyan);
    // The strip numbers days 1, 5 ... 30 and today; today is marked.
    EXPECT_EQ(text(0, 10, 6, 10), " 1・・・ 5");
    EXPECT_TRUE(reversed(seen(0), 18, 6));
    EXPECT_FALSE(reversed(seen(0), 10, 6));
    EXPECT_EQ(text(0, 11, 12, 7), "plan 01");
    EXPECT_EQ(text(0, 11, 23, 7), "plan 12");
    EXPECT_EQ(text(0, 11, 24, 7), "       ");  // the thirteenth is not listed
    EXPECT_EQ(listed().plans_listed, 12);
    EXPECT_TRUE(bar_on(seen(0), 12));
    EXPECT_TRUE(bar_on(seen(1), 23));
    EXPECT_FALSE(reversed(seen(1), kBarFirst, 12));
    EXPECT_TRUE(bar_on(seen(2), 12));
    EXPECT_TRUE(bar_on(seen(3), 13));
}

TEST_F(PlanViewTest, InputEditAndDeleteThroughTheirKeys) {
    load("");
    run({{kE},
         {kSpace},  // nothing to edit yet
         {kI},
         {kX},
         {kReturn},
         {kReturn},
         {kZ},
         {kReturn},
         {kD},
         {kY},
         {kQ}});

    EXPECT_EQ(text(1, 14, 9, 45), " Date Cannot be Found!!   Please Hit anykey..");
    EXPECT_EQ(colour_at(seen(1), 15, 9), kRed);
    // Input: appended under the plan key and listed.
    EXPECT_EQ(text(5, 11, 12, 3), "x  ");
    EXPECT_TRUE(bar_on(seen(5), 12));
    // Edit: the stored text is offered with the cursor at its start; the list is read back
    // from the image.
    EXPECT_EQ(text(8, 11, 12, 3), "zx ");
    // Delete after Y.
    EXPECT_EQ(text(10, 11, 12, 3), "   ");
    EXPECT_EQ(file_image(kImagePlan).lines, 0);
    EXPECT_TRUE(file_image(kImagePlan).modified);
}

// A plan shows up to its ";" and without its tabs; the editor is given the whole text.
TEST_F(PlanViewTest, PlansShowUpToTheirSemicolonWithoutTabs) {
    load(plan_line("1994/03", "visit\tthe office; bring papers"));
    run({{kE}, {kEsc}, {kQ}});
    EXPECT_EQ(text(0, 11, 12, 20), "visitthe office     ");
    EXPECT_EQ(text(1, 11, 9, 31), "visit the office; bring papers ");
}

// Edit and RETURN on a plan left as it was writes nothing, and the view is drawn again as
// after any edit: the input line empty, the bar back on the first plan.
TEST_F(PlanViewTest, AnUnchangedEditRedrawsAsAnEditDoes) {
    load(plan_line("1994/03", "first") + plan_line("1994/03", "second plan"));
    run({{kDown}, {kE}, {kReturn}, {kQ}});
    EXPECT_EQ(text(2, 11, 9, 11), "second plan");  // in the editor
    EXPECT_EQ(text(3, 11, 9, 64), std::string(64, ' '));
    EXPECT_TRUE(bar_on(seen(3), 12));
    EXPECT_EQ(text(3, 11, 13, 11), "second plan");
    EXPECT_FALSE(file_image(kImagePlan).modified);
}

TEST_F(PlanViewTest, RollDownFromJanuaryThenEscapeComesBackBeforeLeaving) {
    set_date(1995, 1, 10);
    load(plan_line("1994/12", "december plan") + plan_line("1995/01", "january plan"));
    EXPECT_EQ(run({{kRollDown}, {kEsc}, {kEsc}}), kModeMenu);

    EXPECT_EQ(text(0, 11, 12, 12), "january plan");
    EXPECT_EQ(plan_key(1), "1994/12");
    EXPECT_EQ(text(1, 11, 12, 13), "december plan");
    EXPECT_EQ(plan_key(2), "1995/01");
    EXPECT_EQ(text(2, 11, 12, 12), "january plan");
}

TEST_F(PlanViewTest, MonthEnteredFromAnotherViewLeavesWithTheFirstEscape) {
    load(plan_line("1994/06", "june plan"));
    mode_state().moved_date = true;
    date_state().shown = Date{1994, 6, 15, 0};
    EXPECT_EQ(run({{kEsc}}), kModeMenu);
    EXPECT_EQ(plan_key(0), "1994/06");
    EXPECT_EQ(text(0, 11, 12, 9), "june plan");
}

struct LeaveCase {
    const char* name;
    uint16_t key;
    int code;
};

class PlanViewLeave : public PlanViewTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PlanViewLeave, ClearsTheFlagsSoTheNextViewOpensOnTheSystemDate) {
    load("");
    EXPECT_EQ(run({{kRollUp}, {GetParam().key}}), GetParam().code);
    EXPECT_FALSE(mode_state().moved_date);
    EXPECT_FALSE(date_state().month_step);
    for (uint16_t word : pc98::machine().text.chars) ASSERT_EQ(word, pc98::kBlankCell);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanViewLeave,
                         ::testing::Values(LeaveCase{"Today", kT, kModeToday},
                                           LeaveCase{"Weekly", kW, kModeWeekly},
                                           LeaveCase{"Monthly", kM, kModeMonthly},
                                           LeaveCase{"Quit", kQ, kModeLeave}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PlanViewTest, ShiftShowsTheMonthOnLineFifteenAndRedrawsOnRelease) {
    config().beeps_on = false;
    load(plans("1994/03", 5) + plan_line("1994/05", "may plan"));
    run({{0, kShift}, {kRollUp, kShift}, {kRollUp, kShift}, {0, 0}, {kQ}});

    const int beeps = moments_[0].long_beeps;
    EXPECT_EQ(text(3, 8, 15, 32),
              std::string("Monthly Schedule   ") + " 1994" + " - " + " " + "   5");
    EXPECT_EQ(colour_at(seen(3), 8, 15), kYellow);
    // Nothing else is redrawn while SHIFT is held.
    EXPECT_EQ(plan_key(3), "1994/03");
    EXPECT_EQ(text(3, 11, 16, 7), "plan 05");
    EXPECT_EQ(moments_[3].long_beeps, beeps);
    // Released: the month reached, with the long beep although beeps are off.
    EXPECT_EQ(plan_key(4), "1994/05");
    EXPECT_EQ(text(4, 11, 12, 8), "may plan");
    EXPECT_EQ(text(4, 8, 15, 20), std::string(20, ' '));
    EXPECT_EQ(moments_[4].long_beeps, beeps + 1);
}

}  // namespace
}  // namespace manager_test
