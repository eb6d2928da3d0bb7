#include "monthly.h"

#include "config.h"
#include "console.h"
#include "entry.h"
#include "help.h"
#include "listed.h"
#include "mode_state.h"
#include "month_fast.h"
#include "print.h"
#include "program_state.h"
#include "sheet.h"
#include "store.h"
#include "title_art.h"
#include "today.h"
#include "view_keys.h"

namespace {

constexpr int kSaturday = 6;
constexpr int kWeekDays = 7;
constexpr int kCellEntries = 2;
constexpr int kCellWidth = 10;
constexpr int kHeaderColumn = 56;
constexpr int kHeaderLine = 2;

MonthTable g_table;
const bool kStateReset = register_state_reset([] { g_table = MonthTable{}; });

struct MonthlyView {
    int cursor = 1;    // the day under the cursor
    int previous = 1;  // the day highlighted before it
};

int days_in_calendar_month() {
    const Date& calendar = date_state().calendar;
    return month_length(calendar.year, calendar.month);
}

bool in_system_month() {
    const DateState& dates = date_state();
    return dates.calendar.year == dates.today.year && dates.calendar.month == dates.today.month;
}

void clear_flags() {
    date_state().month_step = false;
    mode_state().moved_date = false;
}

void print_two_wide(int column, int line, int colour, int value, int effect) {
    char number[8];
    format_right_aligned(number, sizeof number, value, 2);
    txt_print(column, line, colour, number, effect);
}

// The day number keeps its colour; only the reverse video comes and goes.
void mark_day(int day, bool on) {
    if (day < 1 || day > kMonthDays || g_table.days[day - 1].unused) return;
    const MonthDay& cell = g_table.days[day - 1];
    int colour = kWhite, effect = kNoEffect;
    txt_attr_get(cell.column + 1, cell.line, colour, effect);
    txt_attr(cell.column, cell.line, cell.column + 1, cell.line, colour, on ? kReverse : kNoEffect);
}

void highlight(const MonthlyView& v) {
    mark_day(v.previous, false);
    mark_day(v.cursor, true);
}

void move_to(MonthlyView& v, int day) {
    mode_state().moved_date = true;
    v.previous = v.cursor;
    v.cursor = day;
    highlight(v);
}

// A fresh drawing of the calendar month with the cursor on the day; the day also becomes the
// calendar date's, which the system month marks as today.
void redraw(MonthlyView& v, int day) {
    txt_clear(1, 1, 80, 25);
    date_state().calendar.day = day;
    draw_month();
    v.cursor = v.previous = day;
    highlight(v);
}

// Day 1, or the system date's day in the system month.
int first_cursor_day() {
    return in_system_month() ? date_state().today.day : 1;
}

void fill_table() {
    g_table = MonthTable{};
    int weekday = first_weekday();
    int row = 0;
    for (int d = 1; d <= days_in_calendar_month(); ++d) {
        g_table.days[d - 1] = MonthDay{d, weekday, 10 + 10 * weekday, 6 + 3 * row, false};
        if (weekday == kSaturday) ++row;
        weekday = (weekday + 1) % kWeekDays;
    }
}

void print_weekday_header() {
    txt_print(9, 5, config().sunday_color, "SUN ", kNoEffect);
    txt_print(19, 5, kWhite, "MON       TUE       WED       THU       FRI", kNoEffect);
    txt_print(69, 5, config().saturday_color, "SAT", kNoEffect);
}

void print_day_numbers() {
    date_state().substitute = false;
    for (int d = 1; d <= days_in_calendar_month(); ++d) {
        const MonthDay& cell = g_table.days[d - 1];
        const DayColour c = day_colour_main(d, cell.weekday);
        print_two_wide(cell.column, cell.line, c.colour, d, c.effect);
    }
}

// The entries of each day in its cell. The personal schedule image is sorted, so each day's
// search goes on from where the day before it ended.
void print_day_entries() {
    const Date& month = date_state().calendar;
    const char* key = file_image(kImageSchedule).key[0];
    int resume = 0;
    for (int d = 1; d <= days_in_calendar_month(); ++d) {
        const MonthDay& cell = g_table.days[d - 1];
        select_day({month.year, month.month, d, cell.weekday}, 1);
        int shown_entries = 0;
        char value[kValueSize];
        while (shown_entries < kCellEntries) {
            const int next = image_find(kImageSchedule, resume, key, value, sizeof value);
            if (next == 0) break;
            sjis_cut(value, kCellWidth);
            txt_print(cell.column - 4, cell.line + 1 + shown_entries, kWhite, value, kNoEffect);
            ++shown_entries;
            resume = next;
        }
        if (shown_entries < kCellEntries)
            list_personal_events(cell.column - 4, cell.line + 1 + shown_entries, kCellWidth,
                                 kCellEntries - 1 - shown_entries, false);
    }
}

// The cursor day of the calendar month as the shown date, for the entry operations and the
// views that open on it.
void show_cursor_day(const MonthlyView& v) {
    DateState& dates = date_state();
    mode_state().moved_date = true;
    dates.shown = Date{dates.calendar.year, dates.calendar.month, v.cursor, 0};
    normalise_shown_date();
    const std::optional<Date> shown = note_shown_date(dates);
    if (!shown) return;
    dates.shown.weekday = shown->weekday;
    select_day(*shown, 1);
}

Reaction cursor_up(MonthlyView& v) {
    int day = v.cursor - kWeekDays;
    if (day < 1) {
        day = v.cursor;
        while (day + kWeekDays <= days_in_calendar_month()) day += kWeekDays;
    }
    move_to(v, day);
    return stay();
}

Reaction cursor_down(MonthlyView& v) {
    const int day = v.cursor + kWeekDays;
    move_to(v, day <= days_in_calendar_month() ? day : (v.cursor - 1) % kWeekDays + 1);
    return stay();
}

Reaction cursor_left(MonthlyView& v) {
    move_to(v, v.cursor > 1 ? v.cursor - 1 : days_in_calendar_month());
    return stay();
}

Reaction cursor_right(MonthlyView& v) {
    move_to(v, v.cursor < days_in_calendar_month() ? v.cursor + 1 : 1);
    return stay();
}

Reaction input(MonthlyView& v) {
    show_cursor_day(v);
    if (input_entry(0)) redraw(v, in_system_month() ? date_state().today.day : v.cursor);
    return stay();
}

// The views opened on the cursor day. The month-stepped flag is not handed on: it would make
// the day steps of those views stop at the end of the month.
template <int Mode>
Reaction open_view(MonthlyView& v) {
    show_cursor_day(v);
    date_state().month_step = false;
    if (Mode == kModeToday) mode_state().return_to = kModeMonthly;
    clear_screen();
    return leave(Mode);
}

template <int Delta>
Reaction step_month(MonthlyView& v) {
    step_calendar_month(Delta);
    redraw(v, first_cursor_day());
    return stay();
}

// Back to the system month first; from there out of the view.
Reaction back(MonthlyView& v) {
    txt_clear(1, 1, 80, 25);
    const bool moved = date_state().month_step || mode_state().moved_date;
    clear_flags();
    if (moved) {
        take_system_date();
        date_state().calendar = date_state().today;
        redraw(v, date_state().today.day);
        return stay();
    }
    gr_clear(0);
    cursor_show(0);
    return leave(kModeMenu);
}

Reaction quit(MonthlyView&) {
    clear_flags();
    take_system_date();
    date_state().calendar = date_state().today;
    clear_screen();
    cursor_show(0);
    return leave(kModeLeave);
}

Reaction write_month(MonthlyView&) {
    write_sheet_file(kSheetMonthly, date_state().calendar);
    return stay();
}

Reaction print_month(MonthlyView&) {
    print_sheet(kSheetMonthly, date_state().calendar);
    return stay();
}

void show_key_help();  // below the key table, which it reads

Reaction help(MonthlyView&) {
    show_key_help();
    return stay();
}

constexpr ViewKey<MonthlyView> kKeys[] = {
    {kScanIns, input, "[INS][ I ]       個人スケジュールデーター新規入力"},
    {kScanI, input},
    {kScanRollUp, step_month<1>,
     "[ROLL UP/DOWN ]  表示月間の変更\n[ SHIFT + ROLL UP/DOWN ] 高速表示月間の変更"},
    {kScanRollDown, step_month<-1>},
    {kScanT, open_view<kModeToday>, "\n[ T ][ RET ] 当日モード   [ W ] 週間モード"},
    {kScanReturn, open_view<kModeToday>},
    {kScanW, open_view<kModeWeekly>},
    {kScanP, open_view<kModePlan>, "[ P ] プランモード"},
    {kScanUp, cursor_up},
    {kScanDown, cursor_down},
    {kScanSpace, cursor_down},
    {kScanLeft, cursor_left},
    {kScanRight, cursor_right},
    {kScanEsc, back},
    {kScanBs, back},
    {kScanHome, back},
    {kScanQ, quit},
    {kScanF, write_month},
    {kScanC, print_month},
    {kScanHelp, help},
};
static_assert(scans_unique(kKeys));

void show_key_help() {
    show_help_window(key_help(kKeys), kFastRollHint);
}

// SHIFT held: the months go by with only the header redrawn, and the month reached is drawn
// once SHIFT is let go.
void step_fast(MonthlyView& v) {
    step_month_fast(kFastHeaderMonthly);
    if (mode_state().moved_date) {
        if (in_system_month()) clear_flags();
        redraw(v, first_cursor_day());
    } else {
        highlight(v);
    }
    key_buffer_clear();
}

void draw_frames() {
    draw_screen_shell();
    frame_panel(39, 60, 599, 372);
    for (int r = 0; r < 6; ++r) {
        groove_h(39, 80 + 48 * r, 599, 80 + 48 * r);
        groove_h(39, 96 + 48 * r, 599, 96 + 48 * r);
    }
    for (int k = 0; k <= 5; ++k) groove_v(119 + 80 * k, 60, 119 + 80 * k, 372);
    // A checkerboard: the first week takes in the weekday names above it.
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < kWeekDays; ++k)
            day_area(k == 0 ? 39 : 39 + 80 * k, r == 0 ? 60 : 80 + 48 * r,
                     k == kSaturday ? 599 : 119 + 80 * k, r == 5 ? 372 : 80 + 48 * (r + 1),
                     (k + r) % 2 == 1);
    const TitleWord monthly = title_word("Monthly");
    const TitleWord schedule = title_word("Schedule");
    draw_title_art(12, monthly.first_cell, monthly.cells - 1);
    draw_title_art(33, schedule.first_cell, schedule.cells - 1);
}

}  // namespace

const MonthTable& month_table() {
    return g_table;
}

void draw_month() {
    fill_table();
    print_year_month(kHeaderColumn, kHeaderLine);
    print_weekday_header();
    print_day_numbers();
    txt_print(55, kHeaderLine, kCyan, "Searching .....", kBlink);
    print_day_entries();
    txt_clear(54, kHeaderLine, 70, kHeaderLine);
    print_year_month(kHeaderColumn, kHeaderLine);
    beep_drawing_done();
}

int run_monthly_mode() {
    mode_state().return_to = 0;
    clear_screen();
    draw_frames();
    open_calendar_date();
    MonthlyView v;
    draw_month();
    v.cursor = v.previous = date_state().calendar.day;
    highlight(v);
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
