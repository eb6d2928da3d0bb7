#include "pager.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "buzzer.h"
#include "config.h"
#include "dialer.h"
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

constexpr int kMessageLimit = 60;
constexpr int kTypedLimit = 30;
// A Hayes command line holds far fewer characters; more pauses only flood the line.
constexpr int kMaxPauses = 255;
constexpr char kExtensionInit[] = "ATQ0V1X1H1&C1";

constexpr int kStatusLine = 23, kStatusColumn = 28;
constexpr int kListLine = 7, kValueLine = 5;

struct Conversion {
    char from;
    const char* to;
};
constexpr Conversion kNttConversions[] = {
    {'-', "*2"}, {'[', "*4"}, {'(', "*4"}, {']', "*6"},
    {')', "*6"}, {'U', "*5"}, {'u', "*5"}, {' ', "*8"},
};

constexpr Utf8Literal kStatusTexts[] = {
    "",
    "モデムの初期化ができません！！",
    "電話を開始します              ",
    "メッセージを送信します        ",
    "回線切断後終了します          ",
    "送信終了しました              ",
};

void show_status(int number, int colour) {
    txt_clear(7, kStatusLine, 76, kStatusLine);
    if (number < 1 || number >= static_cast<int>(std::size(kStatusTexts))) return;
    txt_print(kStatusColumn, kStatusLine, colour, sj(kStatusTexts[number]), kNoEffect);
}

void click() {
    if (config().beeps_on) beep_short();
}

void no_modem() {
    beep_long();
    txt_clear(8, kStatusLine, 76, kStatusLine);
    txt_print(18, kStatusLine, kRed, sj("モデムが接続されていません！！"), kNoEffect);
    txt_print(48, kStatusLine, kRed, "Please Hit Anykey.", kNoEffect);
    key_wait();
    key_flush();
}

void hang_up() {
    modem_send_line("ATH0");
    sleep_ms(3000);
    serial_close();
    serial_line_switch(0);
}

// Sends a command after a pause and waits for its "OK"; false when the user stopped.
bool send_step(int pause_ms, const std::string& command, int ok, int fail) {
    sleep_ms(pause_ms);
    modem_send_line(command.c_str());
    return page_step(ok, fail) == 0;
}

// ---- The chooser. ----

enum class Phase { Pager, Message };

// One of the two lists on the screen: its entries, where it stands and what was chosen.
struct Side {
    const PagerList* list;
    int highlight_column, last_column, value_column;
    int row = 0;
    char typed[kTypedLimit + 1] = {};
    const char* chosen = "";
};

struct Chooser {
    Side sides[2];
    Phase phase = Phase::Pager;
    Side& current() { return sides[phase == Phase::Pager ? 0 : 1]; }
};

Chooser make_chooser() {
    const Config& c = config();
    return Chooser{{Side{&c.pager_numbers, 7, 37, 7}, Side{&c.pager_messages, 43, 73, 43}}};
}

int entries(const Side& side) {
    return std::clamp(side.list->count, 0, kPagerEntries);
}

void paint_row(const Side& side, int colour, int effect) {
    if (entries(side) == 0) return;
    const int line = kListLine + side.row;
    txt_attr(side.highlight_column, line, side.last_column, line, colour, effect);
}

void highlight(const Side& side) {
    paint_row(side, kWhite, kReverse);
}

void show_value(const Side& side) {
    txt_print(side.value_column, kValueLine, kYellow, side.chosen, kNoEffect);
}

enum class Outcome { Stay, StartOver, Send, Leave };

// The list holds no more entries than rows: the bar goes round on its one page.
Outcome move_by(Chooser& ch, int direction) {
    Side& side = ch.current();
    ListCursor cursor{entries(side), kPagerEntries, side.row};
    if (step(cursor, direction, true) == Moved::kNothing) return Outcome::Stay;
    paint_row(side, kWhite, kNoEffect);
    side.row = cursor.current;
    highlight(side);
    return Outcome::Stay;
}

// The chosen side is done: on to the message, or send.
Outcome advance(Chooser& ch) {
    if (ch.phase == Phase::Message) return Outcome::Send;
    ch.phase = Phase::Message;
    highlight(ch.current());
    return Outcome::Stay;
}

Outcome take_row(Chooser& ch) {
    Side& side = ch.current();
    if (entries(side) == 0) return Outcome::Stay;
    paint_row(side, kCyan, kNoEffect);
    side.chosen = side.list->first[side.row];
    show_value(side);
    return advance(ch);
}

// A typed value is taken as typed, even when empty.
Outcome type_value(Chooser& ch) {
    Side& side = ch.current();
    paint_row(side, kWhite, kNoEffect);
    const int finished =
        line_input(side.value_column, kValueLine, side.typed, kTypedLimit + 1, 0, 0);
    cursor_show(0);
    if (finished == 0) return Outcome::StartOver;
    side.chosen = side.typed;
    return advance(ch);
}

struct ChooserKey {
    uint8_t scan;
    Outcome (*act)(Chooser&);
};

