#include "search.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "config.h"
#include "console.h"
#include "entry.h"
#include "help.h"
#include "lineedit.h"
#include "mode_state.h"
#include "program_state.h"
#include "store.h"
#include "title_art.h"
#include "view_keys.h"

namespace {

// The DOS program's table held 16 hits: 15 to choose from, and a 16th that refuses the search.
constexpr std::size_t kDosHits = 16;
constexpr int kFieldSize = 30;
constexpr int kFieldWidth = 20;
constexpr int kFieldColumn = 19;
constexpr int kPromptLine = 5;
constexpr int kPresetBytes = 18;
constexpr int kHitColumn = 7;
constexpr int kFirstHitLine = 7;
constexpr int kPageHits = 16;  // lines 7-22
constexpr int kHitShown = 70;
constexpr int kBarLast = 74;
constexpr int kPlaceLine = 23;     // below the page, right-aligned to the bar
constexpr int kDayKeyLength = 10;  // "1994/03/05"

struct SearchView {
    char field[kFieldSize] = {};
    // Where each hit's line starts in the image: the lines are read from there when shown,
    // chosen or written, so a search over a large file keeps no copies of them.
    std::vector<int> hit_offsets;
    int first_shown = 0;  // the hit on the page's first line
    int cursor = 0;
    bool refused = false;  // nothing found, or the DOS limit reached
};

SearchView g_search;
const bool kStateReset = register_state_reset([] { g_search = SearchView{}; });

int hit_count(const SearchView& v) {
    return static_cast<int>(v.hit_offsets.size());
}

void draw_frames() {
    draw_screen_shell();
    frame_panel(39, 60, 319, 84);
    frame_panel(39, 92, 599, 372);
}

void set_bar(const SearchView& v, int effect) {
    const int line = kFirstHitLine + v.cursor - v.first_shown;
    txt_attr(kHitColumn, line, kBarLast, line, kWhite, effect);
}

// "Hits 17-32 of 40" under the page; the DOS program's screen had no such line.
void show_place(const SearchView& v) {
    if (config().dos_limits) return;
    char place[48];
    const int last = std::min(v.first_shown + kPageHits, hit_count(v));
    std::snprintf(place, sizeof place, "Hits %d-%d of %d", v.first_shown + 1, last, hit_count(v));
    txt_clear(kHitColumn, kPlaceLine, kBarLast, kPlaceLine);
    txt_print(kBarLast + 1 - static_cast<int>(std::strlen(place)), kPlaceLine, kYellow, place,
              kNoEffect);
}

void show_page(SearchView& v, int first) {
    v.first_shown = first;
    txt_clear(kHitColumn, kFirstHitLine, kHitColumn + kHitShown - 1, kFirstHitLine + kPageHits - 1);
    const int end = std::min(first + kPageHits, hit_count(v));
    char line[kValueSize];
    for (int i = first; i < end; ++i) {
        image_read_line(kImageSchedule, v.hit_offsets[static_cast<std::size_t>(i)], line);
        sjis_cut(line, kHitShown);
        txt_print(kHitColumn, kFirstHitLine + i - first, kWhite, line, kNoEffect);
    }
    show_place(v);
}

// The bar on a hit, on the page that holds it.
void move_to(SearchView& v, int index) {
    const int first = index / kPageHits * kPageHits;
    if (first != v.first_shown) {
        show_page(v, first);
    } else {
        set_bar(v, kNoEffect);
    }
    v.cursor = index;
    set_bar(v, kReverse);
}

// The field for the next search: the text handed over (once), then typed unless the program
// was started to search it. false when the user left with ESC.
bool take_search_text(SearchView& s) {
    txt_clear(1, 5, 80, 25);
    txt_print(7, kPromptLine, kYellow, "Search Date:", kNoEffect);
    txt_print(48, kPromptLine, kYellow, "[R] Resear", kNoEffect);
    txt_print(64, kPromptLine, kYellow, "[ESC] End", kNoEffect);
    std::memset(s.field, 0, sizeof s.field);
    s.hit_offsets.clear();
    s.first_shown = s.cursor = 0;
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

// Every line of the personal schedule image that holds the field's text, key included; with
// DOS_LIMITS:+ up to the DOS program's limit.
void scan_schedules(SearchView& v) {
    const std::size_t limit =
        config().dos_limits ? kDosHits : std::numeric_limits<std::size_t>::max();
    const FileImage& image = file_image(kImageSchedule);
    char line[kValueSize];
    for (int offset = 0; offset < image.used && v.hit_offsets.size() < limit;) {
        const int next = image_read_line(kImageSchedule, offset, line);
        if (std::strstr(line, v.field) != nullptr) v.hit_offsets.push_back(offset);
        if (next <= offset) break;
        offset = next;
    }
}

void search(SearchView& v) {
    key_click();
    cursor_show(0);
    txt_clear(54, 2, 70, 2);
    txt_print(55, 2, kCyan, "Searching .....", kBlink);
    scan_schedules(v);
    if (v.hit_offsets.empty()) {
        txt_print(25, 12, kRed, "Can Not Find Search Date", kBlink);
        v.refused = true;
    } else {
        show_page(v, 0);
        if (v.hit_offsets.size() == kDosHits && config().dos_limits) {
            txt_print(7, 23, kRed, "Search Over try agin ", kBlink);
            v.refused = true;
        }
    }
    beep_long();
    txt_clear(54, 2, 70, 2);
    ModeState& mode = mode_state();
    if (mode.start_mode == kModeSearch) mode.start_mode = 0;
    if (!v.refused) set_bar(v, kReverse);
    key_flush();
}

int end_view() {
    key_flush();
    clear_screen();
    cursor_show(0);
    return 0;
}

Reaction leave_hits(SearchView&) {
    return leave(end_view());
}

// The hit cursor runs over every page, and from either end round to the other.
Reaction previous_hit(SearchView& v) {
    if (!v.refused) move_to(v, v.cursor == 0 ? hit_count(v) - 1 : v.cursor - 1);
    return stay();
}

Reaction next_hit(SearchView& v) {
    if (!v.refused) move_to(v, v.cursor + 1 >= hit_count(v) ? 0 : v.cursor + 1);
    return stay();
}

// A whole page on, the bar on the same line or the last hit; the last page stays.
Reaction next_page(SearchView& v) {
    if (!v.refused && v.first_shown + kPageHits < hit_count(v))
        move_to(v, std::min(v.cursor + kPageHits, hit_count(v) - 1));
    return stay();
}

Reaction previous_page(SearchView& v) {
    if (!v.refused && v.first_shown > 0) move_to(v, v.cursor - kPageHits);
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
    const std::optional<Date> day =
        check_date(decimal_at(line, 4), decimal_at(line + 5, 2), decimal_at(line + 8, 2));
    if (!day) return false;
    date = *day;
    return true;
}

// The hit's day becomes the shown date, and its text the entry Today mode puts its cursor on.
Reaction choose_hit(SearchView& s) {
    if (s.refused) return stay();
    const int offset = s.hit_offsets[static_cast<std::size_t>(s.cursor)];
    char line[kValueSize];
    image_read_line(kImageSchedule, offset, line);
    Date date;
    char key[kDayKeyLength + 1] = {};
    std::memcpy(key, line, kDayKeyLength);
    ModeState& mode = mode_state();
    // The text as the day's list reads it from the image, so that Today mode finds it.
    if (!key_date(line, date) || image_find_entry(kImageSchedule, offset, key, mode.search_hit_text,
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

Reaction write_file(SearchView& v) {
    if (!v.refused) write_search_file();
    return stay();
}

Reaction search_again(SearchView&) {
    return restart();
}

void show_key_help();  // below the key table, which it reads

Reaction help(SearchView&) {
    show_key_help();
    return stay();
}

constexpr ViewKey<SearchView> kKeys[] = {
    {kScanUp, previous_hit, "[↑][↓][SPACE]  検索データーの選択"},
    {kScanDown, next_hit},
    {kScanSpace, next_hit},
    {kScanRollUp, next_page, "[ROLL UP/DOWN ]  ページ切り替え"},
    {kScanRollDown, previous_page},
    {kScanReturn, choose_hit, "[ RET ]          その日の当日モード"},
    {kScanF, write_file, "[ F ]            SEARCH.TXT への書き込み"},
    {kScanR, search_again, "[ R ]            再検索"},
    {kScanEsc, leave_hits, "[ESC][ Q ][ E ]  検索の終了"},
    {kScanBs, leave_hits},
    {kScanQ, leave_hits},
    {kScanE, leave_hits},
    {kScanHome, leave_hits},
    {kScanHelp, help},
};
static_assert(scans_unique(kKeys));

void show_key_help() {
    show_help_window(key_help(kKeys));
}

// The keys on a result list until one leaves it (with 0 or 1) or asks for another search.
Reaction run_hit_list(SearchView& v) {
    for (;;) {
        const uint16_t key = key_wait();
        key_click();
        key_flush();
        const Reaction next = run_view_key(kKeys, static_cast<uint8_t>(key >> 8), v);
        if (next.kind != Reaction::Stay) return next;
    }
}

void tell(Utf8Literal utf8) {
    txt_print(25, 13, kRed, sj(utf8), kNoEffect);
}

int write_hits() {
    const SearchView& s = g_search;
    if (s.hit_offsets.empty()) {
        tell("検索処理が、行われていません  ");
        return 0;
    }
    std::string bytes;
    bytes.reserve(s.hit_offsets.size() * kLineSize);
    char line[kValueSize];
    for (const int offset : s.hit_offsets) {
        image_read_line(kImageSchedule, offset, line);
        bytes += line;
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
    g_search = SearchView{};
    mode_state().search_hit = false;
    clear_screen();
    draw_frames();
    const TitleWord search_word = title_word("Search");
    const TitleWord schedule = title_word("Schedule");
    draw_title_art(15, search_word.first_cell, search_word.cells - 1);
    draw_title_art(31, schedule.first_cell, schedule.cells - 1);
    Reaction reaction = restart();
    while (reaction.kind == Reaction::Restart) {
        if (!take_search_text(g_search)) {
            reaction = leave(end_view());
            break;
        }
        search(g_search);
        reaction = run_hit_list(g_search);
    }
    g_search = SearchView{};
    return reaction.result;
}

int write_search_file() {
    const StandardBox box;
    txt_print(32, 11, kYellow, "File  mode", kNoEffect);
    const int written = write_hits();
    key_wait();
    key_flush();
    return written;
}
