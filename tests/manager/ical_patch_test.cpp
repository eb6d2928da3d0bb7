/*
 * Checks the editing of iCalendar text: patch_event changes a whole series, patch_occurrence a
 * single day of it, and exclude_occurrence takes a day out. Each call gets the calendar text and a
 * UID and returns the new text, or a result that tests false when it refuses. Most results are
 * compared in full, so line order, line ends and folding must survive wherever no change was asked
 * for. The stamp is passed in, which keeps the expected text independent of the clock.
 */
#include "ical_patch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected DTSTAMP and LAST-MODIFIED lines carry exactly this value.
constexpr char kStamp[] = "20270105T101500Z";

// The time zone ahead of the event has a DTSTART of its own, so shifting the first DTSTART found
// in the text would fail. The event's lines must end with a line break, because END:VEVENT follows
// directly.
std::string calendar(const std::string& event) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\n"
           "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\n" +
           event + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// An EventChange gives the summary (nullopt keeps it), the days and minutes to move, and the
// stamp. Sixty minutes take 23:30 on the 22nd to 00:30 on the 23rd, and minus 45 take 00:30 on 1
// March to 23:45 on 28 February. SEQUENCE goes up by one, and a missing one is added as 1.
TEST(IcalPatchTest, ChangesOnlyTheMappedPropertiesOfTheSeries) {
    struct Case {
        const char* what;
        std::string event;
        EventChange change;
        std::string expected;
    };
    // The alarm has its own DTSTAMP inside the event; it must keep the old value, since only the
    // event's own properties change.
    const std::string alarm =
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT1H\r\n"
        "DTSTAMP:20261101T000000Z\r\nEND:VALARM\r\n";
    // An escaped comma and a folded line, which must come back neither unescaped nor unfolded.
    const std::string rest =
        "RRULE:FREQ=WEEKLY;BYDAY=TU\r\nLOCATION:Hall\\, room 2\r\n"
        "X-APPLE-TRAVEL-ADVISORY-BEHAVIOR:\r\n AUTOMATIC\r\n";
    const Case cases[] = {
        {"the summary, with the alarm's stamp, the place and a folded line kept",
         "DTSTAMP:20261101T000000Z\r\nDTSTART;TZID=Asia/Tokyo:20261222T190000\r\n"
         "DTEND;TZID=Asia/Tokyo:20261222T200000\r\nSEQUENCE:3\r\nSUMMARY:Choir\r\n"
         "UID:U1\r\n" +
             rest + alarm,
         {std::string("Choir; new, hall"), 0, 0, kStamp},
         "DTSTAMP:20270105T101500Z\r\nDTSTART;TZID=Asia/Tokyo:20261222T190000\r\n"
         "DTEND;TZID=Asia/Tokyo:20261222T200000\r\nSEQUENCE:4\r\n"
         "SUMMARY:Choir\\; new\\, hall\r\nUID:U1\r\n" +
             rest + alarm},
        {"a timed event an hour later, its end following, TZID kept, SEQUENCE added",
         "DTSTART;TZID=Asia/Tokyo:20261222T233000\r\nDTEND;TZID=Asia/Tokyo:20261223T003000\r\n"
         "LAST-MODIFIED:20261101T000000Z\r\nSUMMARY:Late\r\nUID:U1\r\nDTSTAMP:"
         "20261101T000000Z\r\n" +
             alarm,
         {std::nullopt, 0, 60, kStamp},
         "DTSTART;TZID=Asia/Tokyo:20261223T003000\r\nDTEND;TZID=Asia/Tokyo:20261223T013000\r\n"
         "LAST-MODIFIED:20270105T101500Z\r\nSUMMARY:Late\r\nUID:U1\r\n"
         "DTSTAMP:20270105T101500Z\r\nSEQUENCE:1\r\n" +
             alarm},
        {"an all-day event a day later over a month's end; minutes move no date",
         "DTSTART;VALUE=DATE:20261231\r\nDTEND;VALUE=DATE:20270101\r\nUID:U1\r\n"
         "DTSTAMP:20261101T000000Z\r\nSUMMARY:Eve\r\n",
         {std::nullopt, 1, 30, kStamp},
         "DTSTART;VALUE=DATE:20270101\r\nDTEND;VALUE=DATE:20270102\r\nUID:U1\r\n"
         "DTSTAMP:20270105T101500Z\r\nSUMMARY:Eve\r\nSEQUENCE:1\r\n"},
        {"a UTC start earlier across midnight, a DURATION kept",
         "DTSTART:20260301T003000Z\r\nDURATION:PT1H\r\nUID:U1\r\nDTSTAMP:20261101T000000Z\r\n"
         "SEQUENCE:0\r\n",
         {std::nullopt, 0, -45, kStamp},
         "DTSTART:20260228T234500Z\r\nDURATION:PT1H\r\nUID:U1\r\nDTSTAMP:20270105T101500Z\r\n"
         "SEQUENCE:1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(patch_event(calendar(c.event), "U1", c.change), calendar(c.expected));
    }
}

// The override comes first and shares the UID, so matching the UID alone would patch the wrong
// component; RECURRENCE-ID tells the two apart. The text uses bare LF, which must not turn into
// CRLF.
TEST(IcalPatchTest, PatchesTheSeriesAndLeavesItsOverrides) {
    const std::string text =
        "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:U1\nRECURRENCE-ID:20261229T190000\n"
        "DTSTART:20261229T200000\nSUMMARY:Moved\nEND:VEVENT\nBEGIN:VEVENT\nUID:U1\n"
        "DTSTART:20261222T190000\nRRULE:FREQ=WEEKLY\nEXDATE:20270105T190000\nSUMMARY:Old\n"
        "DTSTAMP:20261101T000000Z\nSEQUENCE:2\nEND:VEVENT\nEND:VCALENDAR\n";
    EventChange change{std::string("New"), 0, 0, kStamp};
    std::string expected = text;
    // Each search finds the series' line, because the override has another summary and neither a
    // DTSTAMP nor a SEQUENCE.
    expected.replace(expected.find("SUMMARY:Old"), 11, "SUMMARY:New");
    expected.replace(expected.find("DTSTAMP:20261101T000000Z"), 24, "DTSTAMP:20270105T101500Z");
    expected.replace(expected.find("SEQUENCE:2"), 10, "SEQUENCE:3");
    EXPECT_EQ(patch_event(text, "U1", change), expected);
}

// Refused are an unknown UID, an empty text, an event that never ends and a start that cannot be
// read.
TEST(IcalPatchTest, RefusesWhatItCannotPatch) {
    const EventChange move{std::nullopt, 1, 0, kStamp};
    EXPECT_FALSE(patch_event(calendar("UID:U2\r\nSUMMARY:x\r\n"), "U1", move));
    EXPECT_FALSE(patch_event("", "U1", move));
    EXPECT_FALSE(patch_event("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:U1\r\n", "U1", move));
    // A start in a form the patcher does not know is no silent half-edit.
    EXPECT_FALSE(patch_event(calendar("UID:U1\r\nDTSTART:2026-12-22\r\n"), "U1", move));
}

// One weekly series in Tokyo time with an alarm, and an override of 29 December.
const std::string kSeries =
    "BEGIN:VEVENT\r\nUID:U1\r\nDTSTAMP:20261101T000000Z\r\n"
    "DTSTART;TZID=Asia/Tokyo:20261222T190000\r\nDTEND;TZID=Asia/Tokyo:20261222T203000\r\n"
    "RRULE:FREQ=WEEKLY\r\nLOCATION:Hall\r\nSUMMARY:Choir\r\nBEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\nTRIGGER:-PT1H\r\nEND:VALARM\r\nEND:VEVENT\r\n";
// Starts an hour after the occurrence it replaces and has no DTSTAMP or SEQUENCE, so an edit has
// to add both.
const std::string kOverride =
    "BEGIN:VEVENT\r\nUID:U1\r\nRECURRENCE-ID;TZID=Asia/Tokyo:20261229T190000\r\n"
    "DTSTART;TZID=Asia/Tokyo:20261229T200000\r\nDTEND;TZID=Asia/Tokyo:20261229T213000\r\n"
    "SUMMARY:Choir late\r\nEND:VEVENT\r\n";

std::string in_calendar(const std::string& components) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + components + "END:VCALENDAR\r\n";
}

