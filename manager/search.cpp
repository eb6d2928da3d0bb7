#include "search.h"

#include <cctype>
#include <cstring>
#include <string>

#include "config.h"
#include "console.h"
#include "entry.h"
#include "lineedit.h"
#include "mode_state.h"
#include "store.h"
#include "title_art.h"
#include "view_keys.h"

namespace {

constexpr int kHits = 16;
constexpr int kHitSize = 128;
constexpr int kFieldSize = 30;
constexpr int kFieldWidth = 20;
constexpr int kFieldColumn = 19;
constexpr int kPromptLine = 5;
constexpr int kPresetBytes = 18;
constexpr int kHitColumn = 7;
constexpr int kFirstHitLine = 7;
constexpr int kHitShown = 70;
constexpr int kBarLast = 74;
constexpr int kDayKeyLength = 10;  // "1994/03/05"

struct SearchState {
    char field[kFieldSize] = {};
    char hits[kHits][kHitSize] = {};
    int hit_offsets[kHits] = {};  // where each hit's line starts in the image
    int hit_count = 0;
    int cursor = 0;
    int previous = 0;
    bool refused = false;  // nothing found, or the limit reached
};

SearchState g_search;

void draw_frames() {
    draw_screen_shell();
    frame_panel(39, 60, 319, 84);
    frame_panel(39, 92, 599, 372);
}

void highlight(int index) {
    SearchState& s = g_search;
    const int old_line = kFirstHitLine + s.previous;
    txt_attr(kHitColumn, old_line, kBarLast, old_line, kWhite, kNoEffect);
    s.cursor = index;
    txt_attr(kHitColumn, kFirstHitLine + index, kBarLast, kFirstHitLine + index, kWhite, kReverse);
    s.previous = index;
}

// The field for the next search: the text handed over (once), then typed unless the program
// was started to search it. false when the user left with ESC.
bool take_search_text() {
    SearchState& s = g_search;
    txt_clear(1, 5, 80, 25);
    txt_print(7, kPromptLine, kYellow, "Search Date:", kNoEffect);
    txt_print(48, kPromptLine, kYellow, "[R] Resear", kNoEffect);
    txt_print(64, kPromptLine, kYellow, "[ESC] End", kNoEffect);
    std::memset(s.field, 0, sizeof s.field);
    s.cursor = s.previous = 0;
    s.refused = false;

    ModeState& mode = mode_state();
    sjis_copy(s.field, kPresetBytes + 1, mode.search_text, sizeof mode.search_text);
    mode.search_text[0] = '\0';
    if (mode.start_mode == kModeSearch) return true;

    input_begin(kFieldColumn, kPromptLine);
    const int finished = line_input(kFieldColumn, kPromptLine, s.field, kFieldWidth, 0, 0);
    input_end();
    return finished == 1;
}

// Every line of the personal schedule image that holds the field's text, key included, up to
// the limit.
void scan_schedules() {
    SearchState& s = g_search;
    std::memset(s.hits, 0, sizeof s.hits);
    s.hit_count = 0;
    const FileImage& image = file_image(kImageSchedule);
    char line[kHitSize];
    for (int offset = 0; offset < image.used && s.hit_count < kHits;) {
        const int next = image_read_line(kImageSchedule, offset, line);
        if (std::strstr(line, s.field) != nullptr) {
            std::memcpy(s.hits[s.hit_count], line, kHitSize);
            s.hit_offsets[s.hit_count] = offset;
            char shown[kHitSize];
            std::memcpy(shown, line, kHitSize);
            sjis_cut(shown, kHitShown);
            txt_print(kHitColumn, kFirstHitLine + s.hit_count, kWhite, shown, kNoEffect);
            ++s.hit_count;
        }
        if (next <= offset) break;
        offset = next;
    }
}

void search() {
    SearchState& s = g_search;
    key_click();
    cursor_show(0);
    txt_clear(54, 2, 70, 2);
    txt_print(55, 2, kCyan, "Searching .....", kBlink);
    scan_schedules();
    if (s.hit_count == 0) {
        txt_print(25, 12, kRed, "Can Not Find Search Date", kBlink);
        s.refused = true;
    } else if (s.hit_count == kHits) {
        txt_print(7, 23, kRed, "Search Over try agin ", kBlink);
        s.refused = true;
    }
    beep_long();
    txt_clear(54, 2, 70, 2);
    ModeState& mode = mode_state();
    if (mode.start_mode == kModeSearch) mode.start_mode = 0;
    if (!s.refused) highlight(0);
    key_flush();
}

int end_view() {
    key_flush();
    clear_screen();
    cursor_show(0);
    return 0;
}

Reaction leave_hits() {
    return leave(end_view());
}

Reaction previous_hit() {
    const SearchState& s = g_search;
    if (!s.refused) highlight(s.cursor == 0 ? s.hit_count - 1 : s.cursor - 1);
    return stay();
}

Reaction next_hit() {
    const SearchState& s = g_search;
    if (!s.refused) highlight(s.cursor + 1 >= s.hit_count ? 0 : s.cursor + 1);
    return stay();
}

int decimal_at(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// The date of a line's day key "1994/03/05"; false when the line does not begin with one.
bool key_date(const char* line, Date& date) {
    for (int i = 0; i < kDayKeyLength; ++i) {
        const bool slash = i == 4 || i == 7;
        const bool ok = slash ? line[i] == '/' : std::isdigit(static_cast<unsigned char>(line[i]));
        if (!ok) return false;
    }
    if (!check_date(decimal_at(line, 4), decimal_at(line + 5, 2), decimal_at(line + 8, 2)))
        return false;
    date = date_state().normalised;
    return true;
}

// The hit's day becomes the shown date, and its text the entry Today mode puts its cursor on.
Reaction choose_hit() {
    const SearchState& s = g_search;
    if (s.refused) return stay();
    const char* line = s.hits[s.cursor];
    Date date;
    char key[kDayKeyLength + 1] = {};
    std::memcpy(key, line, kDayKeyLength);
    ModeState& mode = mode_state();
    // The text as the day's list reads it from the image, so that Today mode finds it.
    if (!key_date(line, date) ||
        image_find_entry(kImageSchedule, s.hit_offsets[s.cursor], key, mode.search_hit_text,
                         sizeof mode.search_hit_text) == 0) {
        beep_long();
        return stay();
    }
    date_state().shown = date;
    mode.search_hit = true;
    Date today;
    date_get(today.year, today.month, today.day, today.weekday);
    if (date.year != today.year || date.month != today.month || date.day != today.day)
        mode.moved_date = true;
    clear_screen();
    return leave(1);
}

Reaction write_file() {
    if (!g_search.refused) write_search_file();
    return stay();
}

Reaction search_again() {
    return restart();
}

struct SearchKey {
    uint8_t scan;
    Reaction (*run)();
};

constexpr SearchKey kKeys[] = {
    {kScanUp, previous_hit},   {kScanDown, next_hit},   {kScanSpace, next_hit},
    {kScanReturn, choose_hit}, {kScanF, write_file},    {kScanR, search_again},
    {kScanEsc, leave_hits},    {kScanBs, leave_hits},   {kScanQ, leave_hits},
    {kScanE, leave_hits},      {kScanHome, leave_hits},
};

// The keys on a result list until one leaves it (with 0 or 1) or asks for another search.
Reaction run_hit_list() {
    for (;;) {
        const uint16_t key = key_wait();
        key_click();
        key_flush();
        const auto scan = static_cast<uint8_t>(key >> 8);
        for (const SearchKey& k : kKeys) {
            if (k.scan != scan) continue;
            const Reaction next = k.run();
            if (next.kind != Reaction::Stay) return next;
            break;
        }
    }
}

void tell(const char* utf8) {
    txt_print(25, 13, kRed, sj(utf8), kNoEffect);
}

int write_hits() {
    const SearchState& s = g_search;
    if (s.hit_count == 0) {
        tell("検索処理が、行われていません  ");
        return 0;
    }
    std::string bytes;
    for (int i = 0; i < s.hit_count; ++i) {
        bytes.append(s.hits[i], strnlen(s.hits[i], kHitSize));
        bytes += "\r\n";
    }
    char path[kPathBufferSize];
    home_path("SEARCH.TXT", path, sizeof path);
    if (path[0] == '\0' || !write_file_safely(path, bytes.data(), bytes.size())) {
        tell("   ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません          ");
        return 0;
    }
    tell("  書き込み終了しました       ");
    return 1;
}

}  // namespace

int run_search() {
    g_search = SearchState{};
    mode_state().search_hit = false;
    clear_screen();
    draw_frames();
    const TitleWord search_word = title_word("Search");
    const TitleWord schedule = title_word("Schedule");
    draw_title_art(15, search_word.first_cell, search_word.cells - 1);
    draw_title_art(31, schedule.first_cell, schedule.cells - 1);
    Reaction reaction = restart();
    while (reaction.kind == Reaction::Restart) {
        if (!take_search_text()) {
            reaction = leave(end_view());
            break;
        }
        search();
        reaction = run_hit_list();
    }
    g_search = SearchState{};
    return reaction.result;
}

int write_search_file() {
    popup_open();
    txt_print(32, 11, kYellow, "File  mode", kNoEffect);
    const int written = write_hits();
    key_wait();
    key_flush();
    popup_close();
    return written;
}