constexpr ChooserKey kChooserKeys[] = {
    {kScanUp, [](Chooser& ch) { return move_by(ch, -1); }},
    {kScanDown, [](Chooser& ch) { return move_by(ch, 1); }},
    {kScanSpace, [](Chooser& ch) { return move_by(ch, 1); }},
    {kScanReturn, take_row},
    {kScanTab, type_value},
    {kScanEsc, [](Chooser&) { return Outcome::Leave; }},
    {kScanBs, [](Chooser&) { return Outcome::Leave; }},
    {kScanQ, [](Chooser&) { return Outcome::Leave; }},
};

void draw_pager_screen() {
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    draw_screen_shell();
    frame_raised(39, 60, 311, 84);
    frame_raised(327, 60, 599, 84);
    frame_raised(39, 92, 311, 340);
    frame_raised(327, 92, 599, 340);
    frame_raised(39, 348, 599, 372);
    if (config().numo_id) {
        txt_print(20, 2, kCyan, sj("･ﾟ'★,ぬも･ﾟ'☆  CALL"), kNoEffect);
    } else {
        const TitleWord title = title_word("Pocket Bell");
        draw_title_art(27, title.first_cell, title.cells - 1);
    }
}

void show_labels(const Side& side) {
    for (int i = 0; i < entries(side); ++i)
        txt_print(side.highlight_column + 1, kListLine + i, kWhite, side.list->second[i],
                  kNoEffect);
}

// One round of choosing: true with both values chosen, false when the user leaves.
bool choose(Chooser& ch) {
    for (;;) {
        ch = make_chooser();
        txt_clear(1, 3, 80, 25);
        show_labels(ch.sides[0]);
        show_labels(ch.sides[1]);
        txt_print(12, kStatusLine, kCyan,
                  sj("[↑↓] [RET] 選択決定　　[TAB] 直接入力    [ESC][Q] 終了　"), kNoEffect);
        if (config().beeps_on) beep_long();
        key_flush();
        highlight(ch.sides[0]);
        Outcome outcome = Outcome::Stay;
        while (outcome == Outcome::Stay) {
            const uint8_t scan = static_cast<uint8_t>(key_wait() >> 8);
            click();
            key_flush();
            for (const ChooserKey& key : kChooserKeys)
                if (key.scan == scan) outcome = key.act(ch);
        }
        if (outcome == Outcome::Leave) return false;
        if (outcome == Outcome::Send) return true;
    }
}

}  // namespace

std::string ntt_convert(std::string_view message) {
    std::string out;
    int characters = 0;
    for (std::size_t i = 0; i < message.size() && characters < kMessageLimit; ++characters) {
        const char c = message[i];
        if (sjis_is_lead(static_cast<unsigned char>(c)) && i + 1 < message.size()) {
            out.append(message.substr(i, 2));
            i += 2;
            continue;
        }
        const auto* rule = std::find_if(std::begin(kNttConversions), std::end(kNttConversions),
                                        [c](const Conversion& k) { return k.from == c; });
        if (rule != std::end(kNttConversions)) {
            out += rule->to;
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

std::string page_service_command(const Config& c, std::string_view number) {
    std::string command = dial_prefix(c);
    command += number;
    command += ",;";
    return command;
}

std::string page_message_command(const Config& c, std::string_view message) {
    std::string command = "ATDT";
    command.append(static_cast<std::size_t>(std::clamp(c.mas_wait, 0, kMaxPauses)), ',');
    if (c.ntt) {
        command += ntt_convert(message);
        command += "##";
    } else {
        command += message;
    }
    command += ';';
    return command;
}

std::string_view page_init_command(const Config& c) {
    return c.an_extension ? kExtensionInit : c.modem_init;
}

int page_step(int ok, int fail) {
    if (modem_wait("OK") == 0) {
        show_status(ok, kWhite);
        return 0;
    }
    beep_long();
    show_status(fail, kRed);
    beep_long();
    return 1;
}

void page_send(const char* number, const char* message) {
    const Config& c = config();
    serial_line_switch(1);
    const std::string service = page_service_command(c, number);
    const std::string text = page_message_command(c, message);
    txt_print(kStatusColumn, kStatusLine, kRed, sj("電話の準備を、開始します"), kNoEffect);
    if (!modem_line_open()) {
        show_line_error();
        no_modem();
        serial_line_switch(0);
        return;
    }
    if (!c.cs_check_off && serial_cs_off() == 1) {
        no_modem();
        hang_up();
        return;
    }
    modem_fresh_line(4000);
    if (send_step(0, std::string(page_init_command(c)), 2, 1) && send_step(2000, service, 3, 4) &&
        send_step(15000, text, 5, 4))
        sleep_ms(5000);
    hang_up();
}

void pager_mode() {
    draw_pager_screen();
    Chooser ch = make_chooser();
    while (choose(ch)) {
        txt_clear(8, kStatusLine, 78, kStatusLine);
        page_send(ch.sides[0].chosen, ch.sides[1].chosen);
    }
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    cursor_show(0);
}
