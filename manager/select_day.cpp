#include "calendar.h"
#include "store.h"
#include "today.h"
#include "txt.h"

namespace {

constexpr int kHeaderLine = 15;
constexpr std::size_t kKeyBuffer = sizeof(FileImage::key[0]);

}  // namespace

void select_day(const Date& date, int keys_only) {
    const int month = date.month, day = date.day, weekday = date.weekday;
    format_day_key(file_image(kImageSchedule).key[0], kKeyBuffer, date.year, month, day);
    format_monthly_key(file_image(kImagePersonalEvent).key[0], kKeyBuffer, day);
    format_weekly_key(file_image(kImagePersonalEvent).key[1], kKeyBuffer, weekday);
    format_event_key(file_image(kImageEvent).key[0], kKeyBuffer, month, day);
    if (keys_only) return;

    char number[4];
    txt_print(9, kHeaderLine, kCyan, "Schedule    ", kNoEffect);
    format_right_aligned(number, sizeof number, month, 2);
    txt_print(21, kHeaderLine, kCyan, number, kNoEffect);
    txt_print(23, kHeaderLine, kCyan, "/", kNoEffect);
    format_right_aligned(number, sizeof number, day, 2);
    txt_print(24, kHeaderLine, kCyan, number, kNoEffect);
    txt_print(28, kHeaderLine, kCyan, weekday_name(weekday), kNoEffect);
}
