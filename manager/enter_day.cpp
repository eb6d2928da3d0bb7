#include "enter_day.h"

#include <cstring>

#include "calendar.h"
#include "config.h"
#include "console.h"
#include "lineedit.h"
#include "panels.h"
#include "today.h"

namespace {

constexpr int kFieldSize = 12;
constexpr int kFieldWidth = 11;
// The editor starts on the month of "1994/03/05".
constexpr int kMonthOffset = 5;

// The decimal number at the start of text (up to a "/" or the end); 0 when it has no digits
// or more than any date part can have, which no date accepts.
int leading_number(const char*& text) {
    constexpr int kMaxDigits = 5;
    int value = 0, digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (++digits <= kMaxDigits) value = value * 10 + (*text - '0');
    if (digits > kMaxDigits) value = 0;
    while (*text != '\0' && *text != '/') ++text;
    if (*text == '/') ++text;
    return value;
}

// Year, month and the rest as day, when they make a date.
std::optional<Date> check_typed_date(const char* field) {
    const char* p = field;
    const int year = leading_number(p);
    const int month = leading_number(p);
    const int day = leading_number(p);
    return check_date(year, month, day);
}

// The day typed in the standard box, or none when the typing is given up.
std::optional<Date> ask_day() {
    const StandardBox box;
    txt_print(28, 11, kYellow, "Schedule Day's  Inputmode", kNoEffect);
    for (;;) {
        char field[kFieldSize] = {};
        const Date& today = date_state().today;
        format_day_key(field, sizeof field, today.year, today.month, today.day);
        if (line_input(33, 13, field, kFieldWidth, kMonthOffset, 1) == 0) return std::nullopt;
        cursor_show(0);
        if (const std::optional<Date> day = check_typed_date(field)) return day;
        if (config().beeps_on) beep_long();
    }
}

}  // namespace

void enter_day() {
    const std::optional<Date> typed = ask_day();
    if (!typed) return;
    DateState& dates = date_state();
    dates.normalised = dates.shown = *typed;
    txt_clear(5, 14, 38, 23);
    select_day(dates.shown, 0);
    draw_day_summary();
}
