/*
 * Checks by exact bytes how a calendar text is split into one calendar per UID and how several
 * calendars are joined into one. The constants are whole CRLF-terminated blocks, so every expected
 * text is a plain concatenation of them and shows order as well as content.
 */
#include "calendar_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Apple//EN\r\n";
const std::string kTokyo =
    "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0900\r\n"
    "END:STANDARD\r\nEND:VTIMEZONE\r\n";
// Named by no component, so this zone must be missing from every split calendar.
const std::string kBerlin = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nEND:VTIMEZONE\r\n";
const std::string kSeries =
    "BEGIN:VEVENT\r\nUID:s\r\nDTSTART;TZID=Asia/Tokyo:20261222T190000\r\nRRULE:FREQ=WEEKLY\r\n"
    "BEGIN:VALARM\r\nTRIGGER:-PT1H\r\nEND:VALARM\r\nEND:VEVENT\r\n";
const std::string kOverride =
    "BEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID;TZID=Asia/Tokyo:20261229T190000\r\n"
    "DTSTART;TZID=Asia/Tokyo:20261229T200000\r\nEND:VEVENT\r\n";
const std::string kTodo = "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:folded\r\n  line\r\nEND:VTODO\r\n";

TEST(CalendarTextsTest, EachItemGetsItsComponentsTheZonesTheyNameAndTheCalendarsHead) {
    // The override stands apart from its series with the to-do between them; sharing the UID is
    // what brings the two together again.
    const std::string calendar =
        kHead + kTokyo + kBerlin + kSeries + kTodo + kOverride + "END:VCALENDAR\r\n";
    const auto items = item_calendars(calendar);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.at("s"), kHead + kTokyo + kSeries + kOverride + "END:VCALENDAR\r\n");
    EXPECT_EQ(items.at("t"), kHead + kTodo + "END:VCALENDAR\r\n");
    // A calendar of one item is that item's file as it is, byte for byte.
    const std::string one = kHead + kSeries + "END:VCALENDAR\n";
    EXPECT_EQ(item_calendars(one).at("s"), one);
    EXPECT_TRUE(item_calendars("no calendar at all\r\n").empty());
}

TEST(CalendarTextsTest, AJoinedCalendarCarriesEachZoneOnce) {
    const std::string made = kHead + "BEGIN:VEVENT\r\nUID:m\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // Both sources carry the Tokyo zone; the result has it once, after the event of the first
    // calendar.
    const std::string joined =
        joined_calendar(made, {kHead + kTokyo + kSeries + "END:VCALENDAR\r\n",
                               kHead + kTokyo + kOverride + "END:VCALENDAR\r\n"});
    EXPECT_EQ(joined, kHead + "BEGIN:VEVENT\r\nUID:m\r\nEND:VEVENT\r\n" + kTokyo + kSeries +
                          kOverride + "END:VCALENDAR\r\n");
}

}  // namespace
