// A calendar as a phone, a server or a file gives it, in the organiser's own text handling:
// split into the calendars of its items, joined into one, and patched as an edit made here
// patches it (the series' summary and start, a day's override, a day's EXDATE).
//
// What must hold: nothing crashes or runs away, and a calendar of one UID splits into itself.
// (Split again, an item of a text whose components are left open or cross may split otherwise:
// its lines then join what follows them in the new text.)
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar_texts.h"
#include "ical_patch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::map<std::string, std::string> items = item_calendars(text);
    if (items.size() == 1 && items.begin()->second != text) std::abort();
    std::vector<std::string> texts;
    for (const auto& [uid, item] : items) {
        (void)item_calendars(item);
        texts.push_back(item);
    }
    (void)joined_calendar("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n", texts);
    const EventChange change{std::string("edited, here"), 1, 30, "20270105T101500Z"};
    for (const auto& [uid, item] : items) {
        for (const std::optional<std::string>& patched :
             {patch_event(item, uid, change),
              patch_occurrence(item, uid, "20270105T190000", change),
              exclude_occurrence(item, uid, "20270105", change.stamp)})
            if (patched) (void)item_calendars(*patched);
    }
    return 0;
}
