#include "weekly.h"

#include <initializer_list>

#include "config.h"
#include "console.h"
#include "entry.h"
#include "help.h"
#include "listed.h"
#include "mode_state.h"
#include "print.h"
#include "sheet.h"
#include "store.h"
#include "title_art.h"
#include "today.h"
#include "view_keys.h"

namespace {

// Slot 0 is the Sunday before the week, slots 1-7 are Monday to Sunday.
constexpr int kSlots = 8;
constexpr int kMonday = 1;
constexpr int kSunday = 7;
constexpr int kLeftRows = 4;

constexpr int kCellLines = 5;
constexpr int kCellWidth = 24;  // bytes of an entry in a cell
constexpr int kTextOffset = 11;
constexpr int kLabelWidth = 10;
constexpr int kHeaderLine = 2;

struct Slot {
    Date date;
    int colour = kWhite;
};

// Left column: rows 1-4 are Monday to Thursday; right column: rows 1-3 Friday to Sunday.
struct Cursor {
    int column = 0;
    int row = kMonday;
};

struct WeekView {
    Slot slots[kSlots];
    Cursor cursor;
    Cursor previous;
};

int slot_of(Cursor c) {
    return c.column == 0 ? c.row : c.row + kLeftRows;
}

Cursor cursor_of(int slot) {
    return slot <= kLeftRows ? Cursor{0, slot} : Cursor{1, slot - kLeftRows};
}

struct CellPlace {
    int column, line;  // of the day's label
};

CellPlace cell_place(int slot) {
    const Cursor c = cursor_of(slot);
    return {c.column == 0 ? 6 : 42, 5 + kCellLines * (c.row - 1)};
}

void print_two_wide(int column, int line, int colour, int value) {
    char number[4];
    format_right_aligned(number, sizeof number, value, 2);
    txt_print(column, line, colour, number, kNoEffect);
}

// The shown date moved by one day through the calendar's normaliser, with its weekday.
Date step_shown(int delta) {
    DateState& dates = date_state();
    dates.shown.day += delta;
    normalise_shown_date();
    if (const std::optional<Date> shown = note_shown_date(dates)) dates.shown = *shown;
    return dates.shown;
}

// Slot 0 and the shown date become the Sunday; slots 1-7 the week after it, coloured. The
// Sunday is a copy: callers pass the shown date, which the stepping changes.
void fill_week(WeekView& w, Date sunday) {
    DateState& dates = date_state();
    dates.shown = sunday;
    w.slots[0].date = sunday;
    for (int k = kMonday; k <= kSunday; ++k) {
        const Date& d = w.slots[k].date = step_shown(1);
        w.slots[k].colour = day_colour_label(d.year, d.month, d.day, d.weekday);
    }
    dates.shown = sunday;
    // The original's holidays know no substitute day: a Sunday holiday makes the Monday after
    // it one.
    if (config().old_holidays && is_national_holiday(sunday.year, sunday.month, sunday.day))
        w.slots[kMonday].colour = config().holiday2_color;
}

void draw_header(const WeekView& w) {
    const Date& first = w.slots[kMonday].date;
    const Date& last = w.slots[kSunday].date;
    txt_clear(55, kHeaderLine, 78, kHeaderLine + 1);
    print_two_wide(55, kHeaderLine, kCyan, first.month);
    txt_print(57, kHeaderLine, kCyan, "/", kNoEffect);
    print_two_wide(58, kHeaderLine, kCyan, first.day);
    txt_print(60, kHeaderLine, kCyan, " - ", kNoEffect);
    print_two_wide(63, kHeaderLine, kCyan, last.month);
    txt_print(65, kHeaderLine, kCyan, "/", kNoEffect);
    print_two_wide(66, kHeaderLine, kCyan, last.day);
}

// The week that holds the date: it ends on the date when that is a Sunday.
void fill_week_of(WeekView& w, Date date) {
    date_state().shown = date;
    const int back = date.weekday == 0 ? 7 : date.weekday;
    for (int i = 0; i < back; ++i) step_shown(-1);
    fill_week(w, date_state().shown);
    draw_header(w);
}

// direction 1: the week after; -1: the week before.
void step_week(WeekView& w, int direction) {
    mode_state().moved_date = true;
    if (direction > 0) {
        fill_week(w, w.slots[kSunday].date);
    } else {
        date_state().shown = w.slots[0].date;
        for (int i = 0; i < 7; ++i) step_shown(-1);
        fill_week(w, date_state().shown);
    }
    draw_header(w);
}

// Prints the lines of the selected day's key from the cell's second column down, at most
// limit of them; returns how many were printed.
int print_day_lines(int image, const char* key, CellPlace place, int colour, int limit) {
    char value[kValueSize];
    int printed = 0;
    for (int offset = 0; printed < limit; ++printed) {
        offset = image_find(image, offset, key, value, sizeof value);
        if (offset == 0) break;
        sjis_cut(value, kCellWidth);
        txt_print(place.column + kTextOffset, place.line + printed, colour, value, kNoEffect);
    }
    return printed;
}

// Clears the cells, prints each day's label and selects the day (under its own year) for
// fill_cell.
template <typename FillCell>
void draw_cells(const WeekView& w, FillCell fill_cell) {
    txt_clear(5, 5, 76, 25);
    for (int k = kMonday; k <= kSunday; ++k) {
        const Slot& s = w.slots[k];
        const CellPlace p = cell_place(k);
        print_two_wide(p.column, p.line, s.colour, s.date.month);
        txt_print(p.column + 2, p.line, s.colour, "/", kNoEffect);
        print_two_wide(p.column + 3, p.line, s.colour, s.date.day);
        txt_print(p.column + 6, p.line, s.colour, weekday_name(s.date.weekday), kNoEffect);
        select_day(s.date, 1);
        fill_cell(p);
    }
}

// Personal schedules first, then the personal events on the lines left.
void draw_week(const WeekView& w) {
    draw_cells(w, [](CellPlace p) {
        const int n = print_day_lines(kImageSchedule, file_image(kImageSchedule).key[0], p, kWhite,
                                      kCellLines);
        list_personal_events(p.column + kTextOffset, p.line + n, kCellWidth, kCellLines - 1 - n,
                             false);
    });
}

void mark(const WeekView& w, Cursor c, int effect) {
    const int slot = slot_of(c);
    const CellPlace p = cell_place(slot);
    txt_attr(p.column, p.line, p.column + kLabelWidth - 1, p.line, w.slots[slot].colour, effect);
}

void move_cursor(WeekView& w, Cursor to) {
    w.cursor = to;
    mark(w, w.previous, kNoEffect);
    mark(w, w.cursor, kReverse);
    w.previous = w.cursor;
}

void redraw_from_monday(WeekView& w) {
    draw_week(w);
    move_cursor(w, Cursor{});
}

void draw_frames() {
    draw_title_bar();
    frame_raised(15, 44, 623, 397);
    frame_sunken(19, 48, 619, 393);
    frame_panel(31, 62, 607, 384);
    for (const int y : {144, 224, 304}) groove_h(31, y, 607, y);
    groove_v(319, 62, 319, 384);
    groove_v(127, 62, 127, 384);
    groove_v(415, 62, 415, 304);
    // Monday to Thursday down the left, Friday to Sunday down the right, in a checkerboard.
    for (int row = 0; row < 4; ++row)
        for (int side = 0; side < (row < 3 ? 2 : 1); ++side)
            day_area(side == 0 ? 31 : 319, row == 0 ? 62 : 144 + 80 * (row - 1),
                     side == 0 ? 319 : 607, row == 3 ? 384 : 144 + 80 * row, (row + side) % 2 == 1);
}

// The shown date once the user moved it, else the system date.
Date base_date() {
    DateState& dates = date_state();
    if (mode_state().moved_date) {
        normalise_shown_date();
        if (const std::optional<Date> shown = note_shown_date(dates)) return *shown;
    }
    take_system_date();
    return dates.today;
}

void enter(WeekView& w) {
    mode_state().return_to = 0;
    clear_screen();
    draw_frames();
    const TitleWord weekly = title_word("Weekly");
    const TitleWord schedule = title_word("Schedule");
    draw_title_art(15, weekly.first_cell, weekly.cells - 1);
    draw_title_art(33, schedule.first_cell, schedule.cells - 1);

    const Date base = base_date();
    fill_week_of(w, base);
    draw_week(w);
    move_cursor(w, cursor_of(base.weekday == 0 ? kSunday : base.weekday));
    key_click();
    key_flush();
}

// ---- Keys. ----

Reaction previous_day(WeekView& w) {
    mode_state().moved_date = true;
    const int slot = slot_of(w.cursor);
    move_cursor(w, cursor_of(slot == kMonday ? kSunday : slot - 1));
    return stay();
}

Reaction next_day(WeekView& w) {
    mode_state().moved_date = true;
    const int slot = slot_of(w.cursor);
    move_cursor(w, cursor_of(slot == kSunday ? kMonday : slot + 1));
    return stay();
}

// The right column has one row less: Thursday goes over to Friday.
Reaction switch_column(WeekView& w) {
    mode_state().moved_date = true;
    const Cursor c = w.cursor;
    if (c.column == 1) {
        move_cursor(w, Cursor{0, c.row});
    } else {
        move_cursor(w, Cursor{1, c.row == kLeftRows ? 1 : c.row});
    }
    return stay();
}

// The day under the cursor as the shown date and the selected day.
void choose_day(const WeekView& w) {
    mode_state().moved_date = true;
    DateState& dates = date_state();
    dates.shown = w.slots[slot_of(w.cursor)].date;
    note_shown_date(dates);
    select_day(dates.normalised, 1);
}

Reaction input(WeekView& w) {
    choose_day(w);
    if (input_entry(0)) {
        draw_week(w);
        mark(w, w.cursor, kReverse);
    }
    return stay();
}

Reaction today(WeekView& w) {
    choose_day(w);
    mode_state().return_to = kModeWeekly;
    clear_screen();
    return leave(kModeToday);
}

template <int Mode>
Reaction leave_on_day(WeekView& w) {
    choose_day(w);
    clear_screen();
    return leave(Mode);
}

template <int Direction>
Reaction step(WeekView& w) {
    step_week(w, Direction);
    redraw_from_monday(w);
    key_click();
    return stay();
}

// Back to the week of the system date first; from there out of the view.
Reaction back(WeekView& w) {
    ModeState& mode = mode_state();
    if (!mode.moved_date) {
        clear_screen();
        return leave(kModeMenu);
    }
    mode.moved_date = false;
    take_system_date();
    fill_week_of(w, date_state().today);
    redraw_from_monday(w);
    return stay();
}

Reaction quit(WeekView&) {
    mode_state().moved_date = false;
    clear_screen();
    return leave(kModeLeave);
}

// The week's yearly events over the cells; the cells come back as they were.
Reaction show_events(WeekView& w) {
    const SavedUnder saved(CellArea{1, 4, 78, 24});
    draw_cells(w, [](CellPlace p) {
        print_day_lines(kImageEvent, file_image(kImageEvent).key[0], p, config().event_color,
                        kCellLines);
    });
    key_flush();
    key_click();
    key_wait();
    txt_clear(5, 5, 76, 25);
    return stay();
}

Reaction write_week(WeekView& w) {
    write_sheet_file(kSheetWeekly, w.slots[kMonday].date);
    return stay();
}

Reaction print_week(WeekView& w) {
    print_sheet(kSheetWeekly, w.slots[kMonday].date);
    return stay();
}

void show_key_help();  // below the key table, which it reads

Reaction help(WeekView&) {
    show_key_help();
    return stay();
}

constexpr ViewKey<WeekView> kKeys[] = {
    {kScanIns, input, "[INS][ I ] 個人スケジュールデーター新規入力"},
    {kScanI, input},
    {kScanRollUp, step<1>,
     "[ROLL UP/DOWN ] 表示週間の変更\n[ SHIFT + ROLL UP/DOWN ] 高速表示週間の変更"},
    {kScanRollDown, step<-1>},
    {kScanT, today, "\n[ T ][ RET ] 当日モード   [ M ] 月間モード"},
    {kScanReturn, today},
    {kScanM, leave_on_day<kModeMonthly>},
    {kScanP, leave_on_day<kModePlan>, "[ P ] プランモード        [ TAB ]イベント表示"},
    {kScanTab, show_events},
    {kScanUp, previous_day},
    {kScanDown, next_day},
    {kScanSpace, next_day},
    {kScanLeft, switch_column},
    {kScanRight, switch_column},
    {kScanEsc, back},
    {kScanBs, back},
    {kScanHome, back},
    {kScanQ, quit},
    {kScanF, write_week},
    {kScanC, print_week},
    {kScanHelp, help},
};
static_assert(scans_unique(kKeys));

void show_key_help() {
    show_help_window(key_help(kKeys), kFastRollHint);
}

// While SHIFT is held the week steps with ROLL UP and ROLL DOWN and only the header follows,
// so that many weeks can be passed quickly.
void run_fast_mode(WeekView& w) {
    while (shift_held_for_views(key_shift())) {
        const uint16_t key = key_poll();
        if (key == 0) continue;
        key_click();
        key_flush();
        const auto scan = static_cast<uint8_t>(key >> 8);
        if (scan == kScanRollUp) step_week(w, 1);
        if (scan == kScanRollDown) step_week(w, -1);
    }
    key_flush();
}

}  // namespace

int run_weekly_mode() {
    WeekView w;
    enter(w);
    for (;;) {
        if (shift_held_for_views(key_shift())) {
            run_fast_mode(w);
            redraw_from_monday(w);
            key_click();
            key_buffer_clear();
            continue;
        }
        const uint16_t key = key_poll();
        if (key == 0) continue;
        key_click();
        key_flush();
        const auto scan = static_cast<uint8_t>(key >> 8);
        const Reaction next = run_view_key(kKeys, scan, w);
        if (next.kind == Reaction::Leave) return next.result;
    }
}
