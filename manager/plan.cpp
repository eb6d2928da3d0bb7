#include "plan.h"

#include "calendar.h"
#include "config.h"
#include "console.h"
#include "entry.h"
#include "help.h"
#include "listed.h"
#include "mode_state.h"
#include "month_fast.h"
#include "plan_entry.h"
#include "store.h"
#include "title_art.h"
#include "today.h"
#include "view_keys.h"

namespace {

constexpr int kShownPlans = 12;
constexpr int kFirstPlanLine = 12;
constexpr int kPlanColumn = 11;
constexpr int kPlanWidth = 67;
constexpr int kBarFirst = 7;
constexpr int kBarLast = 74;
constexpr int kBarColourColumn = 9;

struct PlanView {
    int cursor = 0;
};

void clear_flags() {
    date_state().month_step = false;
    mode_state().moved_date = false;
}

// The bar keeps the colour of its line and only turns reverse video on or off.
void mark_line(int index, bool on) {
    const int line = kFirstPlanLine + index;
    int colour = kWhite, effect = kNoEffect;
    txt_attr_get(kBarColourColumn, line, colour, effect);
    txt_attr(kBarFirst, line, kBarLast, line, colour, on ? kReverse : kNoEffect);
}

void move_to(PlanView& v, int index) {
    mark_line(v.cursor, false);
    v.cursor = index;
    mark_line(v.cursor, true);
}

void redraw(PlanView& v) {
    const Date& calendar = date_state().calendar;
    draw_plan_month(calendar.year, calendar.month);
    v.cursor = 0;
    mark_line(0, true);
}

Reaction redraw_on_change(PlanView& v, int changed) {
    if (changed) redraw(v);
    return stay();
}

Reaction cursor_up(PlanView& v) {
    move_to(v, v.cursor == 0 ? listed().plans_last : v.cursor - 1);
    return stay();
}

Reaction cursor_down(PlanView& v) {
    move_to(v, v.cursor >= listed().plans_last ? 0 : v.cursor + 1);
    return stay();
}

Reaction input(PlanView& v) {
    return redraw_on_change(v, input_plan_entry());
}

// An edit left as it was changes no data, but its text still stands on the input line.
Reaction edit(PlanView& v) {
    edit_plan_entry(v.cursor);
    redraw(v);
    return stay();
}

Reaction remove(PlanView& v) {
    return redraw_on_change(v, delete_plan_entry(v.cursor));
}

template <int Delta>
Reaction step_month(PlanView& v) {
    step_calendar_month(Delta);
    redraw(v);
    return stay();
}

// Back to the system month after a month step; otherwise out of the view.
Reaction back(PlanView& v) {
    const bool stepped = date_state().month_step;
    clear_flags();
    if (stepped) {
        take_system_date();
        date_state().calendar = date_state().today;
        redraw(v);
        return stay();
    }
    clear_screen();
    return leave(kModeMenu);
}

template <int Mode>
Reaction leave_for(PlanView&) {
    clear_flags();
    clear_screen();
    return leave(Mode);
}

void show_key_help();  // below the key table, which it reads

Reaction help(PlanView&) {
    show_key_help();
    return stay();
}

constexpr ViewKey<PlanView> kKeys[] = {
    {kScanIns, input, "[INS][ I ] 新規入力　　   [ E ][ RET ]　修正"},
    {kScanI, input},
    {kScanE, edit},
    {kScanReturn, edit},
    {kScanDel, remove, "[DEL][ D ] データーの削除"},
    {kScanD, remove},
    {kScanRollUp, step_month<1>, "[ROLL UP/DOWN ]   表示月間の変更"},
    {kScanRollDown, step_month<-1>},
    {kScanT, leave_for<kModeToday>, "\n[ T ] 当日モード　　　    [ W ] 週間モード"},
    {kScanW, leave_for<kModeWeekly>},
    {kScanM, leave_for<kModeMonthly>, "[ M ] 月間モード"},
    {kScanUp, cursor_up},
    {kScanDown, cursor_down},
    {kScanSpace, cursor_down},
    {kScanEsc, back},
    {kScanBs, back},
    {kScanHome, back},
    {kScanQ, leave_for<kModeLeave>},
    {kScanHelp, help},
};
static_assert(scans_unique(kKeys));

void show_key_help() {
    show_help_window(key_help(kKeys));
}

// SHIFT held: only the header follows the months; the month reached is drawn, with the long
// beep of a finished drawing, once SHIFT is let go.
void step_fast(PlanView& v) {
    step_month_fast(kFastHeaderPlan);
    if (!mode_state().moved_date) return;
    redraw(v);
    beep_drawing_done();
}

void draw_frames() {
    draw_screen_shell();
    frame_raised(39, 60, 599, 164);
    frame_sunken(55, 76, 583, 100);
    groove_h(55, 112, 583, 112);
    groove_v(55, 108, 55, 116);
    for (int k = 0; k <= 4; ++k) groove_v(143 + 80 * k, 108, 143 + 80 * k, 116);
    groove_v(583, 108, 583, 116);
    frame_sunken(55, 124, 583, 148);
    frame_raised(39, 172, 599, 372);
}

void list_plans() {
    ListedEntries& l = listed();
    for (listed_entry& e : l.plans) e = listed_entry{};
    l.plans_listed = 0;
    l.plans_last = 0;
    if (!file_image(kImagePlan).has_data) return;
    const char* key = file_image(kImagePlan).key[0];
    char value[kValueSize];
    for (int offset = 0; l.plans_listed < kShownPlans;) {
        const int line = image_find_line(kImagePlan, offset, key);
        // The whole stored text: a ";" or a tab in a plan is part of it.
        const int next = image_find_entry(kImagePlan, offset, key, value, sizeof value);
        if (next == 0) break;
        listed_entry& e = l.plans[l.plans_listed];
        e.offset = line;
        sjis_copy(e.text, sizeof e.text, value, sizeof value);
        // Shown as every view shows an entry: up to its ";", without its tabs.
        image_find(kImagePlan, line, key, value, sizeof value);
        sjis_cut(value, kPlanWidth);
        txt_print(kPlanColumn, kFirstPlanLine + l.plans_listed, kWhite, value, kNoEffect);
        l.plans_last = l.plans_listed++;
        offset = next;
    }
}

}  // namespace

void draw_plan_month(int year, int month) {
    txt_clear(1, 1, 80, 25);
    Date& calendar = date_state().calendar;
    calendar.year = year;
    calendar.month = month;
    draw_day_strip(8, 6, day_colour_main);
    FileImage& plans = file_image(kImagePlan);
    format_plan_key(plans.key[0], sizeof plans.key[0], year, month);
    txt_print(56, 2, kCyan, plans.key[0], kNoEffect);
    list_plans();
}

int run_plan_mode() {
    clear_screen();
    draw_frames();
    open_calendar_date();
    const TitleWord plan = title_word("Plan");
    draw_title_art(25, plan.first_cell, plan.cells - 1);
    PlanView v;
    redraw(v);
    key_flush();
    for (;;) {
        if (shift_held_for_views(key_shift())) {
            step_fast(v);
            continue;
        }
        const uint16_t key = key_poll();
        if (key == 0) continue;
        key_accept();
        const auto scan = static_cast<uint8_t>(key >> 8);
        const Reaction next = run_view_key(kKeys, scan, v);
        if (next.kind == Reaction::Leave) return next.result;
    }
}
