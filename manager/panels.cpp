#include "panels.h"

#include <cstdio>

#include "calendar.h"
#include "config.h"
#include "listed.h"
#include "services.h"
#include "sjis.h"
#include "store.h"
#include "txt.h"

namespace {

constexpr int kSaturday = 6;
constexpr int kSummaryWidth = 32;
constexpr int kSummaryColumn = 7;
constexpr int kSummaryLine = 17;
constexpr int kSummaryLines = 7;
constexpr int kEventColumn = 44;

}  // namespace

void draw_today_line() {
    Date d;
    date_get(d.year, d.month, d.day, d.weekday);
    DateState& dates = date_state();
    dates.today = d;
    dates.calendar = d;
    txt_clear(5, 4, 30, 4);
    char line[40];
    std::snprintf(line, sizeof line, "Today   %4d-%2d-%2d  %s", d.year, d.month, d.day,
                  weekday_name(d.weekday));
    txt_print(5, 4, config().info_color, line, kNoEffect);
    txt_clear(4, 7, 32, 12);
}

void draw_week_header(int column, int line) {
    txt_print(column, line, config().sunday_color, "SUN ", kNoEffect);
    txt_print(column + 4, line, kWhite, "MON TUE WED THU FRI", kNoEffect);
    txt_print(column + 24, line, config().saturday_color, "SAT", kNoEffect);
}

void draw_month_grid(int column, int line) {
    DateState& dates = date_state();
    dates.substitute = false;
    const int days = month_length(dates.calendar.year, dates.calendar.month);
    int weekday = first_weekday();
    int row = 0;
    char number[4];
    for (int d = 1; d <= days; ++d) {
        const DayColour c = day_colour_main(d, weekday);
        format_right_aligned(number, sizeof number, d, 2);
        txt_print(column + 4 * weekday, line + row, c.colour, number, c.effect);
        if (weekday == kSaturday) ++row;
        weekday = (weekday + 1) % 7;
    }
}

void draw_day_summary() {
    txt_clear(5, 16, 38, 23);
    load_personal_array(kSummaryWidth);
    const ListedEntries& l = listed();
    for (int i = 0; i < kSummaryLines; ++i)
        txt_print(kSummaryColumn, kSummaryLine + i, kWhite, l.personal_display[i], kNoEffect);
    const int n = l.personal_loaded;
    list_personal_events(kSummaryColumn, kSummaryLine + n, kSummaryWidth, kSummaryLines - 1 - n,
                         false);
    txt_clear(42, 16, 77, 23);
    draw_event_panel();
}

void draw_event_panel() {
    txt_print(49, 15, kCyan, "Event Schedule ", kNoEffect);
    const char* key = file_image(kImageEvent).key[0];
    if (!file_image(kImageEvent).has_data || key[0] == '\0') return;
    char value[kValueSize];
    for (int i = 0, offset = 0; i < kSummaryLines; ++i) {
        offset = image_find(kImageEvent, offset, key, value, sizeof value);
        if (offset == 0) return;
        sjis_cut(value, kSummaryWidth);
        txt_print(kEventColumn, kSummaryLine + i, config().event_color, value, kNoEffect);
    }
}
