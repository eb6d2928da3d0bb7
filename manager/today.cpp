/*
 * Runs the day screen: two lists for one date, personal entries in pages above and events below,
 * under a title bar and a strip of the month's days. run_today_mode builds the screen, then feeds
 * each key's scan code through the kKeys table to a handler, until one answers with Leave.
 * Handlers that change the date or the entries go through rebuild, which fetches the date, reloads
 * both lists and puts the cursors back on top; paging and cursor moves redraw only what they
 * touch. TodayView holds the position on screen, while the moved date, clipboard flag and search
 * hit live in the shared date and mode state.
 */
#include "today.h"

#include <cstring>

#include "config.h"
#include "console.h"
#include "entry.h"
#include "entry_text.h"
#include "help.h"
#include "holidays.h"
#include "launch.h"
#include "listed.h"
#include "mode_state.h"
#include "search.h"
#include "sjis.h"
#include "title_art.h"
#include "view_keys.h"

namespace {

constexpr int kPageLines = 12;
constexpr int kListWidth = 67;
constexpr int kFirstPersonalLine = 5;
constexpr int kFirstEventLine = 18;
constexpr int kLastEventIndex = 5;
constexpr int kListColumn = 7;
constexpr int kBarLast = 74;
constexpr int kBarColourColumn = 9;
constexpr int kStripColumn = 8;
constexpr int kStripLine = 4;
constexpr int kDateBarLine = 2;
// The free part of the title bar between the title art and the date.
constexpr int kNameFirstColumn = 47;
constexpr int kNameLastColumn = 58;

// The values index TodayView::cursor, and switch_side flips between them with 1 - side, so they
// have to stay 0 and 1.
enum : int { kPersonalSide = 0, kEventSide = 1 };

// Lives for one run of the view. Everything from page down is derived from the loaded lists, so it
// is valid only after rebuild has run for the current date.
struct TodayView {
    Date date;  // the date on screen
    int side = kPersonalSide;
    int cursor[2] = {0, 0};  // personal: line within the page; events: index
    int page = 0;
    int last_page = 0;
    int last_line = 0;    // last cursor line of the page shown
    int events_last = 0;  // index of the last personal event listed
};

int screen_line(int side, int index) {
    return (side == kPersonalSide ? kFirstPersonalLine : kFirstEventLine) + index;
}

// The bar keeps the colour of its line and only turns reverse video on or off.
void highlight(const TodayView& v, bool on) {
    // Works on the cursor of the active side, so the bar has to be turned off before side or
    // cursor changes and on again afterwards.
    const int line = screen_line(v.side, v.cursor[v.side]);
    int colour = kWhite, effect = kNoEffect;
    txt_attr_get(kBarColourColumn, line, colour, effect);
    txt_attr(kListColumn, line, kBarLast, line, colour, on ? kReverse : kNoEffect);
}

// The old line is restored while the cursor still names it; setting the index first would leave
// two bars on screen.
void move_cursor(TodayView& v, int index) {
    highlight(v, false);
    v.cursor[v.side] = index;
    highlight(v, true);
}

int last_line_of_page(int page, int last_page) {
    return page < last_page ? kPageLines - 1 : listed().personal_last - kPageLines * page;
}

void print_two_wide(int column, int line, int colour, int value, int effect) {
    char number[4];
    format_right_aligned(number, sizeof number, value, 2);
    txt_print(column, line, colour, number, effect);
}

// The date of the view: the shown date once moved, else the system date.
Date view_date() {
    // An unmoved view takes the system date anew on each rebuild, so a screen redrawn after
    // midnight shows the new day.
    DateState& dates = date_state();
    if (!mode_state().moved_date) {
        take_system_date();
        return dates.today;
    }
    // Stepping can leave the shown day or month out of range, such as day 32, so it is normalised
    // before the check. A date that still fails falls back to today.
    normalise_shown_date();
    if (!check_date(dates.shown.year, dates.shown.month, dates.shown.day)) return dates.today;
    return dates.normalised;
}

// Right-aligned against the date, in the colour the calendars give the day; a name wider than
// the place keeps its first whole characters. The original's holidays had no names.
void print_holiday_name(const Date& d) {
    const char* name = config().old_holidays ? nullptr : holiday_name(d.year, d.month, d.day);
    if (!name) return;
    // Columns 47 to 58 give 12 cells, plus one byte for the terminator. A name of 8 bytes starts
    // at column 51 and ends at 58, just before the month.
    char text[kNameLastColumn - kNameFirstColumn + 2];
    sjis_copy(text, sizeof text, name);
    const int width = static_cast<int>(std::strlen(text));
    txt_print(kNameLastColumn + 1 - width, kDateBarLine,
              day_colour_label(d.year, d.month, d.day, d.weekday), text, kNoEffect);
}

void draw_day_view(TodayView& v) {
    txt_clear(1, 1, 80, 25);
    if (mode_state().clipboard_full) txt_print(3, kDateBarLine, kYellow, sj("★"), kNoEffect);
    v.date = view_date();
    // Sets the lookup keys for this date; it has to come before both lists are loaded, or they
    // would be searched under the previous day's keys.
    select_day(v.date.month, v.date.day, v.date.weekday, 1);
    load_personal_array(kListWidth);
    for (int i = 0; i < kPageLines; ++i)
        txt_print(kListColumn, kFirstPersonalLine + i, kWhite, listed().personal_display[i],
                  kNoEffect);
    v.events_last =
        list_personal_events(kListColumn, kFirstEventLine, kListWidth, kLastEventIndex, true);
    print_two_wide(59, kDateBarLine, kCyan, v.date.month, kNoEffect);
    txt_print(61, kDateBarLine, kCyan, "/", kNoEffect);
    print_two_wide(63, kDateBarLine, kCyan, v.date.day, kNoEffect);
    txt_print(66, kDateBarLine, kCyan, weekday_name(v.date.weekday), kNoEffect);
    print_holiday_name(v.date);
}

void draw_strip(const TodayView& v) {
    // draw_day_strip takes its year and month from this shared calendar date, not from an
    // argument.
    date_state().calendar = v.date;
    draw_day_strip(kStripColumn, kStripLine, day_colour_strip);
}

// The lists drawn anew for the date: first page, both cursors on their first line.
void rebuild(TodayView& v) {
    // Comes first because it sets v.date for the strip and fills the lists from which the page
    // limits below are computed. It also clears the whole text screen, so the old bar needs no
    // turning off.
    draw_day_view(v);
    draw_strip(v);
    v.cursor[kPersonalSide] = v.cursor[kEventSide] = 0;
    v.page = 0;
    // A personal_last of 11 gives page 0 as the last page, 12 gives page 1.
    v.last_page = listed().personal_last / kPageLines;
    v.last_line = last_line_of_page(0, v.last_page);
    highlight(v, true);
}

// Expects a page from 0 to last_page and the personal side active, since the bar is drawn on the
// active side. Nothing is reloaded: the texts come from the list that rebuild filled.
void show_page(TodayView& v, int page) {
    v.page = page;
    v.last_line = last_line_of_page(page, v.last_page);
    txt_clear(1, 3, 80, 17);
    for (int i = 0; i <= v.last_line; ++i)
        txt_print(kListColumn, kFirstPersonalLine + i, kWhite,
                  listed().personal_display[kPageLines * page + i], kNoEffect);
    draw_strip(v);
    v.cursor[kPersonalSide] = 0;
    highlight(v, true);
}

int entry_index(const TodayView& v) {
    return v.side == kPersonalSide ? kPageLines * v.page + v.cursor[kPersonalSide]
                                   : v.cursor[kEventSide];
}

// A result of zero leaves page and cursor where they were; any other value reloads the lists and
// returns to the first line of page 0.
Reaction rebuild_on_change(TodayView& v, int changed) {
    if (changed) rebuild(v);
    return stay();
}

Reaction step_day(TodayView& v, int delta) {
    // Without this flag view_date would ignore the shown date and take the system date again.
    mode_state().moved_date = true;
    date_state().shown.day += delta;
    rebuild(v);
    return stay();
}

Reaction step_month(TodayView& v, int delta) {
    DateState& dates = date_state();
    // Raised only around rebuild, because the shown date is normalised in there, through
    // view_date. Left set, it would also apply to later day steps.
    dates.month_step = true;
    mode_state().moved_date = true;
    dates.shown.month += delta;
    rebuild(v);
    dates.month_step = false;
    return stay();
}

Reaction next_day(TodayView& v) {
    return step_day(v, 1);
}
Reaction previous_day(TodayView& v) {
    return step_day(v, -1);
}
Reaction next_month(TodayView& v) {
    return step_month(v, 1);
}
Reaction previous_month(TodayView& v) {
    return step_month(v, -1);
}

int last_cursor(const TodayView& v) {
    return v.side == kPersonalSide ? v.last_line : v.events_last;
}

Reaction cursor_up(TodayView& v) {
    const int at = v.cursor[v.side];
    move_cursor(v, at == 0 ? last_cursor(v) : at - 1);
    return stay();
}

Reaction cursor_down(TodayView& v) {
    const int at = v.cursor[v.side];
    move_cursor(v, at >= last_cursor(v) ? 0 : at + 1);
    return stay();
}

Reaction previous_page(TodayView& v) {
    if (v.side == kPersonalSide && v.page > 0) show_page(v, v.page - 1);
    return stay();
}

Reaction next_page(TodayView& v) {
    if (v.side == kPersonalSide && v.page + 1 <= v.last_page) show_page(v, v.page + 1);
    return stay();
}

Reaction switch_side(TodayView& v) {
    // Each side keeps its own cursor, so switching back returns to the line left earlier.
    clear_clipboard();
    highlight(v, false);
    v.side = 1 - v.side;
    highlight(v, true);
    return stay();
}

Reaction edit_or_paste(TodayView& v) {
    // A full clipboard turns the edit key into a paste. It is not cleared beforehand here, unlike
    // in input, which starts a new entry without it.
    if (mode_state().clipboard_full) return rebuild_on_change(v, input_entry(v.side));
    return rebuild_on_change(v, edit_entry(v.side, entry_index(v)));
}

Reaction input(TodayView& v) {
    clear_clipboard();
    return rebuild_on_change(v, input_entry(v.side));
}

Reaction remove(TodayView& v) {
    clear_clipboard();
    return rebuild_on_change(v, delete_entry(v.side, entry_index(v)));
}

Reaction copy(TodayView& v) {
    if (v.side == kPersonalSide) copy_entry(entry_index(v));
    return stay();
}

Reaction help(TodayView&) {
    show_help_window(kHelpToday);
    return stay();
}

template <int Mode>
Reaction leave_for(TodayView&) {
    clear_clipboard();
    clear_screen();
    return leave(Mode);
}

Reaction end_program(TodayView&) {
    clear_clipboard();
    clear_screen();
    // Sets this view as the start mode, which leaving through leave_for<kModeLeave> does not do.
    mode_state().start_mode = kModeToday;
    return leave(kModeLeave);
}

// The launches end the program; the restarted manager comes back to this day.
Reaction after_launch() {
    clear_screen();
    return leave(kModeLeave);
}

Reaction launch_zk(TodayView&) {
    clear_clipboard();
    launch_for_day("ZK", kFormSuite);
    return after_launch();
}

template <int Kind>
Reaction launch_entry(TodayView& v) {
    clear_clipboard();
    // When nothing was launched the view stays as it is, though the clipboard has already been
    // emptied.
    if (!launch_with_entry_text(v.side, entry_index(v), Kind)) return stay();
    return after_launch();
}

Reaction launch_command(TodayView& v) {
    if (!config().has_execute_command) {
        clear_clipboard();
        return stay();
    }
    return launch_entry<kEntryCommand>(v);
}

Reaction launch_command_alone(TodayView&) {
    clear_clipboard();
    if (!config().has_execute_command) return stay();
    // Cleared before the launch, as this command runs without an entry's text.
    mode_state().handover = false;
    launch_for_day(config().execute_command, kFormPlain);
    return after_launch();
}

void build_screen(TodayView& v);

// The bracketed text of the entry under the cursor is what Search looks for; a hit chosen
// there comes back through the search-hit flag, which the rebuilt screen shows.
Reaction search(TodayView& v) {
    clear_clipboard();
    const ListedEntries& l = listed();
    const int index = entry_index(v);
    const listed_entry* entry = nullptr;
    // The cursor can stand on a line without an entry, as in an empty list where index 0 is not
    // below a count of 0. The entry then stays null and the search text empty.
    if (v.side == kPersonalSide && index < l.personal_loaded) entry = &l.personal[index];
    if (v.side == kEventSide && index < l.events_listed) entry = &l.events[index];
    char extract[kExtractSize] = {};
    if (entry) extract_bracketed(entry->text, false, extract);
    ModeState& mode = mode_state();
    sjis_copy(mode.search_text, sizeof mode.search_text, extract, sizeof extract);
    run_search();
    // The search has used the screen, so frames and titles are drawn again too, and the personal
    // side becomes active whichever side was left.
    build_screen(v);
    return stay();
}

// Back to the system date first; from there out of the view.
Reaction back(TodayView& v) {
    clear_clipboard();
    ModeState& mode = mode_state();
    if (mode.moved_date) {
        mode.moved_date = false;
        take_system_date();
        rebuild(v);
        return stay();
    }
    clear_screen();
    // A return_to of 0 means no particular view to go back to, so the menu is used.
    return leave(mode.return_to != 0 ? mode.return_to : kModeMenu);
}

constexpr ViewKey<TodayView> kKeys[] = {
    {kScanRight, next_day},
    {kScanLeft, previous_day},
    {kScanRollUp, next_month},
    {kScanRollDown, previous_month},
    {kScanUp, cursor_up},
    {kScanDown, cursor_down},
    {kScanSpace, cursor_down},
    {kScanComma, previous_page},
    {kScanKeypadComma, previous_page},
    {kScanPeriod, next_page},
    {kScanKeypadPeriod, next_page},
    {kScanTab, switch_side},
    {kScanE, edit_or_paste},
    {kScanReturn, edit_or_paste},
    {kScanI, input},
    {kScanIns, input},
    {kScanD, remove},
    {kScanDel, remove},
    {kScanC, copy},
    {kScanHelp, help},
    {kScanW, leave_for<kModeWeekly>},
    {kScanM, leave_for<kModeMonthly>},
    {kScanP, leave_for<kModePlan>},
    {kScanEsc, back},
    {kScanBs, back},
    {kScanHome, back},
    {kScanYen, end_program},
    {kScanQ, leave_for<kModeLeave>},
    {kScanS, search},
    {kScanH, launch_zk},
    {kScanA, launch_entry<kEntryAddress>},
    {kScanT, launch_entry<kEntryTelephone>},
    {kScanX, launch_command},
    {kScanZ, launch_command_alone},
};

void draw_frames() {
    draw_title_bar();
    frame_raised(15, 41, 623, 388);
    frame_sunken(19, 45, 619, 384);
    frame_panel(35, 63, 603, 260);
    frame_panel(35, 268, 603, 372);
}

// The page and cursor line of the first personal entry whose text is the search hit.
void show_search_hit(TodayView& v) {
    ModeState& mode = mode_state();
    if (!mode.search_hit) return;
    // Taken down before the search so that a hit is used once, even if no entry matches it.
    mode.search_hit = false;
    const ListedEntries& l = listed();
    for (int i = 0; i < l.personal_loaded; ++i) {
        if (std::strcmp(l.personal[i].text, mode.search_hit_text) != 0) continue;
        if (i / kPageLines != v.page) show_page(v, i / kPageLines);
        move_cursor(v, i % kPageLines);
        return;
    }
}

void build_screen(TodayView& v) {
    clear_screen();
    draw_frames();
    draw_title_art(15, title_word("Today").first_cell, title_word("Today").cells - 1);
    draw_title_art(31, title_word("Schedule").first_cell, title_word("Schedule").cells - 1);
    ModeState& mode = mode_state();
    // A saved date is taken over once, before rebuild reads it. It counts as a moved date, so the
    // first Back goes to the system date instead of leaving.
    if (mode.restored_date) {
        mode.restored_date = false;
        mode.start_mode = 0;
        mode.moved_date = true;
        date_state().shown = mode.saved_date;
    }
    v.side = kPersonalSide;
    rebuild(v);
    show_search_hit(v);
}

}  // namespace

