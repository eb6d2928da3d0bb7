#include "month_fast.h"

#include "config.h"
#include "console.h"
#include "mode_state.h"

namespace {

void print_plan_header() {
    const Date& calendar = date_state().calendar;
    char number[8];
    txt_clear(5, 14, 40, 14);
    txt_print(8, 15, kYellow, "Monthly Schedule   ", kNoEffect);
    format_right_aligned(number, sizeof number, calendar.year, 4);
    txt_print(28, 15, kYellow, number, kNoEffect);
    txt_print(32, 15, kYellow, " - ", kNoEffect);
    format_right_aligned(number, sizeof number, calendar.month, 4);
    txt_print(36, 15, kYellow, number, kNoEffect);
}

void print_monthly_header() {
    txt_clear(54, 2, 70, 2);
    print_year_month(56, 2);
}

constexpr void (*kHeaders[])() = {print_monthly_header, print_plan_header};

}  // namespace

void print_year_month(int column, int line) {
    const Date& calendar = date_state().calendar;
    char number[8];
    format_right_aligned(number, sizeof number, calendar.year, 4);
    txt_print(column, line, config().info_color, number, kNoEffect);
    txt_print(column + 5, line, config().info_color, "-", kNoEffect);
    format_right_aligned(number, sizeof number, calendar.month, 2);
    txt_print(column + 7, line, config().info_color, number, kNoEffect);
}

void open_calendar_date() {
    DateState& dates = date_state();
    if (mode_state().moved_date) {
        normalise_shown_date();
        if (const std::optional<Date> shown = note_shown_date(dates)) {
            dates.calendar = *shown;
            return;
        }
    }
    take_system_date();
    dates.calendar = dates.today;
}

void step_calendar_month(int delta) {
    DateState& dates = date_state();
    dates.month_step = true;
    mode_state().moved_date = true;
    Date& calendar = dates.calendar;
    // The day keys have room for years 1-9999 only: the steps stop at their ends.
    if ((calendar.year <= kFirstYear && calendar.month + delta < 1) ||
        (calendar.year >= kLastYear && calendar.month + delta > 12))
        return;
    calendar.month += delta;
    if (calendar.month > 12) {
        calendar.month = 1;
        ++calendar.year;
    } else if (calendar.month < 1) {
        calendar.month = 12;
        --calendar.year;
    }
}

void step_month_fast(int variant) {
    if (variant < kFastHeaderMonthly || variant > kFastHeaderPlan) return;
    // SHIFT counts as released when no modifier but the CAPS and KANA locks is left.
    while (modifier_held_for_calendar(key_shift())) {
        const uint16_t key = key_poll();
        if (key == 0) continue;
        key_accept();
        const auto scan = static_cast<uint8_t>(key >> 8);
        if (scan != kScanRollUp && scan != kScanRollDown) continue;
        step_calendar_month(scan == kScanRollUp ? 1 : -1);
        kHeaders[variant]();
    }
}
