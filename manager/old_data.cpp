#include "old_data.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "calendar.h"
#include "config.h"
#include "confirm.h"
#include "files.h"
#include "keys.h"
#include "mode_state.h"
#include "services.h"
#include "sjis.h"
#include "store.h"
#include "txt.h"

namespace {

constexpr int kLastMonthCount = 12;
// Beyond this an OLD file is not read back for appending; nothing is moved then. It holds
// many years of a schedule file that may itself be as large as kLargestFile.
constexpr std::size_t kOldFileMax = std::size_t{1} << 30;

void tell_write_failure() {
    txt_print(25, 13, kRed, sj("   ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません          "), kNoEffect);
    key_wait();
}

void show_month_count(int count) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%2d", sj(" Delete Month [↓↑]Key    "), count);
    txt_print(26, 13, kCyan, text, kNoEffect);
}

// How many lines from the start of the sorted image lie before the cut-off key.
int lines_before(const FileImage& image, const char* key) {
    const std::size_t length = std::strlen(key);
    int count = 0;
    while (count < image.lines && std::memcmp(image.buffer + count * kLineSize, key, length) < 0)
        ++count;
    return count;
}

// The whole OLD file as it is (empty when it does not exist yet); false when it exists but
// cannot be read whole.
bool read_old_file(const std::string& path, std::string& content) {
    WholeFile read = read_whole_file(path, kOldFileMax);
    content = std::move(read.bytes);
    return read.found != WholeFile::kUnreadable;
}

// Appends the first count lines of the image to the OLD file; they are on disk when this
// returns true.
bool append_to_old_file(const FileImage& image, int count) {
    char path[kPathBufferSize + 4];
    if (!old_data_path(image.path.c_str(), path, sizeof path)) return false;
    const std::string found = find_file(path);
    std::string content;
    if (!read_old_file(found, content)) return false;
    content.append(reinterpret_cast<const char*>(image.buffer),
                   static_cast<std::size_t>(count) * kLineSize);
    return write_file_safely(found.c_str(), content.data(), content.size()) == 1;
}

}  // namespace

void start_old_data_mode() {
    ModeState& m = mode_state();
    m.old_data_months = config().sch_delete;
    m.old_data_mode = config().sch_delete != 0;
}

int run_mode_set() {
    ModeState& m = mode_state();
    txt_clear(22, 11, 59, 15);
    txt_print(34, 11, kYellow, "Mode Set", kNoEffect);
    show_month_count(m.old_data_months);
    for (;;) {
        const int scan = wait_key_with_clock() >> 8;
        if (scan == kScanUp) {
            m.old_data_months = m.old_data_months >= kLastMonthCount ? 1 : m.old_data_months + 1;
            show_month_count(m.old_data_months);
        } else if (scan == kScanDown || scan == kScanSpace) {
            m.old_data_months = m.old_data_months <= 1 ? kLastMonthCount : m.old_data_months - 1;
            show_month_count(m.old_data_months);
        } else if (scan == kScanY || scan == kScanReturn) {
            return 1;
        } else if (scan == kScanEsc || scan == kScanN) {
            return 0;
        }
    }
}

void old_data_cutoff_key(int year, int month, int day, int months, char* out, std::size_t size) {
    month -= months;
    if (month <= 0) {
        month += 12;
        --year;
    }
    format_day_key(out, size, year, month, day);
}

bool old_data_path(const char* schedule_path, char* out, std::size_t size) {
    const char* slash = std::strrchr(schedule_path, '/');
    const char* dot = std::strrchr(schedule_path, '.');
    const std::size_t stem = dot && (!slash || dot > slash)
                                 ? static_cast<std::size_t>(dot - schedule_path)
                                 : std::strlen(schedule_path);
    if (stem + sizeof ".OLD" > size) return false;
    std::memcpy(out, schedule_path, stem);
    std::memcpy(out + stem, ".OLD", sizeof ".OLD");
    return true;
}

void write_with_old_data() {
    FileImage& image = file_image(kImageSchedule);
    // An image not known whole is not written back, so nothing can move out of it either.
    if (image.buffer && store().writable[kImageSchedule]) {
        int year = 0, month = 0, day = 0, weekday = 0;
        date_get(year, month, day, weekday);
        char key[16];
        old_data_cutoff_key(year, month, day, mode_state().old_data_months, key, sizeof key);
        int moved = lines_before(image, key);
        if (moved > 0 && !append_to_old_file(image, moved)) {
            tell_write_failure();
            moved = 0;
        }
        // The moved lines leave the image; the save then writes the rest as any save does.
        delete_lines(kImageSchedule, 0, moved);
    }
    write_schedule_files();
}

std::vector<std::string> old_data_lines(const std::string& schedule_path) {
    std::vector<std::string> lines;
    char path[kPathBufferSize + 4];
    std::string content;
    if (!old_data_path(schedule_path.c_str(), path, sizeof path) ||
        !read_old_file(find_file(path), content))
        return lines;
    for (std::size_t at = 0; at < content.size();) {
        std::size_t end = content.find('\n', at);
        if (end == std::string::npos) end = content.size();
        std::string text = content.substr(at, end - at);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        text.resize(kLineText, ' ');
        lines.push_back(std::move(text));
        at = end + 1;
    }
    return lines;
}
