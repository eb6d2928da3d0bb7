#include "agenda.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "holidays.h"
#include "services.h"
#include "store.h"
#include "utf8_text.h"

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// An entry's text as a line of the agenda: without the blanks around it, tabs as blanks.
std::string shown(const char* value) {
    std::string text(value);
    std::replace(text.begin(), text.end(), '\t', ' ');
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    return sjis_to_utf8(text);
}

void add_entries(int image, const char* key, std::vector<std::string>& lines) {
    for_each_entry(image, key, [&](int, const char* value) {
        lines.push_back(shown(value));
        return true;
    });
}

// The event file keeps its comments after ";", as the views read it.
void add_events(const char* key, std::vector<std::string>& lines) {
    char value[kValueSize];
    for (int offset = 0;;) {
        offset = image_find(kImageEvent, offset, key, value, sizeof value);
        if (offset == 0) return;
        lines.push_back(shown(value));
    }
}

// Today mode's order: the day's schedules, its monthly and weekly personal events, then the
// events of the date.
std::vector<std::string> day_lines(const Date& d) {
    std::vector<std::string> lines;
    char key[kKeySize];
    format_day_key(key, sizeof key, d.year, d.month, d.day);
    add_entries(kImageSchedule, key, lines);
    format_monthly_key(key, sizeof key, d.day);
    add_entries(kImagePersonalEvent, key, lines);
    format_weekly_key(key, sizeof key, d.weekday);
    add_entries(kImagePersonalEvent, key, lines);
    format_event_key(key, sizeof key, d.month, d.day);
    add_events(key, lines);
    std::erase(lines, std::string());
    return lines;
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

int print_agenda(const AgendaRange& range, std::FILE* out) {
    Date d = range.start;
    if (d.year == 0) date_get(d.year, d.month, d.day, d.weekday);
    load_schedule_files();
    const bool unusable = tell_unusable_files();
    if (tell_files_held_in_part("nothing is printed")) {
        release_images();
        return 1;
    }
    for (int i = 0; i < range.days && d.year <= kLastYear; ++i, d = day_after(d)) {
        const std::vector<std::string> lines = day_lines(d);
        const char* holiday = holiday_name(d.year, d.month, d.day);
        if (lines.empty() && !holiday) continue;
        std::fprintf(out, "%04d-%02d-%02d %s", d.year, d.month, d.day, kWeekdays[d.weekday]);
        if (holiday) std::fprintf(out, " %s", sjis_to_utf8(holiday).c_str());
        std::fputc('\n', out);
        for (const std::string& line : lines) std::fprintf(out, "    %s\n", line.c_str());
    }
    release_images();
    return unusable ? 1 : 0;
}