void draw_day_strip(int column, int line, DayColour (*rule)(int day, int weekday)) {
    DateState& dates = date_state();
    dates.substitute = false;
    const Date& calendar = dates.calendar;
    const bool todays_month =
        calendar.year == dates.today.year && calendar.month == dates.today.month;
    int weekday = first_weekday();
    for (int d = 1; d <= month_length(calendar.year, calendar.month); ++d) {
        const DayColour c = rule(d, weekday);
        // Numbers appear on day 1, every fifth day and today, the last only when the strip shows
        // the current month; other days get a dot. Each day has two cells: from column 8, day 31
        // starts at column 70.
        if (d == 1 || d % 5 == 0 || (todays_month && d == dates.today.day)) {
            print_two_wide(column + 2 * d, line, c.colour, d, c.effect);
        } else {
            txt_print(column + 2 * d, line, c.colour, sj("・"), c.effect);
        }
        weekday = (weekday + 1) % 7;
    }
}

int run_today_mode() {
    TodayView v;
    build_screen(v);
    key_flush();
    for (;;) {
        const uint16_t key = key_wait();
        key_accept();
        // The scan code is the high byte of the key word, so 0x1234 gives 0x12; the low byte is
        // not used.
        const auto scan = static_cast<uint8_t>(key >> 8);
        const Reaction next = run_view_key(kKeys, scan, v);
        if (next.kind == Reaction::Leave) return next.result;
    }
}
