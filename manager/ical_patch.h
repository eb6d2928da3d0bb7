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

// The days from one date to another (negative when to comes first).
int days_apart(const Date& from, const Date& to);
