#include "dialer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "book.h"
#include "buzzer.h"
#include "config.h"
#include "frames.h"
#include "gr.h"
#include "keys.h"
#include "lineedit.h"
#include "list_cursor.h"
#include "modem.h"
#include "serial.h"
#include "services.h"
#include "sjis.h"
#include "title_art.h"
#include "txt.h"
#include "waits.h"

namespace {

constexpr int kNumberLimit = 127;
constexpr int kTypedLimit = 32;
constexpr int kListNumberLimit = 30;
constexpr int kFieldNumberLimit = 48;
constexpr int kListColumn = 8, kListLastColumn = 38, kListLine = 7;
constexpr int kNumberColumn = 43, kNumberLine = 5;
constexpr int kInfoColumn = 46;
constexpr int kPromptLine = 11, kFailureLine = 12, kStatusLine = 13, kCountdownLine = 14;
constexpr int kTabLine = 19;

constexpr std::array<uint8_t, 2> kDialStopScans{kScanEsc, kScanReturn};

// The dial prefixes by [tone][extension]; nullptr is DIAL_COMMAND.
constexpr const char* kDialPrefixes[2][2] = {{nullptr, "ATDP0,"}, {"ATDTW", "ATDT0,"}};
constexpr char kExtensionInit[] = "ATQ0V1X1H0&C1";

void print_at(int column, int line, int colour, Utf8Literal utf8) {
    txt_print(column, line, colour, sj(utf8), kNoEffect);
}

void click() {
    if (config().beeps_on) beep_short();
}

// A key of a screen that waits for nothing else: its scan code, after the click.
uint8_t next_scan() {
    const uint8_t scan = static_cast<uint8_t>(key_wait() >> 8);
    click();
    key_flush();
    return scan;
}

// The dial list's entries in order (the configuration may leave gaps).
struct DialList {
    std::array<int, kDialEntries> index{};
    int count = 0;
};

DialList dial_list() {
    DialList list;
    const Config& c = config();
    if (!c.has_dial_list) return list;
    for (int i = 0; i < kDialEntries; ++i)
        if (c.dials[i].valid) list.index[static_cast<std::size_t>(list.count++)] = i;
    return list;
}

void draw_telephone_screen(const DialList& list) {
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    draw_screen_shell();
    frame_raised(39, 60, 311, 84);
    frame_raised(327, 60, 599, 84);
    frame_raised(39, 92, 311, 372);
    frame_raised(327, 92, 599, 372);
    frame_raised(343, 108, 583, 132);
    frame_raised(343, 140, 583, 244);
    frame_raised(343, 252, 583, 356);
    frame_sunken(331, 96, 595, 368);
    const TitleWord title = title_word("Telephone");
    draw_title_art(27, title.first_cell, title.cells - 1);
    print_at(16, 5, kCyan, "Dial List");
    for (int row = 0; row < list.count; ++row)
        txt_print(kListColumn, kListLine + row, kWhite,
                  config().dials[list.index[static_cast<std::size_t>(row)]].label, kNoEffect);
    print_at(52, 8, kYellow, "Information");
    print_at(kInfoColumn, 18, kCyan, "[RET][ESC] で中止");
    print_at(kInfoColumn, kTabLine, kCyan, "[TAB] 直接入力モード");
    print_at(kInfoColumn, 20, kWhite, "接続が完了しましたら");
    print_at(kInfoColumn, 21, kWhite, "[RET] を押してください");
}

void show_number(const char* number) {
    txt_clear(kNumberColumn, kNumberLine, 80, kNumberLine);
    txt_print(kNumberColumn, kNumberLine, kWhite, number, kNoEffect);
}

void show_failure(Utf8Literal utf8) {
    beep_long();
    print_at(kInfoColumn, kFailureLine, kRed, utf8);
    key_wait();
    key_flush();
}

void refuse_number() {
    show_failure("電話番号が不正です");
}

enum class Chosen { Number, Leave };

// A number from a text: an empty result is refused on the screen.
Chosen take_number(const char* text, char* number) {
    if (extract_number(text, number, kNumberLimit + 1) == 0) {
        refuse_number();
        return Chosen::Leave;
    }
    show_number(number);
    return Chosen::Number;
}

void mark_row(int row, bool on) {
    txt_attr(kListColumn, kListLine + row, kListLastColumn, kListLine + row, kWhite,
             on ? kReverse : kNoEffect);
}

enum class ListStep { Stay, Take, Direct, Leave };

struct ListKey {
    uint8_t scan;
    int move;  // rows to move the highlight, with wrap-around
    ListStep step;
};

constexpr ListKey kListKeys[] = {
    {kScanUp, -1, ListStep::Stay},   {kScanDown, 1, ListStep::Stay},
    {kScanSpace, 1, ListStep::Stay}, {kScanReturn, 0, ListStep::Take},
    {kScanTab, 0, ListStep::Direct}, {kScanEsc, 0, ListStep::Leave},
    {kScanBs, 0, ListStep::Leave},   {kScanQ, 0, ListStep::Leave},
};

// The entry's number text: blanks and tabs before it skipped, at most 30 characters.
void list_number_text(const char* data, char* out) {
    while (*data == ' ' || *data == '\t') ++data;
    std::snprintf(out, kListNumberLimit + 1, "%s", data);
}

// An empty list has nothing to highlight or take; TAB still leads to direct input. The list
// holds no more entries than rows, so the cursor never leaves its one page.
ListStep choose_from_list(ListCursor& cursor) {
    txt_clear(kInfoColumn, kPromptLine, 80, kPromptLine);
    print_at(kInfoColumn, kPromptLine, kCyan, "相手先　を選択してください");
    print_at(kInfoColumn, kTabLine, kCyan, "[TAB] 直接入力モード");
    if (cursor.count > 0) mark_row(cursor.row(), true);
    for (;;) {
        const uint8_t scan = next_scan();
        const auto* key = std::find_if(std::begin(kListKeys), std::end(kListKeys),
                                       [scan](const ListKey& k) { return k.scan == scan; });
        if (key == std::end(kListKeys)) continue;
        if (key->step == ListStep::Stay) {
            const int old_row = cursor.row();
            if (step(cursor, key->move, true) == Moved::kNothing) continue;
            mark_row(old_row, false);
            mark_row(cursor.row(), true);
            continue;
        }
        if (key->step == ListStep::Take && cursor.count == 0) continue;
        if (cursor.count > 0 && key->step != ListStep::Take) mark_row(cursor.row(), false);
        return key->step;
    }
}

enum class TypedStep { Dial, List, Leave };

TypedStep type_number(char* typed) {
    txt_clear(kInfoColumn, kPromptLine, 80, kPromptLine);
    print_at(kInfoColumn, kPromptLine, kCyan, "電話番号を入力してください");
    print_at(kInfoColumn, kTabLine, kCyan, "[TAB] メモリーモード");
    for (;;) {
        const uint16_t end =
            form_input_ex(kNumberColumn, kNumberLine, typed, kTypedLimit + 1, 0, 0);
        cursor_show(0);
        if (end == 1) return TypedStep::Dial;
        if (end == 0) return TypedStep::Leave;
        if ((end >> 8) == kScanTab) return TypedStep::List;
    }
}

// The dial list with direct input.
Chosen choose_number(const DialList& list, char* number) {
    char typed[kTypedLimit + 1] = {};
    ListCursor cursor{list.count, kDialEntries};
    for (;;) {
        const ListStep chosen = choose_from_list(cursor);
        if (chosen == ListStep::Leave) return Chosen::Leave;
        if (chosen == ListStep::Take) {
            char text[kListNumberLimit + 1];
            const int entry = list.index[static_cast<std::size_t>(cursor.current)];
            list_number_text(config().dials[entry].data, text);
            return take_number(text, number);
        }
        const TypedStep typed_step = type_number(typed);
        if (typed_step == TypedStep::Leave) return Chosen::Leave;
        if (typed_step == TypedStep::Dial) {
            std::snprintf(number, kNumberLimit + 1, "%s", typed);
            return Chosen::Number;
        }
    }
}

Chosen number_of_source(int source, const DialList& list, char* number) {
    if (source == kDialTel1 || source == kDialTel2)
        return take_number(book().record.fields[source == kDialTel1 ? kTel1 : kTel2], number);
    return choose_number(list, number);
}

// From two columns early: a countdown of three digits starts there.
void clear_status() {
    txt_clear(kInfoColumn - 2, kStatusLine, 78, kCountdownLine);
}

void show_dialling() {
    clear_status();
    print_at(kInfoColumn, kStatusLine, kWhite, "電話を開始します");
}

// Counts down to the next attempt on the clock; true when the user stopped it.
bool redial_wait(int hour, int minute, int second) {
    const int redial_time = std::max(config().redial_time, 0);
    for (;;) {
        if (key_ready()) {
            const uint8_t scan = next_scan();
            if (scan == kScanEsc || scan == kScanReturn) return true;
            continue;
        }
        int h = 0, m = 0, s = 0;
        time_get(h, m, s);
        const int elapsed = seconds_since(hour, minute, second, h, m, s);
        if (elapsed >= redial_time) break;
        print_at(kInfoColumn, kStatusLine, kWhite, "お話中です・・・・");
        char left[16];
        std::snprintf(left, sizeof left, "%2d", redial_time - elapsed);
        const int digits_end = 48;
        txt_clear(kInfoColumn - 2, kCountdownLine, digits_end - 1, kCountdownLine);
        txt_print(digits_end - static_cast<int>(std::strlen(left)), kCountdownLine, kYellow, left,
                  kNoEffect);
        print_at(digits_end, kCountdownLine, kYellow, "後にリダイヤルします");
        wait_for_input();
    }
    show_dialling();
    sleep_ms(1000);
    return false;
}

// Dials until the user takes the call or stops; the modem is ready.
void dial(const char* number) {
    const Config& c = config();
    for (int attempt = 0;; attempt = (attempt + 1) % kDialAttempts) {
        modem_send_line(dial_command(c, number, attempt).c_str());
        if (modem_wait_until("BUSY", kDialStopScans) != 0) return;
        int hour = 0, minute = 0, second = 0;
        time_get(hour, minute, second);
        if (redial_wait(hour, minute, second)) return;
    }
}

// Opens the line and readies the modem; false (after telling why) when the call cannot go on.
bool ready_modem() {
    print_at(kInfoColumn, kStatusLine, kWhite, "電話を準備します");
    if (!modem_line_open()) {
        show_line_error();
        show_failure("モデムが接続されていません！！");
        return false;
    }
    if (!config().cs_check_off && serial_cs_off() == 1) {
        show_failure("モデムが接続されていません！！");
        return false;
    }
    modem_fresh_line(3000);
    modem_send_line(std::string(dial_init_command(config())).c_str());
    if (modem_wait("OK") != 0) {
        show_failure("モデム初期化ができません！！");
        return false;
    }
    sleep_ms(2000);
    show_dialling();
    return true;
}

// The handset keeps the line: closing the port drops DTR and releases the modem.
void leave_call() {
    serial_close();
    serial_line_switch(0);
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    cursor_show(0);
}

}  // namespace

