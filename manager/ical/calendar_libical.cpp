#include <libical/ical.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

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

// What the schedule's lines hold or what only keeps the calendar's own books; everything else
// an item carries is told as dropped.
constexpr std::string_view kHeld[] = {"UID",           "DTSTAMP",
                                      "DTSTART",       "DTEND",
                                      "DUE",           "DURATION",
                                      "SUMMARY",       "RRULE",
                                      "RDATE",         "EXDATE",
                                      "RECURRENCE-ID", "STATUS",
                                      "COMPLETED",     "PERCENT-COMPLETE",
                                      "SEQUENCE",      "CREATED",
                                      "LAST-MODIFIED", "TRANSP"};

bool blank(const char* text) {
    return text == nullptr ||
           std::string_view(text).find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void count_dropped(icalcomponent* c, std::map<std::string, int>& dropped) {
    std::set<std::string> names;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        const char* name = icalproperty_get_property_name(p);
        if (name == nullptr || std::string_view(name).starts_with("X-") ||
            std::ranges::find(kHeld, std::string_view(name)) != std::end(kHeld) ||
            blank(icalproperty_get_value_as_string(p)))
            continue;
        names.insert(name);
    }
    for (icalcomponent* sub = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); sub;
         sub = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        names.insert(icalcomponent_kind_to_string(icalcomponent_isa(sub)));
    for (const std::string& name : names) ++dropped[name];
}

// A day as a date value.
icaltimetype date_of(int year, int month, int day) {
    icaltimetype t = icaltime_null_date();
    t.year = year;
    t.month = month;
    t.day = day;
    return t;
}

icaltimetype days_later(icaltimetype day, int days) {
    icaltime_adjust(&day, days, 0, 0, 0);
    return day;
}

// A start as it falls on this machine's clock; a floating time or a date is local already.
struct Local {
    icaltimetype day;  // a date value
    int minute = -1;   // -1: all day
};

