/*
 * Edits the text of an iCalendar file by replacing, inserting and erasing single content lines, so
 * that lines it does not touch keep their text. Each public edit parses the original into
 * ContentLines, locates a component by UID, changes its lines through apply_change and joins the
 * lines again. A Component holds line indices, not text, so an insert or erase makes it stale and
 * the component has to be looked up again before the next change. On failure the edited copy is
 * dropped and the caller gets no value, never a half-changed file.
 */
#include "ical_patch.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "content_lines.h"

namespace {

// The component's own properties, not those of its alarms.
struct Component {
    // All members are indices into ContentLines::lines(). They stay good across replace, which
    // keeps the number of lines, but not across an insert or erase at or before them.
    std::size_t begin = 0;  // its BEGIN line
    std::size_t end = 0;    // its END line
    std::vector<std::size_t> properties;
    std::size_t first_inner = 0;  // its first sub-component's BEGIN, or end
};

// The event or to-do of uid: its series (recurrence empty) or the override of recurrence.
std::optional<Component> find_component(const ContentLines& lines, std::string_view uid,
                                        std::string_view recurrence = {}) {
    // Items are matched at depth 2, directly inside the calendar, and their alarms sit at depth 3.
    // UID and RECURRENCE-ID may come in either order, so the decision waits for the END line.
    // Recurrence values are compared as text: "20260106T190000" does not match "20260106T190000Z".
    ComponentNesting nesting("VCALENDAR");
    Component current;
    bool in_item = false, uid_matches = false;
    std::string_view recurrence_id;
    for (std::size_t i = 0; i < lines.lines().size(); ++i) {
        const std::string& text = lines.lines()[i].text;
        const ComponentNesting::Step step = nesting.take(text);
        const std::size_t depth = nesting.depth();
        if (step == ComponentNesting::Step::kBegin) {
            const std::string_view kind = property_value(text);
            if (depth == 2 && (kind == "VEVENT" || kind == "VTODO")) {
                in_item = true;
                current = {};
                current.begin = i;
                uid_matches = false;
                recurrence_id = {};
            } else if (in_item && depth == 3 && current.first_inner == 0) {
                current.first_inner = i;
            }
            continue;
        }
        if (step == ComponentNesting::Step::kEnd) {
            if (in_item && depth == 2) {
                in_item = false;
                current.end = i;
                if (current.first_inner == 0) current.first_inner = i;
                // With an empty recurrence this accepts a component that has no RECURRENCE-ID,
                // which is the series itself.
                if (uid_matches && recurrence_id == recurrence) return current;
            }
            continue;
        }
        if (!in_item || depth != 2) continue;
        const std::string name = property_name(text);
        current.properties.push_back(i);
        if (name == "UID") uid_matches = property_value(text) == uid;
        if (name == "RECURRENCE-ID") recurrence_id = property_value(text);
    }
    return std::nullopt;
}

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
long days_from_civil(int y, int m, int d) {
    // Years are counted from March, so the leap day falls at the end and the month formula needs
    // no leap case. 1970-01-01 becomes year 1969, era 4, year 369 of the era, day 306 of that
    // year: 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 is March, 10 is January. January and February belong to the
    // previous March-based year, hence the 1 added to y below.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool digits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    // Empty text is not a number, so a missing or cut-off date part fails the callers' checks.
    return !text.empty();
}

// Checks neither the characters nor the size: callers test with digits first and pass at most
// eight characters, which fit an int.
int number(std::string_view text) {
    int n = 0;
    for (const char c : text) n = n * 10 + (c - '0');
    return n;
}

// "20261222" or "20261222T190000" (with its "Z") moved; none for a value of another form.
std::optional<std::string> moved_time(std::string_view value, int days, int minutes) {
    // The position of the T and the length are tested first, so the fixed offsets used below lie
    // within the value.
    const bool timed = value.size() >= 15 && value[8] == 'T';
    if (!digits(value.substr(0, 8)) || (value.size() != 8 && !timed) ||
        (timed && !digits(value.substr(9, 6))))
        return std::nullopt;
    long day = days_from_civil(number(value.substr(0, 4)), number(value.substr(4, 2)),
                               number(value.substr(6, 2))) +
               days;
    char out[32];
    int y, m, d;
    // A DATE has no time of day to move, so minutes are ignored here and days alone count.
    if (!timed) {
        civil_from_days(day, y, m, d);
        std::snprintf(out, sizeof out, "%04d%02d%02d", y, m, d);
        return std::string(out);
    }
    // Days and minutes become one count, so a move can cross midnight, a month or a year:
    // "20261231T233000" moved by 45 minutes gives minute 1455 of that day, which is 00:15 of the
    // next, "20270101T001500". This is arithmetic on the written clock time; no time zone is
    // consulted.
    long minute =
        day * 1440 + number(value.substr(9, 2)) * 60 + number(value.substr(11, 2)) + minutes;
    // Rounds down for times before 1970 too, which keeps the remaining minute within 0 to 1439.
    day = minute >= 0 ? minute / 1440 : (minute - 1439) / 1440;
    minute -= day * 1440;
    civil_from_days(day, y, m, d);
    std::snprintf(out, sizeof out, "%04d%02d%02dT%02ld%02ld", y, m, d, minute / 60, minute % 60);
    // From offset 13 on, the seconds and a possible "Z" are copied as they were.
    return std::string(out) + std::string(value.substr(13));
}

// Keeps the name and parameters of the line, such as its TZID, and exchanges what follows the
// colon.
std::string with_value(std::string_view line, std::string_view value) {
    return std::string(property_head(line)) + ":" + std::string(value);
}

// ";TZID=Asia/Tokyo" of "DTSTART;TZID=Asia/Tokyo": what names an occurrence in the series' form.
std::string start_parameters(const std::string& head) {
    const std::size_t at = head.find(';');
    return at == std::string::npos ? "" : head.substr(at);
}

// The minutes from one DATE or DATE-TIME value to another of the same form; none for others.
std::optional<long> minutes_between(std::string_view from, std::string_view to) {
    // "20260106T190000" to "20260106T203000" gives 90, "20260106" to "20260108" gives 2880.
    // Seconds do not count, and a DATE paired with a DATE-TIME gives none.
    const auto minute_of = [](std::string_view v) -> std::optional<long> {
        const bool timed = v.size() >= 15 && v[8] == 'T';
        if (!digits(v.substr(0, 8)) || (v.size() != 8 && !timed) ||
            (timed && !digits(v.substr(9, 6))))
            return std::nullopt;
        long m = days_from_civil(number(v.substr(0, 4)), number(v.substr(4, 2)),
                                 number(v.substr(6, 2))) *
                 1440;
        if (timed) m += number(v.substr(9, 2)) * 60 + number(v.substr(11, 2));
        return m;
    };
    const std::optional<long> a = minute_of(from), b = minute_of(to);
    if (!a || !b || (from.size() == 8) != (to.size() == 8)) return std::nullopt;
    return *b - *a;
}

// The change applied to the component's lines, its SEQUENCE counted up and its DTSTAMP now;
// false when a start or end it moves has a form not known here.
bool apply_change(ContentLines& lines, const Component& component, const EventChange& change) {
    // The loop makes replacements alone, so the stored indices hold until it ends; lines still
    // missing are inserted afterwards. On false some lines may already be changed, so callers must
    // discard the whole ContentLines.
    bool sequenced = false, stamped = false;
    for (const std::size_t i : component.properties) {
        // A copy, since value is a view that is still needed while the line is being replaced.
        const std::string text = lines.lines()[i].text;
        const std::string name = property_name(text);
        const std::string_view value = property_value(text);
        if (name == "SUMMARY" && change.summary) {
            lines.replace(i, with_value(text, escaped_text_value(*change.summary)));
        } else if ((name == "DTSTART" || name == "DTEND") && (change.days || change.minutes)) {
            const std::optional<std::string> moved = moved_time(value, change.days, change.minutes);
            if (!moved) return false;
            // An unchanged value, such as a DATE when minutes alone move, leaves the line and its
            // folding alone.
            if (*moved != value) lines.replace(i, with_value(text, *moved));
        } else if (name == "SEQUENCE") {
            // The length limit keeps the sum within int: at most 99999999 + 1. Any other value
            // becomes 1.
            lines.replace(i, with_value(text, std::to_string(digits(value) && value.size() < 9
                                                                 ? number(value) + 1
                                                                 : 1)));
            sequenced = true;
        } else if (name == "DTSTAMP" || name == "LAST-MODIFIED") {
            lines.replace(i, with_value(text, change.stamp));
            // LAST-MODIFIED is refreshed when present but does not stand in for DTSTAMP, which is
            // added below if the component lacks it.
            stamped = stamped || name == "DTSTAMP";
        }
    }
    // Before the alarms, after the component's own properties.
    if (!stamped) lines.insert(component.first_inner, "DTSTAMP:" + change.stamp);
    // When a DTSTAMP was just inserted at first_inner, the SEQUENCE goes one line further down, so
    // both still come before the alarms.
    if (!sequenced) lines.insert(component.first_inner + (stamped ? 0 : 1), "SEQUENCE:1");
    return true;
}

}  // namespace

