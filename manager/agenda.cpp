#include "agenda.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "holidays.h"
#include "services.h"
#include "standard_output.h"
#include "store.h"
#include "utf8_text.h"

namespace {

constexpr const char* kEnglishWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kJapaneseWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

// The locale of dates as POSIX chooses it, without setlocale: LC_ALL, else LC_TIME, else
// LANG, whichever is set first.
bool japanese_dates() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        char value[64];
        if (env_get(variable, value, sizeof value) && value[0])
            return std::strncmp(value, "ja_JP", 5) == 0;
    }
    return false;
}

struct AgendaLine {
    int minute;  // of the entry's first time of day; -1 when it has none
    std::string text;
};

bool digit_at(const std::string& text, std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// The first time of day in the text ("9:05", "18:30", not within a longer run of digits), in
// minutes after midnight; -1 when there is none.
int first_time(const std::string& text) {
    for (std::size_t colon = text.find(':'); colon != std::string::npos;
         colon = text.find(':', colon + 1)) {
        std::size_t hour_digits = 0;
        while (hour_digits < colon && digit_at(text, colon - hour_digits - 1)) ++hour_digits;
        if (hour_digits < 1 || hour_digits > 2 || !digit_at(text, colon + 1) ||
            !digit_at(text, colon + 2) || digit_at(text, colon + 3))
            continue;
        const int hour = std::stoi(text.substr(colon - hour_digits, hour_digits));
        const int minute = (text[colon + 1] - '0') * 10 + (text[colon + 2] - '0');
        if (hour < 24 && minute < 60) return hour * 60 + minute;
    }
    return -1;
}

// An entry's text as a line of the agenda: without the blanks around it.
std::string shown(const char* value) {
    std::string text(value);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    return sjis_to_utf8(text);
}

void add_line(const char* value, std::vector<AgendaLine>& lines) {
    std::string text = shown(value);
    if (text.empty()) return;
    const int minute = first_time(text);
    lines.push_back({minute, std::move(text)});
}

// Each entry as the views show it: up to its ";", without its tabs.
void add_entries(int image, const char* key, std::vector<AgendaLine>& lines) {
    for_each_entry(image, key, [&](int line, const char*) {
        char value[kValueSize];
        image_find(image, line, key, value, sizeof value);
        add_line(value, lines);
        return true;
    });
}

// The event file keeps its comments after ";", as the views read it.
void add_events(const char* key, std::vector<AgendaLine>& lines) {
    char value[kValueSize];
    for (int offset = 0;;) {
        offset = image_find(kImageEvent, offset, key, value, sizeof value);
        if (offset == 0) return;
        add_line(value, lines);
    }
}

// Today mode's order (the day's schedules, its monthly and weekly personal events, then the
// events of the date), then by the time of day in the text: the lines without one first.
std::vector<AgendaLine> day_lines(const Date& d) {
    std::vector<AgendaLine> lines;
    char key[kKeySize];
    format_day_key(key, sizeof key, d.year, d.month, d.day);
    add_entries(kImageSchedule, key, lines);
    format_monthly_key(key, sizeof key, d.day);
    add_entries(kImagePersonalEvent, key, lines);
    format_weekly_key(key, sizeof key, d.weekday);
    add_entries(kImagePersonalEvent, key, lines);
    format_event_key(key, sizeof key, d.month, d.day);
    add_events(key, lines);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const AgendaLine& a, const AgendaLine& b) { return a.minute < b.minute; });
    return lines;
}

// The day's holiday as the calendars show it: named by the law of its year, or with
// OLD_HOLIDAYS:+ a day of the original's table, which has no names of its own.
std::string holiday_of(const Date& d) {
    if (config().old_holidays) {
        if (old_table_holiday(d.year, d.month, d.day)) return "祝日";
        if (old_table_substitute(d.year, d.month, d.day)) return "振替休日";
        return "";
    }
    const char* name = holiday_name(d.year, d.month, d.day);
    return name ? sjis_to_utf8(name) : "";
}

std::string date_line(const Date& d, bool japanese) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d ", d.year, d.month, d.day);
    if (japanese) return date + std::string("(") + kJapaneseWeekdays[d.weekday] + ")";
    return date + std::string(kEnglishWeekdays[d.weekday]);
}

}  // namespace

bool parse_agenda_start(const char* text, AgendaRange& range) {
    int year = 0, month = 0, day = 0;
    char tail = 0;
    if (std::strlen(text) != 10 ||
        std::sscanf(text, "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3)
        return false;
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
        day > month_length(year, month))
        return false;
    range.start = {year, month, day, weekday_of(year, month, day)};
    return true;
}

int print_agenda(const AgendaRange& range) {
    Date d = range.start;
    if (d.year == 0) date_get(d.year, d.month, d.day, d.weekday);
    load_schedule_files();
    const bool unusable = tell_unusable_files();
    if (tell_files_held_in_part("nothing is printed")) {
        release_images();
        return 1;
    }
    const bool japanese = japanese_dates();
    std::string text;
    for (int i = 0; i < range.days && d.year <= kLastYear; ++i, d = day_after(d)) {
        const std::vector<AgendaLine> lines = day_lines(d);
        const std::string holiday = holiday_of(d);
        if (lines.empty() && holiday.empty()) continue;
        text += date_line(d, japanese);
        if (!holiday.empty()) text += " " + holiday;
        text += "\n";
        for (const AgendaLine& line : lines) text += "    " + line.text + "\n";
    }
    release_images();
    const bool written = write_standard_output("zkmanag", text);
    return unusable || !written ? 1 : 0;
}
