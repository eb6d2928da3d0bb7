#include <libical/ical.h>

#include <cstdio>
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

void read_component(icalcomponent* c, std::vector<CalendarItem>& items, int& undated) {
    CalendarItem item;
    item.todo = icalcomponent_isa(c) == ICAL_VTODO_COMPONENT;
    icaltimetype start = item.todo ? icalcomponent_get_due(c) : icaltime_null_time();
    if (icaltime_is_null_time(start)) start = icalcomponent_get_dtstart(c);
    if (icaltime_is_null_time(start)) {
        ++undated;
        return;
    }
    const int shift = set_start(start, item);
    if (const char* summary = icalcomponent_get_summary(c)) item.summary = summary;
    if (const char* uid = icalcomponent_get_uid(c)) item.uid = uid;
    if (icalproperty* rrule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY))
        classify_rule(icalproperty_get_rrule(rrule), item);
    shift_rule_day(shift, item);
    items.push_back(std::move(item));
}

void read_kind(icalcomponent* calendar, icalcomponent_kind kind, std::vector<CalendarItem>& items,
               int& undated) {
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, kind); c;
         c = icalcomponent_get_next_component(calendar, kind))
        read_component(c, items, undated);
}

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

bool zk_read_calendar(std::string_view text, std::vector<CalendarItem>& items, int& undated) {
    const std::string terminated(text);
    Component root(icalparser_parse_string(terminated.c_str()));
    if (!root) return false;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        read_kind(root.get(), ICAL_VEVENT_COMPONENT, items, undated);
        read_kind(root.get(), ICAL_VTODO_COMPONENT, items, undated);
        return true;
    }
    // Several calendars in one file come as an XROOT around them.
    bool any = false;
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
         c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
        read_kind(c, ICAL_VEVENT_COMPONENT, items, undated);
        read_kind(c, ICAL_VTODO_COMPONENT, items, undated);
        any = true;
    }
    return any;
}
