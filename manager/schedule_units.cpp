/*
 * Gives a schedule line one comparable form, the image's digit followed by the line's text, and
 * works out what an edit of such a line changed. change_of places the original again with the new
 * time and day and compares the resulting unit with the line found.
 */
#include "schedule_units.h"

#include <algorithm>

#include "placing.h"
#include "store.h"

namespace {

// The key that starts each file's lines: "2026/12/05", "MON" ("M/25" one longer), "2026/12"
// and the event file's "12/24".
constexpr std::size_t kKeyLength[kImages] = {10, 3, 7, 5};

// The minutes after midnight of the "19:00 " or "9:05" that begins text, taken off it; -1
// when it begins with no time of day.
int take_leading_time(std::string& text) {
    const auto digit = [&](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    // "19:00" has its colon at 2, "9:05" at 1.
    const std::size_t colon = digit(0) && digit(1) ? 2 : 1;
    if (!digit(0) || colon >= text.size() || text[colon] != ':' || !digit(colon + 1) ||
        !digit(colon + 2) || (colon + 3 < text.size() && text[colon + 3] != ' '))
        return -1;
    const int hour = std::stoi(text.substr(0, colon));
    const int minute = std::stoi(text.substr(colon + 1, 2));
    if (hour > 23 || minute > 59) return -1;
    text.erase(0, std::min(text.size(), colon + 4));
    return hour * 60 + minute;
}

}  // namespace

std::string schedule_unit(int image, std::string_view text) {
    return std::to_string(image) + std::string(text);
}

// Reads a single digit, so image numbers must stay below 10.
int unit_image(const std::string& unit) {
    return unit[0] - '0';
}

// "1M/25 Rent" gives 1 + 3 + 1 bytes, "1M/25".
std::string unit_key(const std::string& unit) {
    const int image = unit_image(unit);
    const std::size_t monthly = image == kImagePersonalEvent && unit[1] == 'M' ? 1 : 0;
    return unit.substr(0, 1 + kKeyLength[image] + monthly);
}

// replaced and cut are set only when a unit is returned.
std::string placed_unit(const CalendarItem& item, int& replaced, bool& cut) {
    PlacedLine placed;
    if (place_item(item, placed) != Placing::kLine || placed.image == kImageEvent) return "";
    replaced = placed.replaced;
    cut = placed.cut;
    return schedule_unit(placed.image, std::string_view(placed.line).substr(0, kLineText));
}

EventChange change_of(const CalendarItem& was, const CalendarItem& now, const std::string& now_unit,
                      const std::string& stamp) {
    CalendarItem entered = was;
    std::string summary = now.summary;
    EventChange change;
    change.stamp = stamp;
    // 19:00 edited to "19:30 Dinner" gives 1170 - 1140 = 30 minutes. For an item without a time, a
    // leading time stays part of the summary.
    if (was.minute >= 0 && !was.todo) {
        if (const int minute = take_leading_time(summary); minute >= 0) {
            change.minutes = minute - was.minute;
            entered.minute = minute;
        }
    }
    if (was.repeat == Repeat::kNone && now.repeat == Repeat::kNone && !was.todo &&
        !was.occurrence) {
        change.days = days_apart(was.date, now.date);
        entered.date = now.date;
    }
    int replaced = 0;
    bool cut = false;
    // Comparing placed lines rather than summaries keeps a text that was merely cut or had
    // characters replaced from counting as an edit and overwriting the full original.
    if (placed_unit(entered, replaced, cut) != now_unit) change.summary = summary;
    return change;
}