TEST(IcalPatchTest, AnEditedDayOfASeriesBecomesItsOverride) {
    // On the occurrence of 5 January at 19:00 this gives a start of 19:30. The series' events last
    // 90 minutes, so the end becomes 21:00, while RECURRENCE-ID keeps 19:00 to name the day
    // replaced.
    const EventChange later{std::string("Choir, hall B"), 0, 30, kStamp};
    // A new override: the series' own lines and its alarm, without the rule, at the
    // occurrence's start and as long as the series' events; the series itself as it was.
    EXPECT_EQ(
        patch_occurrence(in_calendar(kSeries), "U1", "20270105T190000", later),
        in_calendar(kSeries + "BEGIN:VEVENT\r\nUID:U1\r\nDTSTAMP:20270105T101500Z\r\n"
                              "DTSTART;TZID=Asia/Tokyo:20270105T193000\r\n"
                              "RECURRENCE-ID;TZID=Asia/Tokyo:20270105T190000\r\n"
                              "DTEND;TZID=Asia/Tokyo:20270105T210000\r\nLOCATION:Hall\r\n"
                              "SUMMARY:Choir\\, hall B\r\nSEQUENCE:1\r\nBEGIN:VALARM\r\n"
                              "ACTION:DISPLAY\r\nTRIGGER:-PT1H\r\nEND:VALARM\r\nEND:VEVENT\r\n"));
    // An override there is edited in place.
    EXPECT_EQ(
        patch_occurrence(in_calendar(kSeries + kOverride), "U1", "20261229T190000",
                         {std::string("Choir later"), 0, 0, kStamp}),
        in_calendar(kSeries +
                    "BEGIN:VEVENT\r\nUID:U1\r\nRECURRENCE-ID;TZID=Asia/Tokyo:20261229T190000\r\n"
                    "DTSTART;TZID=Asia/Tokyo:20261229T200000\r\n"
                    "DTEND;TZID=Asia/Tokyo:20261229T213000\r\nSUMMARY:Choir later\r\n"
                    "DTSTAMP:20270105T101500Z\r\nSEQUENCE:1\r\nEND:VEVENT\r\n"));
    // A day of an all-day series ends on the next day.
    const std::string yearly =
        "BEGIN:VEVENT\r\nUID:U2\r\nDTSTART;VALUE=DATE:20270107\r\nDTEND;VALUE=DATE:20270108\r\n"
        "RRULE:FREQ=YEARLY\r\nSUMMARY:Anniversary\r\nEND:VEVENT\r\n";
    // An all-day occurrence is named by its date alone, without a time.
    const std::optional<std::string> day = patch_occurrence(in_calendar(yearly), "U2", "20290107",
                                                            {std::string("Dinner"), 0, 0, kStamp});
    ASSERT_TRUE(day);
    EXPECT_NE(day->find("DTSTART;VALUE=DATE:20290107\r\nRECURRENCE-ID;VALUE=DATE:20290107\r\n"
                        "DTEND;VALUE=DATE:20290108\r\nSUMMARY:Dinner\r\n"),
              std::string::npos)
        << *day;
    EXPECT_FALSE(patch_occurrence(in_calendar(kSeries), "U9", "20270105T190000", later));
}

