// Days and dialogs as a terminal shows them, with a full month of entries: the cells that
// keep two days apart, and the edges and corners of every box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "encoding.h"
#include "programs.h"
#include "term_picture.h"
#include "term_session.h"
#include "terminal_screens.h"

namespace {

// Every day of December 2026 full to its cell's last byte, narrow and double-byte texts.
std::string full_month() {
    std::string lines;
    const char* texts[] = {"staff meeting", "buy milk, eggs", "出張 大阪 京都",
                           "ジム gym day",  "dentist 10:00",  "歯医者 再診"};
    for (int day = 1; day <= 31; ++day) {
        char key[16];
        std::snprintf(key, sizeof key, "2026/12/%02d ", day);
        for (int k = 0; k < 2; ++k) lines += std::string(key) + texts[(day + k) % 6] + "\n";
    }
    return lines;
}

std::string month_home() {
    const std::string home = temp_home();
    std::string sjis;
    const std::string utf8 = full_month();
    for (size_t at = 0; at < utf8.size();) {
        const size_t end = utf8.find('\n', at);
        sjis += schedule_line(pc98::utf8_to_sjis(utf8.substr(at, end - at)));
        at = end + 1;
    }
    write_file(home + "/ZKM_SCHE.DAT", sjis);
    write_file(home + "/ZKM_PLAN.DAT", sjis_lines({"2026/12report due", "2026/12年末 大掃除"}));
    return home;
}

// The screen the keys lead to, then a sequence sent whole (a function key).
std::unique_ptr<TermSession> open_with_month(const char* keys, const char* width,
                                             const char* sequence = "") {
    std::unique_ptr<TermSession> t = open_screen(Screen{"month", false, keys}, month_home(), width);
    if (*sequence) {
        t->send(sequence);
        t->settle(600);
    }
    return t;
}

void picture(const TermSession& t, const std::string& name) {
    if (const char* dir = std::getenv("ZK_TERMINAL_SHOTS")) {
        EXPECT_TRUE(write_terminal_picture(t, std::string(dir) + "/" + name + ".png"));
        write_file(std::string(dir) + "/" + name + ".txt", terminal_dump(t));
    }
}

TEST(DaysApart, Pictures) {
    for (const char* width : {"1", "2"}) {
        struct Shot {
            const char *name, *keys, *sequence;
        };
        for (const Shot& s :
             {Shot{"monthly", "m", ""}, Shot{"weekly", "w", ""}, Shot{"plan", "p", ""},
              Shot{"dialog", "n", ""}, Shot{"quit", "", "\x1b"},
              Shot{"help-monthly", "m", "\x1bOP"}, Shot{"calendar", "c", ""}}) {
            auto t = open_with_month(s.keys, width, s.sequence);
            const char* name = s.name;
            picture(*t, std::string(name) + (width[0] == '2' ? "-wide" : ""));
        }
    }
}

}  // namespace
