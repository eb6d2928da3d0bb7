// zkscreencheck --terminal-shots DIR: every screen of both programs as a terminal shows it,
// with a month of entries, holidays, events and cards. The programs run on a
// pseudo-terminal with libvterm as the terminal, in xterm's default colours; its cells are
// drawn with Unifont into DIR/NAME-MODE.png (ambiguous-width glyphs narrow) and
// DIR/NAME-wide-MODE.png (the programs told they are wide; libvterm itself draws them
// narrow), MODE being 8 (TERM=xterm), 256 (TERM=xterm-256color), true (COLORTERM=truecolor)
// or mono (NO_COLOR); the program's own screenshot (the window's picture, taken with the COPY
// key) goes to DIR/NAME-window.png.
#include "terminal_shots.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "programs.h"
#include "term_picture.h"
#include "term_session.h"
#include "terminal_screens.h"

namespace {

// The COPY key (F12) writes the composed screen into the home folder as zk-*.png.
bool take_window_shot(TermSession& t, const std::string& home, const std::string& path) {
    namespace fs = std::filesystem;
    t.send("\x1b[24~");
    t.settle();
    for (const fs::directory_entry& e : fs::directory_iterator(home)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("zk-", 0) != 0 || e.path().extension() != ".png") continue;
        std::error_code failed;
        fs::rename(e.path(), path, failed);
        return !failed;
    }
    return false;
}

// November 2026, seen on Friday the 20th: two national holidays (the 3rd and the 23rd), a
// personal holiday, entries on most days in Japanese and ASCII, some with a comment after
// ";", a day with more entries than its cell holds, personal events by month and by week,
// plans, yearly events, and cards.
void write_month(const std::string& home) {
    write_file(home + "/ZKM_SCHE.DAT", sjis_lines({"2026/11/02 09:30 staff meeting",
                                                   "2026/11/02 buy milk",
                                                   "2026/11/04 出張 大阪",
                                                   "2026/11/05 出張 大阪 ;新幹線 のぞみ",
                                                   "2026/11/06 dentist 14:00",
                                                   "2026/11/09 歯医者",
                                                   "2026/11/10 report due ;to Mr Sato",
                                                   "2026/11/11 ジム gym",
                                                   "2026/11/12 会議 10:00",
                                                   "2026/11/13 lunch with Ken",
                                                   "2026/11/14 映画",
                                                   "2026/11/16 review",
                                                   "2026/11/17 歓迎会 19:00",
                                                   "2026/11/18 tax office",
                                                   "2026/11/19 散髪",
                                                   "2026/11/20 09:00 朝会",
                                                   "2026/11/20 call Yamada",
                                                   "2026/11/20 書類 提出",
                                                   "2026/11/20 dinner 19:30",
                                                   "2026/11/20 本を返す",
                                                   "2026/11/21 家族旅行",
                                                   "2026/11/22 家族旅行",
                                                   "2026/11/24 budget draft",
                                                   "2026/11/25 健康診断 ;朝食抜き",
                                                   "2026/11/26 release 1.2",
                                                   "2026/11/27 忘年会 予約",
                                                   "2026/11/28 大掃除",
                                                   "2026/11/30 月末締め"}));
    write_file(home + "/ZKM_PEVT.DAT",
               sjis_lines({"M/25 家賃", "M/10 card bill", "MON gym", "WED 19:00 英会話"}));
    write_file(home + "/ZKM_PLAN.DAT",
               sjis_lines({"2026/11年末調整の書類", "2026/11release 1.2", "2026/12大掃除"}));
    write_file(home + "/ZKM_EVET.DAT",
               sjis_lines({"11/03 文化の日", "11/15 七五三", "11/20 創立記念日",
                           "11/23 勤労感謝の日", "12/24 Xmas eve ;a comment"}));
    write_file(home + "/ZKMENU.DAT", "SETHOLIDAY11 13\r\n");
    write_file(home + "/ZKMADD.DAT",
               address_record({"yamada taro", "山田 太郎", "100-0001", "03-1234-5678",
                               "090-1111-2222", "東京都 千代田区 千代田1-1-1", "幹事"}) +
                   address_record({"suzuki hanako", "Suzuki, Hanako", "530-0001", "06-5555-0000",
                                   "", "大阪府 大阪市 北区 梅田1-2-3", "note, with; marks"}) +
                   address_record({"さとう けん", "佐藤 健", "104-0061", "+81 3-0000-1111", "",
                                   "東京都 中央区 銀座1-2-3", ""}) +
                   kAddressEnd);
}

struct ColourDepth {
    const char* name;
    std::vector<std::string> env;
};

const ColourDepth kDepths[] = {
    {"8", {"TERM=xterm", "COLORTERM="}},
    {"256", {"TERM=xterm-256color", "COLORTERM="}},
    {"true", {"COLORTERM=truecolor"}},
    {"mono", {"NO_COLOR=1"}},
};

// Beside the screens of the golden dumps: the address search, whose chosen field is a
// pressed face, and Weekly's yearly events.
const Screen kMoreScreens[] = {{"card-search", true, "s"}, {"weekly-events", false, "w\t"}};

}  // namespace

int write_terminal_shots(const std::string& dir) {
    bool ok = true;
    std::vector<Screen> screens = kTerminalScreens;
    screens.insert(screens.end(), std::begin(kMoreScreens), std::end(kMoreScreens));
    for (const Screen& s : screens) {
        for (const ColourDepth& depth : kDepths) {
            for (const char* width : {"1", "2"}) {
                const std::string home = temp_home();
                write_month(home);
                std::vector<std::string> env = depth.env;
                env.push_back("FAKETIME=@2026-11-20 10:00:00");
                const std::unique_ptr<TermSession> session = open_screen(s, home, width, env);
                TermSession& t = *session;
                const bool wide = width[0] == '2';
                const std::string base = dir + "/" + s.name;
                const std::string path = base + (wide ? "-wide-" : "-") + depth.name + ".png";
                if (!write_terminal_picture(t, path)) {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                    ok = false;
                }
                const bool first = &depth == &kDepths[0] && !wide;
                if (first && !take_window_shot(t, home, base + "-window.png")) {
                    std::fprintf(stderr, "no window picture of %s\n", s.name);
                    ok = false;
                }
            }
        }
    }
    return ok ? 0 : 1;
}
