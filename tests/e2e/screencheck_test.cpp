// The screen-check program in a real terminal emulator: characters, colours, dialog boxes
// that leave the screen as it was, idle cost, and the screenshots.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "term_session.h"

namespace {

TermSession start_screencheck(const std::string& home) {
    return TermSession({bin_path("zkscreencheck")},
                       {"ZK_DISPLAY=term", "ZK_HOME=" + home, "COLORTERM=truecolor"});
}

bool showing_screen(const TermSession& t) {
    return t.row(16).find("漢字") != std::string::npos;
}

// Colours 0-3 stand on lines 17-20 from column 6, colours 4-7 from column 44 (0-based).
int colour_line(int colour) {
    return 16 + colour % 4;
}
int colour_column(int colour) {
    return colour < 4 ? 5 : 43;
}

struct Snapshot {
    std::vector<std::string> rows;
    std::vector<std::array<uint8_t, 6>> colours;
};

// Everything but the clock (line 2 from column 71 on).
Snapshot snapshot(const TermSession& t) {
    Snapshot s;
    for (int line = 0; line < 25; ++line) {
        std::string r = t.row(line);
        if (line == 1) r = r.substr(0, 60);
        s.rows.push_back(r);
        for (int col = 0; col < 80; ++col) {
            if (line == 1 && col >= 70) continue;
            ScreenCell c = t.cell(line, col);
            // The text colour of a blank is not seen.
            bool blank = c.text == " " && !c.reverse && !c.underline;
            uint8_t red = blank ? 0 : c.fg[0], green = blank ? 0 : c.fg[1],
                    blue = blank ? 0 : c.fg[2];
            s.colours.push_back({red, green, blue, c.bg[0], c.bg[1], c.bg[2]});
        }
    }
    return s;
}

TEST(ScreenCheck, ShowsCharactersInThePc98Colours) {
    TermSession t = start_screencheck(temp_home());
    ASSERT_TRUE(t.wait_until([&] { return showing_screen(t); })) << t.row(14);
    t.settle();
    EXPECT_NE(t.row(1).find("ＺＫ　ｍａｎａｇｅｒ"), std::string::npos) << t.row(1);

    // Digital colours: bit 0 blue, bit 1 red, bit 2 green. The terminal may show them lighter
    // or darker to be read on the panel, but the components that are on stay the strongest
    // (black a grey).
    const bool expected[8][3] = {{true, true, true},  {false, false, true}, {true, false, false},
                                 {true, false, true}, {false, true, false}, {false, true, true},
                                 {true, true, false}, {true, true, true}};
    for (int colour = 0; colour < 8; ++colour) {
        int line = colour_line(colour);
        std::string r = t.row(line);
        EXPECT_NE(r.find(std::to_string(colour) + " "), std::string::npos) << r;
        EXPECT_NE(r.find("漢字 ｶﾀｶﾅ ━┃┏┓┗┛┣┫┳┻╋"), std::string::npos) << r;
        ScreenCell digit = t.cell(line, colour_column(colour));
        EXPECT_EQ(digit.text, std::to_string(colour));
        const uint8_t strongest = std::max({digit.fg[0], digit.fg[1], digit.fg[2]});
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(digit.fg[c] == strongest, expected[colour][c]) << "colour " << colour;
    }
    // "0 黒 漢字 ｶﾀｶﾅ " then the ruled lines: each half-width character fills one cell.
    ScreenCell kanji = t.cell(16, 10);
    EXPECT_EQ(kanji.text, "漢");
    EXPECT_EQ(kanji.width, 2);
    ScreenCell kana = t.cell(16, 15);
    EXPECT_EQ(kana.text, "ｶ");
    EXPECT_EQ(kana.width, 1);
    EXPECT_EQ(t.cell(16, 20).text, "━");
    EXPECT_EQ(t.cell(16, 21).text, "┃");
    EXPECT_EQ(t.cell(16, 30).text, "╋");

    EXPECT_TRUE(t.cell(20, 5).reverse);
    EXPECT_TRUE(t.cell(21, 5).underline);
    EXPECT_TRUE(t.cell(22, 5).blink);

    t.send("\x1b");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(ScreenCheck, DialogBoxesLeaveTheScreenAsBefore) {
    TermSession t = start_screencheck(temp_home());
    ASSERT_TRUE(t.wait_until([&] { return showing_screen(t); }));
    t.settle();
    Snapshot before = snapshot(t);

    struct Box {
        const char* key;
        const char* shows;
    };
    for (Box box : {Box{"1", "データーを書き込みます   Yes/No"},
                    Box{"2", "何かキーを押してください"}, Box{"3", "入力欄 ｶﾅ 漢字"}}) {
        t.send(box.key);
        ASSERT_TRUE(t.wait_until([&] { return t.screen_contains(box.shows); })) << box.key;
        t.send("x");
        ASSERT_TRUE(t.wait_until([&] { return !t.screen_contains(box.shows); })) << box.key;
        t.settle();
        Snapshot after = snapshot(t);
        EXPECT_EQ(after.rows, before.rows) << "box " << box.key;
        EXPECT_TRUE(after.colours == before.colours) << "box " << box.key;
    }
    t.send("\x1b");
    EXPECT_EQ(t.wait_exit(), 0);
}

// Voluntary context switches of a process: each sleep that ends counts one.
long context_switches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

TEST(ScreenCheck, IdlesAtOneWakeUpASecondAndRedrawsOneCellCheaply) {
    TermSession t = start_screencheck(temp_home());
    ASSERT_TRUE(t.wait_until([&] { return showing_screen(t); }));
    t.settle();

    long before = context_switches(t.pid());
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    long after = context_switches(t.pid());
    // One wake-up a second for the clock, a little slack for the output written then.
    EXPECT_LE(after - before, 8) << "the idle screen wakes too often";

    t.settle();
    std::size_t sent = t.bytes_received();
    t.send(" ");
    ASSERT_TRUE(t.wait_until([&] { return t.cell(5, 3).text == "*"; }));
    t.settle(200);
    // One cell and perhaps a clock tick of eight cells.
    EXPECT_LE(t.bytes_received() - sent, 120u);

    t.send("\x1b");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(ScreenCheck, RestoresTheTerminalWhenTerminated) {
    TermSession t = start_screencheck(temp_home());
    ASSERT_TRUE(t.wait_until([&] { return showing_screen(t); }));
    kill(t.pid(), SIGTERM);
    t.wait_exit();
    t.settle(100);
    // Back on the normal screen, which the program never wrote to.
    EXPECT_FALSE(t.screen_contains("漢字"));
}

// Reads a PNG into rows of RGB; empty on failure.
std::vector<uint8_t> read_png(const std::string& path, unsigned& width, unsigned& height) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    return pixels;
}

TEST(ScreenCheck, WritesScreenshotsOfTheFramesAndBoxes) {
    const char* out = std::getenv("ZK_TEST_OUTPUT");
    std::string dir = out ? out : temp_home();
    mkdir(dir.c_str(), 0755);
    std::string cmd = "ZK_DISPLAY=headless " + bin_path("zkscreencheck") + " --shots " + dir;
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    unsigned w = 0, h = 0;
    std::vector<uint8_t> main_png = read_png(dir + "/main.png", w, h);
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 400u);
    auto pixel = [&](const std::vector<uint8_t>& p, int x, int y) {
        const uint8_t* q = &p[(y * 640 + x) * 3];
        return std::array<int, 3>{q[0], q[1], q[2]};
    };
    // Panel 1 of the main frame: light panel line (entry 4, level 9) on its left edge,
    // dark panel line (entry 3, level 4) on its right edge; background (entry 0, level 6).
    EXPECT_EQ(pixel(main_png, 15, 20), (std::array<int, 3>{153, 153, 153}));
    EXPECT_EQ(pixel(main_png, 39, 20), (std::array<int, 3>{68, 68, 68}));
    EXPECT_EQ(pixel(main_png, 5, 5), (std::array<int, 3>{102, 102, 102}));

    std::vector<uint8_t> popup_png = read_png(dir + "/popup.png", w, h);
    ASSERT_FALSE(popup_png.empty());
    // The standard box: raised outline at x 175 (light line, level 10), shadow at x 465.
    EXPECT_EQ(pixel(popup_png, 175, 200), (std::array<int, 3>{170, 170, 170}));
    EXPECT_NE(pixel(popup_png, 466, 200), pixel(main_png, 466, 200));
    for (const char* name : {"wide.png", "wide2.png"}) {
        std::vector<uint8_t> p = read_png(dir + "/" + name, w, h);
        EXPECT_EQ(w, 640u) << name;
        EXPECT_NE(p, main_png) << name;
    }
}

}  // namespace
