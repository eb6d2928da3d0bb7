#include <libical/ical.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <tuple>

#include "calendar_module.h"

namespace {

constexpr char kProductId[] = "-//ZK organiser//zkmanag 1.0//JA";

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// A DATE property made from its text: libical's own dates stop at the year 3000 and lose
// VALUE=DATE before the year 1000, while the schedule holds years up to 9999.
icalproperty* date_property(const char* name, const Date& d) {
    char text[48];
    std::snprintf(text, sizeof text, "%s;VALUE=DATE:%04d%02d%02d", name, d.year, d.month, d.day);
    return icalproperty_new_from_string(text);
}

// The day after, or nothing after the last day a DATE can hold.
std::optional<Date> next_day(Date d) {
    if (d.day < icaltime_days_in_month(d.month, d.year)) return Date{d.year, d.month, d.day + 1, 0};
    if (d.month < 12) return Date{d.year, d.month + 1, 1, 0};
    if (d.year < 9999) return Date{d.year + 1, 1, 1, 0};
    return std::nullopt;
}

// A monthly, weekly or yearly rule with no end, as the personal events repeat.
icalrecurrencetype rule_of(const CalendarItem& item) {
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.interval = 1;
    switch (item.repeat) {
        case Repeat::kMonthly:
            rule.freq = ICAL_MONTHLY_RECURRENCE;
            rule.by_month_day[0] = static_cast<short>(item.repeat_day);
            break;
        case Repeat::kWeekly:
            rule.freq = ICAL_WEEKLY_RECURRENCE;
            // A weekday without a position is its plain number.
            rule.by_day[0] = static_cast<short>(ICAL_SUNDAY_WEEKDAY + item.repeat_day);
            break;
        default:
            rule.freq = ICAL_YEARLY_RECURRENCE;
            break;
    }
    return rule;
}

icalcomponent* component_of(const CalendarItem& item) {
    icalcomponent* c = icalcomponent_new(item.todo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(c, icalproperty_new_uid(item.uid.c_str()));
    icalcomponent_add_property(
        c, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(
               static_cast<std::time_t>(item.stamp), 0, icaltimezone_get_utc_timezone())));
    if (item.todo) {
        icalcomponent_add_property(c, date_property("DUE", item.date));
    } else {
        icalcomponent_add_property(c, date_property("DTSTART", item.date));
        // Readers that take a missing end as a zero-length event still see the whole day.
        if (const std::optional<Date> end = next_day(item.date))
            icalcomponent_add_property(c, date_property("DTEND", *end));
        else
            icalcomponent_add_property(
                c, icalproperty_new_duration(icaldurationtype_from_int(24 * 60 * 60)));
    }
    icalcomponent_add_property(c, icalproperty_new_summary(item.summary.c_str()));
    if (item.repeat != Repeat::kNone)
        icalcomponent_add_property(c, icalproperty_new_rrule(rule_of(item)));
    return c;
}

bool no_more(const short* values) {
    return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}
bool one_value(const short* values) {
    return !no_more(values) && values[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

// A rule the personal events can hold: every month on one day, or every week on one weekday,
// for ever.
void classify_rule(const icalrecurrencetype& rule, CalendarItem& item) {
    const bool plain = rule.interval <= 1 && rule.count == 0 && icaltime_is_null_time(rule.until) &&
                       no_more(rule.by_month) && no_more(rule.by_set_pos) &&
                       no_more(rule.by_year_day) && no_more(rule.by_week_no);
    if (plain && rule.freq == ICAL_MONTHLY_RECURRENCE && one_value(rule.by_month_day) &&
        no_more(rule.by_day) && rule.by_month_day[0] >= 1 && rule.by_month_day[0] <= 31) {
        item.repeat = Repeat::kMonthly;
        item.repeat_day = rule.by_month_day[0];
        return;
    }
    if (plain && rule.freq == ICAL_WEEKLY_RECURRENCE && one_value(rule.by_day) &&
        no_more(rule.by_month_day) && icalrecurrencetype_day_position(rule.by_day[0]) == 0) {
        item.repeat = Repeat::kWeekly;
        item.repeat_day = icalrecurrencetype_day_day_of_week(rule.by_day[0]) - ICAL_SUNDAY_WEEKDAY;
        return;
    }
    item.other_rule = true;
}

// A timed start in this machine's local time; a floating time is local already. The result:
// 1 when that moved the start to the next day, -1 to the day before, else 0.
int set_start(icaltimetype start, CalendarItem& item) {
    const icaltimetype given = start;
    if (!start.is_date && start.zone != nullptr) {
        const std::time_t t = icaltime_as_timet_with_zone(start, start.zone);
        std::tm local{};
        localtime_r(&t, &local);
        start.year = local.tm_year + 1900;
        start.month = local.tm_mon + 1;
        start.day = local.tm_mday;
        start.hour = local.tm_hour;
        start.minute = local.tm_min;
    }
    item.date = {start.year, start.month, start.day, 0};
    item.minute = start.is_date ? -1 : start.hour * 60 + start.minute;
    const auto day = [](const icaltimetype& t) { return std::tie(t.year, t.month, t.day); };
    return day(start) < day(given) ? -1 : day(given) < day(start) ? 1 : 0;
}

// The rule's day as it falls here: a start moved to the day before or after moves the weekday
// or the day of the month with it.
void shift_rule_day(int shift, CalendarItem& item) {
    if (item.repeat == Repeat::kWeekly) item.repeat_day = (item.repeat_day + shift + 7) % 7;
    if (item.repeat != Repeat::kMonthly) return;
    item.repeat_day += shift;
    // The 1st moved to the evening before, or the 31st to the next morning, is no one day of
    // every month here: the event stands by its first day.
    if (item.repeat_day < 1 || item.repeat_day > 31) {
        item.repeat = Repeat::kNone;
        item.other_rule = true;
    }
}

bool same_word(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The text's lines, to name where a problem stands: libical keeps no line numbers.
class SourceLines {
  public:
    explicit SourceLines(std::string_view text) {
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines_.push_back(line);
            at = end + 1;
        }
    }

    // The line (from 1) of the property of the number-th component of its kind in the text
    // ("VEVENT", from 0), not of one nested in it; 0 when it is not found.
    int line_of(std::string_view kind, int number, std::string_view property) const {
        int seen = -1, depth = 0;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::string_view line = lines_[i];
            const std::string_view name = line.substr(0, line.find_first_of(";:"));
            const std::string_view value = line.substr(std::min(line.size(), name.size() + 1));
            if (seen < number) {
                if (same_word(name, "BEGIN") && same_word(value, kind)) ++seen;
                continue;
            }
            if (same_word(name, "BEGIN")) ++depth;
            if (same_word(name, "END") && depth-- == 0) return 0;
            if (depth == 0 && same_word(name, property)) return static_cast<int>(i) + 1;
        }
        return 0;
    }

  private:
    std::vector<std::string_view> lines_;
};

class Reader {
  public:
    Reader(std::string_view text, std::vector<CalendarItem>& items, int& undated,
           std::vector<CalendarProblem>& problems)
        : lines_(text), items_(items), undated_(undated), problems_(problems) {}

    void read_calendar(icalcomponent* calendar) {
        read_kind(calendar, ICAL_VEVENT_COMPONENT, "VEVENT", events_);
        read_kind(calendar, ICAL_VTODO_COMPONENT, "VTODO", todos_);
    }

  private:
    void read_kind(icalcomponent* calendar, icalcomponent_kind kind, const char* name,
                   int& number) {
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, kind); c;
             c = icalcomponent_get_next_component(calendar, kind))
            read_component(c, name, number++);
    }

