#include "wide_calendar.h"

#include <algorithm>
#include <iterator>

#include "calendar.h"
#include "config.h"
#include "console.h"
#include "month_fast.h"
#include "panels.h"
#include "title_art.h"

namespace {

// Where one of the four months goes: its year-month header and its grid below the weekdays.
struct MonthPlace {
    int header_column, header_line;
    int grid_column, grid_line;
};

constexpr MonthPlace kPlaces[] = {
    {16, 5, 9, 7},
    {52, 5, 45, 7},
    {16, 15, 9, 17},
    {52, 15, 45, 17},
};

void draw_frames() {
    draw_title_bar();
    frame_raised(15, 44, 621, 388);
    frame_sunken(19, 48, 617, 384);
    for (int x : {49, 337}) {
        frame_panel(x, 60, x + 244, 84);
        frame_panel(x, 92, x + 244, 212);
        frame_panel(x, 220, x + 244, 244);
        frame_panel(x, 252, x + 244, 372);
        groove_h(x, 112, x + 244, 112);
        groove_h(x, 272, x + 244, 272);
    }
    const TitleWord calendar = title_word("Calendar");
    draw_title_art(30, calendar.first_cell, calendar.cells - 1);
}

// The month before and the two after the shown one; at the ends of years 1-9999, which the
// other views never leave, the four months stay within them.
void draw_months(const Date& around) {
    constexpr int kShown = static_cast<int>(std::size(kPlaces));
    const int first = std::clamp(around.year * 12 + around.month - 1 - 1, kFirstYear * 12,
                                 kLastYear * 12 + 11 - (kShown - 1));
    Date& calendar = date_state().calendar;
    calendar = around;
    calendar.year = first / 12;
    calendar.month = first % 12 + 1;
    for (const MonthPlace& place : kPlaces) {
        print_year_month(place.header_column, place.header_line);
        draw_week_header(place.grid_column, place.grid_line);
        draw_month_grid(place.grid_column, place.grid_line + 1);
        if (++calendar.month > 12) {
            calendar.month = 1;
            ++calendar.year;
        }
    }
}

}  // namespace

void show_wide_calendar() {
    const Date entry = date_state().calendar;
    const SavedUnder saved(CellArea{1, 1, 80, 25});
    txt_clear(1, 1, 80, 25);
    gr_page_draw(1);
    gr_page_show(1);
    gr_clear(0);
    draw_frames();
    key_accept();
    draw_months(entry);
    if (config().beeps_on) beep_long();
    key_flush();
    key_wait();
    key_flush();
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    gr_page_draw(0);
    gr_page_show(0);
    cursor_show(0);
    date_state().calendar = entry;
}