TEST(IcalPatchTest, ARemovedDayOfASeriesBecomesAnExdateAndLosesItsOverride) {
    // The EXDATE takes the TZID form of the series' start, and the series also gets the new stamp
    // and a SEQUENCE.
    const std::string series_excluding =
        "BEGIN:VEVENT\r\nUID:U1\r\nDTSTAMP:20270105T101500Z\r\n"
        "DTSTART;TZID=Asia/Tokyo:20261222T190000\r\nDTEND;TZID=Asia/Tokyo:20261222T203000\r\n"
        "RRULE:FREQ=WEEKLY\r\nEXDATE;TZID=Asia/Tokyo:20261229T190000\r\nLOCATION:Hall\r\n"
        "SUMMARY:Choir\r\nSEQUENCE:1\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT1H\r\n"
        "END:VALARM\r\nEND:VEVENT\r\n";
    // Both inputs must end in the same text, as the override goes away along with its day.
    for (const std::string& components : {kSeries, kSeries + kOverride}) {
        EXPECT_EQ(exclude_occurrence(in_calendar(components), "U1", "20261229T190000", kStamp),
                  in_calendar(series_excluding));
    }
    // With only an override there is no series to carry the EXDATE, so the call refuses.
    EXPECT_FALSE(exclude_occurrence(in_calendar(kOverride), "U1", "20261229T190000", kStamp));
}

}  // namespace
