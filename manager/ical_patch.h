// An edit made here carried into the calendar file a phone or a server wrote, as a change of
// the few properties the schedule holds: the rest of the file (its rules, alarms, places,
// overrides, properties of others and their folding) stays as it was, byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gregorian.h"

struct EventChange {
    std::optional<std::string> summary;  // UTF-8; none: the file's stays
    // How far the start moves; the end (DTEND) moves with it, a DURATION stays. Minutes move
    // only a start with a time of day.
    int days = 0;
    int minutes = 0;
    std::string stamp;  // now, "20261205T101500Z": DTSTAMP and LAST-MODIFIED
};

// The event or to-do of uid in original (its series, not an override) with the change, its
// SEQUENCE counted up; none when original holds no such component.
std::optional<std::string> patch_event(std::string_view original, std::string_view uid,
                                       const EventChange& change);

// One occurrence of the series of uid in original, the one RECURRENCE-ID names recurrence
// ("20260106T190000"), with the change: its override when the file has one, else a new
// override made of the series' own properties (its alarms and the rest), without the rule,
// starting at the occurrence and as long as the series' events. The series' SEQUENCE is
// counted up. None when original holds no such series.
std::optional<std::string> patch_occurrence(std::string_view original, std::string_view uid,
                                            const std::string& recurrence,
                                            const EventChange& change);

// The series of uid in original without the occurrence of recurrence: an EXDATE of the form of
// its DTSTART, and its override, when it has one, taken out. None when original holds no such
// series.
std::optional<std::string> exclude_occurrence(std::string_view original, std::string_view uid,
                                              const std::string& recurrence,
                                              const std::string& stamp);

// The days from one date to another (negative when to comes first).
int days_apart(const Date& from, const Date& to);