int extract_number(const char* field, char* out, std::size_t out_size) {
    if (out_size == 0) return 0;
    int length = 0;
    while (length < kFieldNumberLimit && field[length] != '\0' && field[length] != ' ' &&
           field[length] != '\r' && field[length] != '\n')
        ++length;
    const int copied = field[length] == ' ' ? length + 1 : length;
    const int room = static_cast<int>(out_size) - 1;
    const int kept = std::min(copied, room);
    std::memcpy(out, field, static_cast<std::size_t>(kept));
    out[kept] = '\0';
    return std::min(length, room);
}

std::string dial_prefix(const Config& c) {
    const char* prefix = kDialPrefixes[c.modem_atdt ? 1 : 0][c.an_extension ? 1 : 0];
    return prefix != nullptr ? prefix : c.dial_command;
}

std::string dial_command(const Config& c, std::string_view number, int attempt) {
    std::string command = dial_prefix(c);
    if (attempt >= kFirstLaterAttempt) command += '-';
    command += number;
    return command;
}

std::string_view dial_init_command(const Config& c) {
    return c.an_extension ? kExtensionInit : c.modem_init;
}

int seconds_since(int noted_hour, int noted_minute, int noted_second, int hour, int minute,
                  int second) {
    constexpr int kDay = 24 * 60 * 60;
    const int noted = (noted_hour * 60 + noted_minute) * 60 + noted_second;
    const int now = (hour * 60 + minute) * 60 + second;
    return ((now - noted) % kDay + kDay) % kDay;
}

void telephone(int source) {
    serial_line_switch(1);
    const DialList list = dial_list();
    draw_telephone_screen(list);
    char number[kNumberLimit + 1] = {};
    if (number_of_source(source, list, number) == Chosen::Number && ready_modem()) dial(number);
    leave_call();
}