    void read_component(icalcomponent* c, const char* kind, int number) {
        CalendarItem item;
        item.todo = icalcomponent_isa(c) == ICAL_VTODO_COMPONENT;
        icaltimetype start = item.todo ? icalcomponent_get_due(c) : icaltime_null_time();
        const char* property = item.todo && !icaltime_is_null_time(start) ? "DUE" : "DTSTART";
        if (icaltime_is_null_time(start)) start = icalcomponent_get_dtstart(c);
        if (icaltime_is_null_time(start)) {
            ++undated_;
            return;
        }
        if (!usable_start(c, start, kind, number, property)) return;
        const int shift = set_start(start, item);
        if (const char* summary = icalcomponent_get_summary(c)) item.summary = summary;
        if (const char* uid = icalcomponent_get_uid(c)) item.uid = uid;
        if (icalproperty* rrule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY))
            classify_rule(icalproperty_get_rrule(rrule), item);
        shift_rule_day(shift, item);
        items_.push_back(std::move(item));
    }

    // A start that is no time of day, or in a zone neither the file nor libical knows, would
    // land at a time the event does not have: the event is named and left out.
    bool usable_start(icalcomponent* c, const icaltimetype& start, const char* kind, int number,
                      const char* property) {
        char problem[200] = "";
        if (!start.is_date && (start.hour > 23 || start.minute > 59 || start.second > 60)) {
            std::snprintf(problem, sizeof problem, "%s hour %d minute %d is no time of day",
                          property, start.hour, start.minute);
        } else if (!start.is_date && start.zone == nullptr) {
            const icalproperty_kind which =
                std::strcmp(property, "DUE") == 0 ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY;
            icalproperty* p = icalcomponent_get_first_property(c, which);
            icalparameter* tzid =
                p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
            if (tzid != nullptr)
                std::snprintf(problem, sizeof problem, "%s TZID %s is no time zone known here",
                              property, icalparameter_get_tzid(tzid));
        }
        if (problem[0] == '\0') return true;
        problems_.push_back({lines_.line_of(kind, number, property),
                             std::string(problem) + "; the " +
                                 (std::strcmp(kind, "VTODO") == 0 ? "to-do" : "event") +
                                 " is left out"});
        return false;
    }

    SourceLines lines_;
    std::vector<CalendarItem>& items_;
    int& undated_;
    std::vector<CalendarProblem>& problems_;
    int events_ = 0, todos_ = 0;
};

}  // namespace

std::string zk_write_calendar(std::span<const CalendarItem> items) {
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(kProductId));
    for (const CalendarItem& item : items)
        icalcomponent_add_component(calendar.get(), component_of(item));
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    return out;
}

bool zk_read_calendar(std::string_view text, std::vector<CalendarItem>& items, int& undated,
                      std::vector<CalendarProblem>& problems) {
    const std::string terminated(text);
    Component root(icalparser_parse_string(terminated.c_str()));
    if (!root) return false;
    Reader reader(text, items, undated, problems);
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        reader.read_calendar(root.get());
        return true;
    }
    // Several calendars in one file come as an XROOT around them.
    bool any = false;
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
         c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
        reader.read_calendar(c);
        any = true;
    }
    return any;
}
