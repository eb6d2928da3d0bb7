#include "help.h"

#include "config.h"
#include "console.h"

namespace {

// Pages of five screens; an empty text leaves its line blank.
constexpr const char* kHelpTexts[] = {
    // Main menu.
    "[INS][ I ]  個人スケジュールデーター新規入力",
    "[ E ] 　　　イベントデーターの修正",
    "[ROLL UP/DOWN ]  表示曜日の変更",
    "",
    "[ N ] 指定曜日の入力　　  [ C ] ワイド・カレンダー",
    "[ H ] ＺＫの起動　　　　  [ D ] ダイヤリング機能",
    "[ B ] ポケットベル　　　  [ Y ] RARA 起動",
    "[ L ] 外部プログラム",
    "",
    // Today.
    "[INS][ I ] 新規入力　　   [ E ][ RET ]　修正",
    "[DEL][ D ] データーの削除",
    "[ TAB ] 　 個人スケジュール/イベントの切り替え",
    "[ROLL UP/DOWN ・ ← →  ]  表示曜日の変更",
    "[ , ] [ . ] スケジュールデーターのページ切り替え",
    "",
    "[ W ] 週間      [ M ] 月間      [ P ] プラン",
    "[ H ] ＺＫ      [ A ] 住所録    [ T ] 電話",
    "[ X ] ﾌｧｲﾙ名    [ S ] 名前検索  [ Z ] 外部",
    "",
    // Weekly.
    "[INS][ I ] 個人スケジュールデーター新規入力",
    "[ROLL UP/DOWN ] 表示週間の変更",
    "[ SHIFT + ROLL UP/DOWN ] 高速表示週間の変更",
    "",
    "[ T ][ RET ] 当日モード   [ M ] 月間モード",
    "[ P ] プランモード        [ TAB ]イベント表示",
    "",
    // Monthly.
    "[INS][ I ]       個人スケジュールデーター新規入力",
    "[ROLL UP/DOWN ]  表示月間の変更",
    "[ SHIFT + ROLL UP/DOWN ] 高速表示月間の変更",
    "",
    "[ T ][ RET ] 当日モード   [ W ] 週間モード",
    "[ P ] プランモード",
    "",
    // Plan.
    "[INS][ I ] 新規入力　　   [ E ][ RET ]　修正",
    "[DEL][ D ] データーの削除",
    "[ROLL UP/DOWN ]   表示月間の変更",
    "",
    "[ T ] 当日モード　　　    [ W ] 週間モード",
    "[ M ] 月間モード",
    "",
};

// Terminals keep Shift+Page Up/Down for their own scrollback, so there CTRL and ALT with the
// page keys do what SHIFT does with the ROLL keys; the pages with SHIFT + ROLL say so on the
// line below their own.
constexpr const char* kFastRollHint = "[ CTRL/ALT + ROLL UP/DOWN ] 端末では SHIFT の代わり";

// The main menu's month is where the holidays show first; ZKMENU.DAT can bring the original's
// table back.
constexpr const char* kHolidayHint = "祝日は年ごとの法律どおり　OLD_HOLIDAYS:+ で元の表";

struct HelpPage {
    int first, last;
    const char* hint = nullptr;
};
constexpr HelpPage kPages[] = {
    {0, 8, kHolidayHint}, {9, 18}, {19, 25, kFastRollHint}, {26, 32, kFastRollHint}, {33, 39}};
constexpr int kPageCount = sizeof kPages / sizeof kPages[0];
static_assert(sizeof kHelpTexts / sizeof kHelpTexts[0] == 40);

constexpr int kFirstColumn = 6, kFirstLine = 8, kLastColumn = 76, kLastLine = 21;
constexpr int kTextColumn = 16, kTextLine = 11;

void save_screen() {
    save_graphics_or_end(47, 112, 599, 328);
    save_text_or_end(kFirstColumn, kFirstLine, kLastColumn, kLastLine);
}

void draw_window() {
    gr_box(47, 112, 591, 320, 0);
    frame_raised(47, 112, 591, 320);
    frame_sunken(49, 114, 589, 318);
    frame_sunken(50, 128, 588, 129);
    drop_shadow(591, 120, 599, 328);
    drop_shadow(55, 320, 599, 328);
}

}  // namespace

void show_help_window(int page) {
    if (page < 0 || page >= kPageCount) return;
    save_screen();
    draw_window();
    txt_clear(kFirstColumn, kFirstLine, kLastColumn, kLastLine);
    txt_print(24, kFirstLine, kYellow, "VEvivozad    << Help  List >> ", kNoEffect);
    const HelpPage& p = kPages[page];
    for (int i = p.first; i <= p.last; ++i)
        txt_print(kTextColumn, kTextLine + i - p.first, kWhite, sj(kHelpTexts[i]), kNoEffect);
    if (p.hint)
        txt_print(kTextColumn, kTextLine + p.last - p.first + 1, kWhite, sj(p.hint), kNoEffect);
    key_flush();
    key_click();
    key_wait();
    txt_clear(kFirstColumn, kFirstLine, kLastColumn, kLastLine);
    txt_restore();
    gr_restore();
    cursor_show(0);
}