std::optional<std::string> patch_event(std::string_view original, std::string_view uid,
                                       const EventChange& change) {
    ContentLines lines(original);
    const std::optional<Component> component = find_component(lines, uid);
    if (!component || !apply_change(lines, *component, change)) return std::nullopt;
    return lines.text();
}

std::optional<std::string> patch_occurrence(std::string_view original, std::string_view uid,
                                            const std::string& recurrence,
                                            const EventChange& change) {
    ContentLines lines(original);
    // An existing override already has its own start, so the change moves it from there and not
    // from the time the rule gives.
    if (const std::optional<Component> override = find_component(lines, uid, recurrence)) {
        if (!apply_change(lines, *override, change)) return std::nullopt;
        return lines.text();
    }
    const std::optional<Component> series = find_component(lines, uid);
    if (!series) return std::nullopt;
    std::vector<std::string> made;
    std::optional<long> length;
    std::string start_head;
    for (std::size_t i : series->properties) {
        const std::string& text = lines.lines()[i].text;
        if (property_name(text) == "DTSTART") start_head = property_head(text);
    }
    // The length is needed just for a DTEND. A series with a DURATION or with neither gets its
    // override without one, and the DURATION is copied as it stands.
    for (std::size_t i : series->properties) {
        const std::string& text = lines.lines()[i].text;
        if (property_name(text) == "DTEND") {
            for (std::size_t j : series->properties)
                if (property_name(lines.lines()[j].text) == "DTSTART")
                    length = minutes_between(property_value(lines.lines()[j].text),
                                             property_value(text));
            if (!length) return std::nullopt;
        }
    }
    if (start_head.empty()) return std::nullopt;
    // Copies the component from BEGIN to END, alarms included. Lines of inner components get an
    // empty name, so none of them is dropped or rewritten. The result is collected in made because
    // inserting while reading would shift the lines still to be read.
    for (std::size_t i = series->begin; i <= series->end; ++i) {
        const std::string& text = lines.lines()[i].text;
        const bool own = std::find(series->properties.begin(), series->properties.end(), i) !=
                         series->properties.end();
        const std::string name = own ? property_name(text) : "";
        if (name == "RRULE" || name == "RDATE" || name == "EXDATE" || name == "EXRULE") continue;
        if (name == "DTSTART") {
            made.push_back(with_value(text, recurrence));
            made.push_back("RECURRENCE-ID" + start_parameters(start_head) + ":" + recurrence);
        } else if (name == "DTEND") {
            // A DATE moves by whole days.
            const bool date = recurrence.size() == 8;
            // length is set here, since a DTEND without a usable DTSTART has returned above. A
            // two-day series turns recurrence "20260106" into "20260108"; a 90-minute one turns
            // "20260106T190000" into "20260106T203000".
            const std::optional<std::string> end =
                date ? moved_time(recurrence, static_cast<int>(*length / 1440), 0)
                     : moved_time(recurrence, 0, static_cast<int>(*length));
            if (!end) return std::nullopt;
            made.push_back(with_value(text, *end));
        } else {
            made.push_back(text);
        }
    }
    for (std::size_t k = 0; k < made.size(); ++k) lines.insert(series->end + 1 + k, made[k]);
    // The new override is now found like one from the file, and the change moves it from the
    // occurrence's regular time. It starts with the series' SEQUENCE, and that copy is counted up;
    // the lines of the series itself stay as they are.
    const std::optional<Component> override = find_component(lines, uid, recurrence);
    if (!override || !apply_change(lines, *override, change)) return std::nullopt;
    return lines.text();
}

