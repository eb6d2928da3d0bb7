#include "schedule_items.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "calendar.h"
#include "exchange_files.h"
#include "store.h"
#include "utf8_text.h"

namespace {

constexpr char kEventKind[] = "evet";
// The repeating items start here rather than near today, so that a calendar asked for an
// earlier year shows them as the organiser does, and their files stay the same from one
// year's export to the next.
constexpr int kRepeatsFrom = 1980;

bool digits(const char* text, int count) {
    for (int i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int number(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// The entry's text after its key: without the one blank that follows the key and the blanks
// that pad the line, in UTF-8.
std::string entry_text(const char* line, int key_length, bool separated) {
    std::string text(line + key_length, static_cast<std::size_t>(kLineText - key_length));
    if (separated && !text.empty() && text[0] == ' ') text.erase(0, 1);
    text.erase(text.find_last_not_of(' ') + 1);
    return sjis_to_utf8(text);
}

class ItemList {
  public:
    ItemList(ScheduleItems& items, bool tell_refused) : items_(items), tell_(tell_refused) {}
    void add(CalendarItem item, int image, const char* kind, const std::string& content) {
        item.uid = uids_.make(kind, content);
        items_.items.push_back({std::move(item), image, content});
    }
    // A line whose key names no day a calendar has ("2026/02/31", "M/32"), which the files can
    // hold: named rather than written as a DATE no reader takes.
    void refuse(int image, const char* line) {
        ++items_.refused;
        if (!tell_) return;
        std::fprintf(stderr, "zkmanag: %s: \"%s\" is on no day of the calendar; it is left out\n",
                     file_image(image).path.c_str(), entry_text(line, 0, false).c_str());
    }

  private:
    ScheduleItems& items_;
    bool tell_;
    UidMaker uids_;
};

template <typename Visit>
void for_each_line(int index, Visit visit) {
    const FileImage& image = file_image(index);
    if (!image.has_data || !image.buffer) return;
    for (int offset = 0; offset + kLineSize <= image.used; offset += kLineSize) {
        const char* line = reinterpret_cast<const char*>(image.buffer + offset);
        visit(line, std::string(line, kLineText));
    }
}

bool calendar_day(const Date& d) {
    return d.year >= kFirstYear && d.day >= 1 && d.day <= month_length(d.year, d.month);
}

// "YYYY/MM/DD text".
void add_schedules(ItemList& list) {
    for_each_line(kImageSchedule, [&](const char* line, const std::string& content) {
        if (!digits(line, 4) || line[4] != '/' || !digits(line + 5, 2) || line[7] != '/' ||
            !digits(line + 8, 2))
            return;
        CalendarItem item;
        item.date = {number(line, 4), number(line + 5, 2), number(line + 8, 2), 0};
        if (!calendar_day(item.date)) {
            list.refuse(kImageSchedule, line);
            return;
        }
        item.summary = entry_text(line, 10, true);
        list.add(std::move(item), kImageSchedule, "sche", content);
    });
}

int weekday_key(const char* line) {
    for (int weekday = 0; weekday < 7; ++weekday)
        if (std::strncmp(line, weekday_name(weekday), 3) == 0) return weekday;
    return -1;
}

// "M/dd text" and "SUN text": repeating from the first such day of kRepeatsFrom.
void add_personal_events(ItemList& list) {
    constexpr int year = kRepeatsFrom;
    for_each_line(kImagePersonalEvent, [&](const char* line, const std::string& content) {
        CalendarItem item;
        int key_length = 3;
        if (line[0] == 'M' && line[1] == '/' && digits(line + 2, 2)) {
            item.repeat = Repeat::kMonthly;
            item.repeat_day = number(line + 2, 2);
            if (item.repeat_day < 1 || item.repeat_day > 31) {
                list.refuse(kImagePersonalEvent, line);
                return;
            }
            item.date = {year, 1, item.repeat_day, 0};
            key_length = 4;
        } else if (const int weekday = weekday_key(line); weekday >= 0) {
            item.repeat = Repeat::kWeekly;
            item.repeat_day = weekday;
            item.date = {year, 1, 1 + (weekday - weekday_of(year, 1, 1) + 7) % 7, 0};
        } else {
            return;
        }
        item.summary = entry_text(line, key_length, true);
        list.add(std::move(item), kImagePersonalEvent, "pevt", content);
    });
}

// "YYYY/MMtext": due at the month's end.
void add_plans(ItemList& list) {
    for_each_line(kImagePlan, [&](const char* line, const std::string& content) {
        if (!digits(line, 4) || line[4] != '/' || !digits(line + 5, 2)) return;
        CalendarItem item;
        item.todo = true;
        const int year = number(line, 4), month = number(line + 5, 2);
        if (month < 1 || month > 12 || year < kFirstYear) {
            list.refuse(kImagePlan, line);
            return;
        }
        item.date = {year, month, month_length(year, month), 0};
        item.summary = entry_text(line, 7, false);
        list.add(std::move(item), kImagePlan, "plan", content);
    });
}

// The event file as the views read it: the text of "mm/dd text ;comment" before the ";".
void add_events(ItemList& list) {
    constexpr int kLeapYear = 2000;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= month_length(kLeapYear, month); ++day) {
            char key[kKeySize];
            format_event_key(key, sizeof key, month, day);
            char value[kValueSize];
            for (int offset = 0;
                 (offset = image_find(kImageEvent, offset, key, value, sizeof value)) != 0;) {
                std::string text = value;
                text.erase(text.find_last_not_of(' ') + 1);
                text.erase(0, text.find_first_not_of(' '));
                CalendarItem item;
                item.repeat = Repeat::kYearly;
                int first = kRepeatsFrom;
                while (day > month_length(first, month)) ++first;
                item.date = {first, month, day, 0};
                item.summary = sjis_to_utf8(text);
                list.add(std::move(item), kImageEvent, kEventKind, std::string(key) + " " + text);
            }
        }
    }
}

}  // namespace

bool made_by_export(const std::string& uid) {
    for (const char* kind : {"sche", "pevt", "plan", kEventKind})
        if (made_uid(uid, kind)) return true;
    return false;
}

bool from_event_file(const std::string& uid) {
    return made_uid(uid, kEventKind);
}

ScheduleItems sourced_schedule_items(bool tell_refused) {
    ScheduleItems items;
    ItemList list(items, tell_refused);
    add_schedules(list);
    add_personal_events(list);
    add_events(list);
    add_plans(list);
    return items;
}
