// zkscreencheck --terminal-shots DIR: every screen of both programs as a terminal shows it.
// The programs run on a pseudo-terminal with libvterm as the terminal; its cells are drawn
// with Unifont into DIR/NAME.png (ambiguous-width glyphs narrow) and DIR/NAME-wide.png (the
// programs told they are wide; libvterm itself draws them narrow), and the program's own
// screenshot (the window's picture, taken with the COPY key) goes to DIR/NAME-window.png.
#include "terminal_shots.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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

}  // namespace

int write_terminal_shots(const std::string& dir) {
    bool ok = true;
    for (const Screen& s : kTerminalScreens) {
        for (const char* width : {"1", "2"}) {
            const std::string home = temp_home();
            const std::unique_ptr<TermSession> session = open_screen(s, home, width);
            TermSession& t = *session;
            const std::string base = dir + "/" + s.name;
            const bool wide = width[0] == '2';
            if (!write_terminal_picture(t, base + (wide ? "-wide" : "") + ".png")) {
                std::fprintf(stderr, "cannot write %s.png\n", base.c_str());
                ok = false;
            }
            if (!wide && !take_window_shot(t, home, base + "-window.png")) {
                std::fprintf(stderr, "no window picture of %s\n", s.name);
                ok = false;
            }
        }
    }
    return ok ? 0 : 1;
}