std::optional<std::string> exclude_occurrence(std::string_view original, std::string_view uid,
                                              const std::string& recurrence,
                                              const std::string& stamp) {
    ContentLines lines(original);
    // Erases from END back to BEGIN, so the indices still to be visited do not shift. The series
    // is looked up afterwards because it may stand below the removed lines.
    if (const std::optional<Component> override = find_component(lines, uid, recurrence))
        for (std::size_t i = override->end + 1; i-- > override->begin;) lines.erase(i);
    const std::optional<Component> series = find_component(lines, uid);
    if (!series) return std::nullopt;
    // Becomes the last line of the start and recurrence properties, so that the new EXDATE joins
    // them and stays ahead of the alarms.
    std::size_t after = 0;
    std::string start_head;
    for (std::size_t i : series->properties) {
        const std::string& text = lines.lines()[i].text;
        const std::string name = property_name(text);
        if (name == "DTSTART") start_head = property_head(text);
        if (name == "DTSTART" || name == "RRULE" || name == "RDATE" || name == "EXDATE") after = i;
    }
    if (start_head.empty()) return std::nullopt;
    // Takes over DTSTART's parameters, because an EXDATE with another time zone or value type
    // would not name the same occurrence.
    lines.insert(after + 1, "EXDATE" + start_parameters(start_head) + ":" + recurrence);
    // With no summary and no move set, apply_change touches just the stamps and the SEQUENCE. The
    // lookup is repeated because the insertion moved the lines below it.
    EventChange change;
    change.stamp = stamp;
    const std::optional<Component> stamped = find_component(lines, uid);
    if (!stamped || !apply_change(lines, *stamped, change)) return std::nullopt;
    return lines.text();
}

// Subtracting day numbers takes care of month and year ends: 2026-12-31 to 2027-01-02 gives 2.
int days_apart(const Date& from, const Date& to) {
    return static_cast<int>(days_from_civil(to.year, to.month, to.day) -
                            days_from_civil(from.year, from.month, from.day));
}
