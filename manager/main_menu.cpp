#include "main_menu.h"

#include <array>

#include "buzzer.h"
#include "calendar.h"
#include "config.h"
#include "confirm.h"
#include "enter_day.h"
#include "entry.h"
#include "frames.h"
#include "help.h"
#include "keys.h"
#include "launch.h"
#include "loader_link.h"
#include "mode_state.h"
#include "old_data.h"
#include "panels.h"
#include "popup.h"
#include "services.h"
#include "sjis.h"
#include "time_shown.h"
#include "title_art.h"
#include "today.h"
#include "txt.h"
#include "view_keys.h"
#include "wide_calendar.h"

namespace {

constexpr int kAddressBook = -101;  // the address-book launch

struct MenuItem {
    int column, line;
    const char* label;
    int mode;  // what RETURN on it opens
};

// Column 0 rows 1-3, then column 1 rows 1-3. Address is the address-book launch.
const std::array<MenuItem, 6> kItems{{
    {40, 7, "Today", kModeToday},
    {40, 9, "Weekly", kModeWeekly},
    {40, 11, "Monthly", kModeMonthly},
    {62, 7, "Plan", kModePlan},
    {62, 9, "Search", kModeSearch},
    {62, 11, "Address", kAddressBook},
}};

// Where the item of a menu column lies: its button in pixels, its text columns.
struct MenuColumn {
    int x1, x2;
    int text1, text2;
};
const std::array<MenuColumn, 2> kColumns{{{271, 431, 36, 53}, {447, 607, 58, 75}}};

void highlight_item(int row, int column, bool on) {
    const MenuColumn& c = kColumns[static_cast<std::size_t>(column)];
    if (frame_style().flat_frames) {
        txt_attr(c.text1, 2 * row + 5, c.text2, 2 * row + 5, kWhite, on ? kReverse : kNoEffect);
    } else if (on) {
        button_on(c.x1, 32 * row + 60, c.x2, 32 * row + 84);
    } else {
        button_off(c.x1, 32 * row + 60, c.x2, 32 * row + 84);
    }
}

void move_highlight() {
    ModeState& m = mode_state();
    highlight_item(m.last_row, m.last_column, false);
    highlight_item(m.menu_row, m.menu_column, true);
    m.last_row = m.menu_row;
    m.last_column = m.menu_column;
}

void draw_title() {
    const Config& c = config();
    if (c.title_gr_off) {
        txt_print(10, 2, c.title_color, sj("ＺＫ　ｍａｎａｇｅｒ"), kNoEffect);
    } else {
        const TitleWord title = title_word("VEvivozad");
        draw_title_art(10, title.first_cell, title.cells - 1);
    }
    txt_print(33, 2, c.title_color, "ver1.84", kNoEffect);
}

void draw_mode_menu() {
    draw_mode_menu_area();
    const TitleWord word = title_word("Schedule");
    draw_title_cells(37, 49, word.first_cell, word.cells - 1, 3, 4);
    for (const MenuItem& item : kItems)
        txt_print(item.column, item.line, kWhite, item.label, kNoEffect);
}

// The selected day with its header: the shown date once the user moved it, else today.
void select_summary_day() {
    DateState& d = date_state();
    if (mode_state().moved_date) {
        select_day({d.shown.year, d.normalised.month, d.normalised.day, d.normalised.weekday}, 0);
    } else {
        take_system_date();
        select_day(d.shown, 0);
    }
}

// The Today line, its month and the summary of the selected day.
void draw_day_panels() {
    draw_today_line();
    draw_week_header(4, 6);
    draw_month_grid(4, 7);
    select_summary_day();
    draw_day_summary();
}

// Each second: the clock, and once midnight has passed, the new day's panels.
void show_clock_and_day() {
    show_clock();
    int year = 0, month = 0, day = 0, weekday = 0;
    date_get(year, month, day, weekday);
    const Date& today = date_state().today;
    if (year != today.year || month != today.month || day != today.day) draw_day_panels();
}

void draw_main_menu() {
    mode_state().return_to = 0;
    draw_main_frame();
    draw_title();
    draw_mode_menu();
    move_highlight();
    draw_day_panels();
    if (config().beeps_on) {
        if (config().beep_change) beep_tone_2k();
        beep_long();
    }
    key_flush();
}

Reaction cursor_up() {
    ModeState& m = mode_state();
    if (m.menu_row == 1) {
        m.menu_column ^= 1;
        m.menu_row = 3;
    } else {
        --m.menu_row;
    }
    move_highlight();
    return stay();
}

Reaction cursor_down() {
    ModeState& m = mode_state();
    if (m.menu_row == 3) {
        m.menu_column ^= 1;
        m.menu_row = 1;
    } else {
        ++m.menu_row;
    }
    move_highlight();
    return stay();
}

Reaction switch_column() {
    mode_state().menu_column ^= 1;
    move_highlight();
    return stay();
}

const uint8_t kNoState[kStateBlockSize] = {};

// A program of the suite; the restarted manager opens its main menu.
template <const char* Command>
Reaction launch_suite() {
    launch_program(Command, kNoState, kFormSuite);
    return leave(kMenuEnd);
}

constexpr char kZk[] = "ZK";
constexpr char kAddress[] = "ZKMADD /[";
constexpr char kDialing[] = "ZKMADD /[ /T";
constexpr char kPager[] = "ZKMADD /[ /P";
constexpr char kRara[] = "RARA /[";

Reaction open_item() {
    const ModeState& m = mode_state();
    const int mode =
        kItems[static_cast<size_t>(3 * (m.menu_column & 1) + (m.menu_row - 1) % 3)].mode;
    return mode == kAddressBook ? launch_suite<kAddress>() : leave(mode);
}

Reaction edit_events() {
    run_editor_on_events();
    return leave(kMenuEnd);
}

Reaction print_file() {
    if (!config().has_pr_execute || !launch_print_file()) return stay();
    return leave(kMenuEnd);
}

Reaction application_list() {
    if (!config().has_application_list) return stay();
    const int chosen = run_application_list();
    frame_panel(327, 220, 607, 244);
    frame_panel(327, 252, 607, 372);
    if (chosen < 0) return stay();
    launch_program(config().applications[chosen].data, kNoState, kFormApplication);
    return leave(kMenuEnd);
}

Reaction toggle_old_data() {
    ModeState& m = mode_state();
    const StandardBox box;
    if (ask_confirmation(kConfirmOldData) == kAnswerYes) m.old_data_mode = !m.old_data_mode;
    if (m.old_data_mode) m.old_data_mode = run_mode_set() == 1;
    return stay();
}

// The wide calendar restores the menu screen under it itself.
Reaction wide_calendar() {
    show_wide_calendar();
    return stay();
}

Reaction input_personal() {
    if (input_entry(0)) draw_day_summary();
    return stay();
}

Reaction choose_day() {
    mode_state().moved_date = true;
    enter_day();
    return stay();
}

void step_day(int days) {
    DateState& d = date_state();
    mode_state().moved_date = true;
    d.shown.day += days;
    normalise_shown_date();
    note_shown_date(d);
    d.shown.weekday = d.normalised.weekday;
    select_day(d.normalised, 0);
    draw_day_summary();
}

Reaction back_or_quit() {
    ModeState& m = mode_state();
    if (m.moved_date) {
        m.moved_date = false;
        select_summary_day();
        draw_day_summary();
        return stay();
    }
    const StandardBox box;
    return ask_confirmation(kConfirmQuit) == kAnswerYes ? leave(kMenuEnd) : stay();
}

void show_key_help();  // below the key table, which it reads

struct MenuKey {
    uint8_t scan;
    Reaction (*action)();
    const char* help = nullptr;  // as in ViewKey
};

constexpr MenuKey kKeys[] = {
    {kScanIns, input_personal, "[INS][ I ]  個人スケジュールデーター新規入力"},
    {kScanI, input_personal},
    {kScanE, edit_events, "[ E ] 　　　イベントデーターの修正"},
    {kScanRollUp,
     [] {
         step_day(1);
         return stay();
     },
     "[ROLL UP/DOWN ]  表示曜日の変更"},
    {kScanRollDown,
     [] {
         step_day(-1);
         return stay();
     }},
    {kScanN, choose_day, "\n[ N ] 指定曜日の入力　　  [ C ] ワイド・カレンダー"},
    {kScanC, wide_calendar},
    {kScanH, launch_suite<kZk>, "[ H ] ＺＫの起動　　　　  [ D ] ダイヤリング機能"},
    {kScanD, launch_suite<kDialing>},
    {kScanB, launch_suite<kPager>, "[ B ] ポケットベル　　　  [ Y ] RARA 起動"},
    {kScanY, launch_suite<kRara>},
    {kScanL, application_list, "[ L ] 外部プログラム"},
    {kScanUp, cursor_up},
    {kScanDown, cursor_down},
    {kScanSpace, cursor_down},
    {kScanLeft, switch_column},
    {kScanRight, switch_column},
    {kScanReturn, open_item},
    {kScanT, [] { return leave(kModeToday); }},
    {kScanW, [] { return leave(kModeWeekly); }},
    {kScanM, [] { return leave(kModeMonthly); }},
    {kScanP, [] { return leave(kModePlan); }},
    {kScanS, [] { return leave(kModeSearch); }},
    {kScanHelp,
     [] {
         show_key_help();
         return stay();
     }},
    {kScanEsc, back_or_quit},
    {kScanBs, back_or_quit},
    {kScanHome, back_or_quit},
    {kScanNfer, back_or_quit},
    {kScanQ, [] { return leave(kMenuEnd); }},
    {kScanRightBracket, toggle_old_data},
    {kScanO, print_file},
    {kScanA, launch_suite<kAddress>},
};
static_assert(scans_unique(kKeys));

// The main menu's month is where the holidays show first; ZKMENU.DAT can bring the original's
// table back.
constexpr const char* kHolidayHint = "祝日は年ごとの法律どおり　OLD_HOLIDAYS:+ で元の表";

void show_key_help() {
    show_help_window(key_help(kKeys), kHolidayHint);
}

}  // namespace

int run_main_menu() {
    draw_main_menu();
    for (;;) {
        const int scan = key_wait_accepted(show_clock_and_day) >> 8;
        if (scan > kScanNfer) continue;
        for (const MenuKey& k : kKeys) {
            if (k.scan != scan) continue;
            const Reaction next = k.action();
            if (next.kind == Reaction::Leave) return next.result;
            break;
        }
    }
}