Local local_of(icaltimetype t) {
    if (!t.is_date && t.zone != nullptr) {
        const std::time_t at = icaltime_as_timet_with_zone(t, t.zone);
        std::tm local{};
        localtime_r(&at, &local);
        return {date_of(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                local.tm_hour * 60 + local.tm_min};
    }
    return {date_of(t.year, t.month, t.day), t.is_date ? -1 : t.hour * 60 + t.minute};
}

// A time of a property with the zone its TZID names, looked up in the calendar first.
icaltimetype zoned(icalcomponent* c, icalproperty* p, icaltimetype t) {
    if (t.is_date || icaltime_is_utc(t)) return t;
    icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    if (tzid == nullptr) return t;
    const char* id = icalparameter_get_tzid(tzid);
    icalcomponent* calendar = icalcomponent_get_parent(c);
    icaltimezone* zone = calendar ? icalcomponent_get_timezone(calendar, id) : nullptr;
    if (zone == nullptr) zone = icaltimezone_get_builtin_timezone(id);
    if (zone != nullptr) t.zone = zone;
    return t;
}

bool same_day(const icaltimetype& a, const icaltimetype& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// An EXDATE or RECURRENCE-ID names an occurrence by its start; a date names its day.
bool same_start(const icaltimetype& a, const icaltimetype& b) {
    if (a.is_date || b.is_date) return same_day(a, b);
    return icaltime_as_timet_with_zone(a, a.zone) == icaltime_as_timet_with_zone(b, b.zone);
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

std::vector<icaltimetype> times_of(icalcomponent* c, icalproperty_kind kind) {
    std::vector<icaltimetype> times;
    for (icalproperty* p = icalcomponent_get_first_property(c, kind); p;
         p = icalcomponent_get_next_property(c, kind)) {
        icaltimetype t;
        if (kind == ICAL_EXDATE_PROPERTY) {
            t = icalproperty_get_exdate(p);
        } else {
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        }
        if (!icaltime_is_null_time(t)) times.push_back(zoned(c, p, t));
    }
    return times;
}

// The days an event covers: its end's day too when the end falls inside it.
int days_of(icalcomponent* c, const icaltimetype& start) {
    const icaltimetype end = icalcomponent_get_dtend(c);
    if (icaltime_is_null_time(end) || icaltime_compare(end, start) <= 0) return 1;
    const Local first = local_of(start), last = local_of(end);
    int days = icaltime_day_of_year(last.day) - icaltime_day_of_year(first.day);
    for (int year = first.day.year; year < last.day.year; ++year)
        days += icaltime_days_in_year(year);
    if (last.minute > 0) ++days;
    return std::clamp(days, 1, kLongestEvent);
}

Skip skip_of(icalcomponent* c, bool todo) {
    const icalproperty_status status = icalcomponent_get_status(c);
    if (status == ICAL_STATUS_CANCELLED) return Skip::kCancelled;
    if (todo && (status == ICAL_STATUS_COMPLETED ||
                 icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY) != nullptr))
        return Skip::kCompleted;
    return Skip::kNone;
}

// The days of a rule the personal events or the event file hold as they are.
struct Standing {
    Repeat repeat = Repeat::kNone;
    std::vector<int> days;  // weekdays 0-6 or days of the month, on this machine's clock
};

// The day the start moved to here: 1 the next day, -1 the day before, else 0.
int shift_of(const icaltimetype& given, const Local& local) {
    const int a = given.year * 400 + given.month * 32 + given.day;
    const int b = local.day.year * 400 + local.day.month * 32 + local.day.day;
    return b < a ? -1 : a < b ? 1 : 0;
}

// Every month on some days, every week on some weekdays or every year on the start's date,
// for ever, from a start before today: what the personal events and the event file repeat.
std::optional<Standing> standing_rule(const icalrecurrencetype& rule, const icaltimetype& given,
                                      const Local& local, const icaltimetype& today) {
    const bool plain = rule.interval <= 1 && rule.count == 0 && icaltime_is_null_time(rule.until) &&
                       no_more(rule.by_set_pos) && no_more(rule.by_year_day) &&
                       no_more(rule.by_week_no) && no_more(rule.by_hour) &&
                       no_more(rule.by_minute) && no_more(rule.by_second) &&
                       icaltime_compare(local.day, today) < 0;
    if (!plain) return std::nullopt;
    const int shift = shift_of(given, local);
    Standing standing;
    if (rule.freq == ICAL_YEARLY_RECURRENCE) {
        const bool on_start = no_more(rule.by_day) &&
                              (no_more(rule.by_month) ||
                               (rule.by_month[0] == given.month && no_more(rule.by_month + 1))) &&
                              (no_more(rule.by_month_day) || (rule.by_month_day[0] == given.day &&
                                                              no_more(rule.by_month_day + 1)));
        if (!on_start) return std::nullopt;
        standing.repeat = Repeat::kYearly;
        return standing;
    }
    if (!no_more(rule.by_month)) return std::nullopt;
    if (rule.freq == ICAL_MONTHLY_RECURRENCE && no_more(rule.by_day)) {
        standing.repeat = Repeat::kMonthly;
        if (no_more(rule.by_month_day)) standing.days.push_back(given.day);
        for (const short* d = rule.by_month_day; !no_more(d) && d < std::end(rule.by_month_day);
             ++d)
            standing.days.push_back(*d);
        for (int& day : standing.days) {
            day += shift;
            // The 1st moved to the evening before, or the 31st to the next morning, is no
            // one day of every month here.
            if (day < 1 || day > 31) return std::nullopt;
        }
        return standing;
    }
    if (rule.freq == ICAL_WEEKLY_RECURRENCE && no_more(rule.by_month_day)) {
        standing.repeat = Repeat::kWeekly;
        if (no_more(rule.by_day)) standing.days.push_back(icaltime_day_of_week(given) - 1);
        for (const short* d = rule.by_day; !no_more(d) && d < std::end(rule.by_day); ++d) {
            if (icalrecurrencetype_day_position(*d) != 0) return std::nullopt;
            standing.days.push_back(icalrecurrencetype_day_day_of_week(*d) - ICAL_SUNDAY_WEEKDAY);
        }
        for (int& day : standing.days) day = (day + shift + 7) % 7;
        return standing;
    }
    return std::nullopt;
}

// Enough for a daily series over the window many times over; a rule of minutes or seconds
// stops here rather than run for ever.
constexpr int kMostSteps = 200000;

class Reader {
  public:
    Reader(std::string_view text, const Date& today, CalendarRead& read)
        : lines_(text),
          today_(date_of(today.year, today.month, today.day)),
          first_(window_day(today, -kYearsBack)),
          last_(window_day(today, kYearsAhead)),
          read_(read) {}

    void read_calendar(icalcomponent* calendar) {
        overrides_.clear();
        masters_.clear();
        // Gathered first: a component's list has one cursor, which the reading would move.
        std::vector<icalcomponent*> components;
        for (icalcomponent_kind kind : {ICAL_VEVENT_COMPONENT, ICAL_VTODO_COMPONENT})
            for (icalcomponent* c = icalcomponent_get_first_component(calendar, kind); c;
                 c = icalcomponent_get_next_component(calendar, kind))
                components.push_back(c);
        numbers_.clear();
        for (icalcomponent* c : components)
            numbers_[c] = icalcomponent_isa(c) == ICAL_VTODO_COMPONENT ? todos_++ : events_++;
        for (icalcomponent* c : components) {
            const char* uid = icalcomponent_get_uid(c);
            if (uid == nullptr || icalcomponent_isa(c) != ICAL_VEVENT_COMPONENT) continue;
            if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                overrides_.emplace(uid, c);
            else
                masters_.insert(uid);
        }
        for (icalcomponent* c : components) read_component(c);
    }

  private:
    static icaltimetype window_day(const Date& today, int years) {
        const int year = today.year + years;
        return date_of(year, today.month,
                       std::min(today.day, icaltime_days_in_month(today.month, year)));
    }

    std::vector<icalcomponent*> overrides_of(icalcomponent* master) const {
        std::vector<icalcomponent*> found;
        const char* uid = icalcomponent_get_uid(master);
        if (uid == nullptr) return found;
        const auto [from, to] = overrides_.equal_range(uid);
        for (auto it = from; it != to; ++it) found.push_back(it->second);
        return found;
    }

    // A component with a RECURRENCE-ID whose series is in the calendar.
    bool has_master(icalcomponent* c) const {
        const char* uid = icalcomponent_get_uid(c);
        return uid != nullptr && masters_.contains(uid);
    }

    // A to-do without a due date or a start is one of the plans of the month it was made in.
    static icaltimetype start_of(icalcomponent* c, bool todo) {
        icaltimetype start = todo ? icalcomponent_get_due(c) : icaltime_null_time();
        if (icaltime_is_null_time(start)) start = icalcomponent_get_dtstart(c);
        for (icalproperty_kind made : {ICAL_CREATED_PROPERTY, ICAL_DTSTAMP_PROPERTY}) {
            if (!todo || !icaltime_is_null_time(start)) break;
            if (icalproperty* p = icalcomponent_get_first_property(c, made))
                start = icalproperty_get_value(p)
                            ? icalvalue_get_datetime(icalproperty_get_value(p))
                            : start;
        }
        return start;
    }

    void read_component(icalcomponent* c) {
        const bool todo = icalcomponent_isa(c) == ICAL_VTODO_COMPONENT;
        // Read with its master.
        if (!todo && icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) &&
            has_master(c))
            return;
        const icaltimetype start = start_of(c, todo);
        if (icaltime_is_null_time(start)) {
            ++read_.undated;
            return;
        }
        const bool due = todo && !icaltime_is_null_time(icalcomponent_get_due(c));
        if (!usable_start(c, start, todo ? "VTODO" : "VEVENT", numbers_[c],
                          due ? "DUE" : "DTSTART"))
            return;
        CalendarItem item = item_of(c, todo);
        count_dropped(c, read_.dropped);
        const Local local = local_of(start);
        if (item.skip != Skip::kNone || todo) {
            place(item, local, 1);
            return;
        }
        icalproperty* rrule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
        const std::vector<icalcomponent*> overrides = overrides_of(c);
        const int days = days_of(c, start);
        const bool simple = days == 1 && overrides.empty() &&
                            !icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY) &&
                            !icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY) &&
                            icalcomponent_count_properties(c, ICAL_RRULE_PROPERTY) <= 1;
        if (!rrule && !icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY)) {
            place(item, local, days);
            return;
        }
        if (simple && rrule) {
            if (const auto standing =
                    standing_rule(icalproperty_get_rrule(rrule), start, local, today_)) {
                place_standing(item, local, *standing);
                return;
            }
        }
        expand(c, item, start, days, overrides);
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
        read_.problems.push_back({lines_.line_of(kind, number, property),
                                  std::string(problem) + "; the " +
                                      (std::strcmp(kind, "VTODO") == 0 ? "to-do" : "event") +
                                      " is left out"});
        return false;
    }

    static CalendarItem item_of(icalcomponent* c, bool todo) {
        CalendarItem item;
        item.todo = todo;
        item.skip = skip_of(c, todo);
        if (const char* summary = icalcomponent_get_summary(c)) item.summary = summary;
        if (const char* uid = icalcomponent_get_uid(c)) item.uid = uid;
        return item;
    }

    void place(CalendarItem item, const Local& start, int days) {
        item.occurrence = item.occurrence || days > 1;
        item.date = {start.day.year, start.day.month, start.day.day, 0};
        item.minute = start.minute;
        read_.items.push_back(item);
        for (int day = 1; day < days; ++day) {
            const icaltimetype next = days_later(start.day, day);
            item.date = {next.year, next.month, next.day, 0};
            item.minute = -1;
            item.part = day;
            read_.items.push_back(item);
        }
    }

    void place_standing(CalendarItem item, const Local& start, const Standing& standing) {
        item.repeat = standing.repeat;
        item.date = {start.day.year, start.day.month, start.day.day, 0};
        item.minute = start.minute;
        if (standing.repeat == Repeat::kYearly) read_.items.push_back(item);
        for (const int day : standing.days) {
            item.repeat_day = day;
            read_.items.push_back(item);
        }
    }

    bool in_window(const icaltimetype& day) const {
        return icaltime_compare(day, first_) >= 0 && icaltime_compare(day, last_) <= 0;
    }

    // The starts of the series in the window: its rules' and RDATE's, without its EXDATEs.
    std::vector<icaltimetype> starts_of(icalcomponent* c, const icaltimetype& start) const {
        std::vector<icaltimetype> starts;
        const auto take = [&](icaltimetype t) {
            t.zone = t.is_date || icaltime_is_utc(t) || t.zone ? t.zone : start.zone;
            if (in_window(local_of(t).day)) starts.push_back(t);
        };
        bool ruled = false;
        int steps = 0;
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
            ruled = true;
            icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(p), start);
            if (it == nullptr) continue;
            for (icaltimetype t = icalrecur_iterator_next(it);
                 !icaltime_is_null_time(t) && ++steps < kMostSteps;
                 t = icalrecur_iterator_next(it)) {
                t.zone = start.zone;
                if (icaltime_compare(local_of(t).day, last_) > 0) break;
                take(t);
            }
            icalrecur_iterator_free(it);
        }
        if (!ruled) take(start);
        for (const icaltimetype& t : times_of(c, ICAL_RDATE_PROPERTY)) take(t);
        std::sort(starts.begin(), starts.end(), [](const icaltimetype& a, const icaltimetype& b) {
            return local_of(a).day.year * 400 + local_of(a).day.month * 32 + local_of(a).day.day <
                   local_of(b).day.year * 400 + local_of(b).day.month * 32 + local_of(b).day.day;
        });
        starts.erase(std::unique(starts.begin(), starts.end(), same_start), starts.end());
        const std::vector<icaltimetype> excluded = times_of(c, ICAL_EXDATE_PROPERTY);
        std::erase_if(starts, [&](const icaltimetype& t) {
            return std::ranges::any_of(excluded,
                                       [&](const icaltimetype& x) { return same_start(t, x); });
        });
        return starts;
    }

    void expand(icalcomponent* c, CalendarItem item, const icaltimetype& start, int days,
                const std::vector<icalcomponent*>& overrides) {
        item.occurrence = true;
        std::vector<icaltimetype> starts = starts_of(c, start);
        for (icalcomponent* o : overrides) {
            icalproperty* id = icalcomponent_get_first_property(o, ICAL_RECURRENCEID_PROPERTY);
            const icaltimetype moved = zoned(o, id, icalproperty_get_recurrenceid(id));
            std::erase_if(starts, [&](const icaltimetype& t) { return same_start(t, moved); });
        }
        for (const icaltimetype& t : starts) {
            item.recurrence = icaltime_as_ical_string(t);
            place(item, local_of(t), days);
        }
        for (icalcomponent* o : overrides) {
            count_dropped(o, read_.dropped);
            CalendarItem moved = item_of(o, false);
            moved.occurrence = true;
            icalproperty* id = icalcomponent_get_first_property(o, ICAL_RECURRENCEID_PROPERTY);
            moved.recurrence = icalproperty_get_value_as_string(id);
            if (moved.summary.empty()) moved.summary = item.summary;
            const icaltimetype at = icalcomponent_get_dtstart(o);
            place(moved, local_of(icaltime_is_null_time(at) ? start : at),
                  moved.skip == Skip::kNone ? days_of(o, at) : 1);
        }
        if (starts.empty() && overrides.empty()) {
            item.skip = Skip::kOutsideWindow;
            place(item, local_of(start), 1);
        }
    }

    SourceLines lines_;
    const icaltimetype today_, first_, last_;
    CalendarRead& read_;
    std::multimap<std::string, icalcomponent*> overrides_;
    std::set<std::string> masters_;
    // Each component's number among those of its kind in the text, to find its lines.
    std::map<icalcomponent*, int> numbers_;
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

bool zk_read_calendar(std::string_view text, const Date& today, CalendarRead& read) {
    const std::string terminated(text);
    Component root(icalparser_parse_string(terminated.c_str()));
    if (!root) return false;
    Reader reader(text, today, read);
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
