#include "gr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "config.h"
#include "console.h"
#include "machine.h"
#include "program_state.h"

namespace {

uint8_t& pixel(int x, int y, int page = 0) {
    return pc98::machine()
        .pages[static_cast<size_t>(page)]
        .pixels[static_cast<size_t>(y * pc98::kWidth + x)];
}

class GrTest : public testing::Test {
  protected:
    void SetUp() override {
        program_state_reset();
        console_set_program(ConsoleProgram::Manager);
    }
    void TearDown() override {
        gr_restore();
        console_set_program(ConsoleProgram::Manager);
    }
};

// The pixels of page 0 in the colour, as a count and their bounding box.
struct Painted {
    int count = 0;
    int x1 = pc98::kWidth, y1 = pc98::kHeight, x2 = -1, y2 = -1;
    bool operator==(const Painted&) const = default;
};

Painted painted(int colour) {
    Painted p;
    for (int y = 0; y < pc98::kHeight; ++y) {
        for (int x = 0; x < pc98::kWidth; ++x) {
            if (pixel(x, y) != colour) continue;
            ++p.count;
            p.x1 = std::min(p.x1, x);
            p.y1 = std::min(p.y1, y);
            p.x2 = std::max(p.x2, x);
            p.y2 = std::max(p.y2, y);
        }
    }
    return p;
}

Painted box(int x1, int y1, int x2, int y2) {
    return {(x2 - x1 + 1) * (y2 - y1 + 1), x1, y1, x2, y2};
}

struct BoxCase {
    int x1, y1, x2, y2, colour;
    Painted expected;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << "gr_box(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ", " << c.colour
        << ")";
}

class GrBoxClipping : public GrTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(GrBoxClipping, FillsTheClippedRectangle) {
    const BoxCase& c = GetParam();
    gr_box(c.x1, c.y1, c.x2, c.y2, c.colour);
    const int probe = c.colour >= 1 && c.colour <= 15 ? c.colour : 9;
    if (c.expected.count == 0) {
        EXPECT_EQ(painted(0).count, pc98::kWidth * pc98::kHeight);
    } else {
        EXPECT_EQ(painted(probe), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrBoxClipping,
    testing::Values(BoxCase{10, 20, 10, 20, 9, box(10, 20, 10, 20)},
                    BoxCase{700, 0, 800, 10, 9, {}}, BoxCase{-5, -5, 3, 3, 9, box(0, 0, 3, 3)},
                    BoxCase{30, 5, 10, 8, 9, box(10, 5, 30, 8)},
                    BoxCase{10, 8, 30, 5, 9, box(10, 5, 30, 8)},
                    BoxCase{600, 390, 700, 500, 15, box(600, 390, 639, 399)},
                    BoxCase{10, 410, 20, 500, 9, {}}, BoxCase{-20, 0, -1, 10, 9, {}},
                    // The off-plane test comes before the corners are ordered.
                    BoxCase{700, 0, 600, 10, 9, {}}, BoxCase{10, 10, 20, 20, 16, {}},
                    BoxCase{10, 10, 20, 20, -1, {}}));

TEST_F(GrTest, FrameEdgesCoverTheCornersInDrawingOrder) {
    gr_frame(20, 10, 10, 30, 1, 2, 3, 4);
    EXPECT_EQ(pixel(10, 20), 1);  // left
    EXPECT_EQ(pixel(15, 10), 2);  // top
    EXPECT_EQ(pixel(10, 10), 2);
    EXPECT_EQ(pixel(20, 10), 3);  // right covers the top-right corner
    EXPECT_EQ(pixel(20, 20), 3);
    EXPECT_EQ(pixel(10, 30), 4);  // bottom covers both bottom corners
    EXPECT_EQ(pixel(20, 30), 4);
    EXPECT_EQ(pixel(15, 20), 0);
    EXPECT_EQ(painted(0).count, pc98::kWidth * pc98::kHeight - 2 * 11 - 2 * 19);

    pc98::machine_reset();
    gr_frame(10, 10, 20, 20, 16, 2, 3, 4);
    EXPECT_EQ(painted(0).count, pc98::kWidth * pc98::kHeight) << "bad left colour: nothing";
}

TEST_F(GrTest, LinesIncludeBothEnds) {
    gr_line(30, 7, 10, 7, 5);
    EXPECT_EQ(painted(5), box(10, 7, 30, 7));
    gr_line(50, 40, 50, 20, 6);
    EXPECT_EQ(painted(6), box(50, 20, 50, 40));

    gr_line(100, 100, 120, 110, 7);
    EXPECT_EQ(pixel(100, 100), 7);
    EXPECT_EQ(pixel(120, 110), 7);
    EXPECT_EQ(painted(7).count, 21) << "one pixel per column of an x-major line";

    // Clamped into the plane: the corners of the plane are the ends.
    gr_line(-100, -50, 700, 450, 8);
    EXPECT_EQ(pixel(0, 0), 8);
    EXPECT_EQ(pixel(639, 399), 8);
    EXPECT_EQ(painted(8).count, 640);
}

TEST_F(GrTest, PatternPaintsOnlyTheOneBits) {
    pc98::machine().pages[0].pixels.fill(9);
    const uint8_t pattern[] = {0x80, 0x01, 0xFF, 0x00};  // 16 x 2 pixels
    gr_pattern(2, 3, pattern, 16, 2, 5);
    EXPECT_EQ(pixel(8, 2), 5);
    EXPECT_EQ(pixel(9, 2), 9);
    EXPECT_EQ(pixel(23, 2), 5);
    for (int x = 8; x < 16; ++x) EXPECT_EQ(pixel(x, 3), 5);
    EXPECT_EQ(pixel(16, 3), 9);
    EXPECT_EQ(painted(5).count, 10);

    // Past the right and bottom edges: the part inside is painted.
    gr_pattern(80, 400, pattern, 16, 2, 4);
    EXPECT_EQ(painted(4), box(632, 399, 632, 399));
}

TEST_F(GrTest, ClearWorksOnTheDrawnPage) {
    pc98::machine().pages[0].pixels.fill(3);
    pc98::machine().pages[1].pixels.fill(3);
    gr_page_draw(1);
    gr_clear(1);
    EXPECT_EQ(pixel(639, 199, 1), 0);
    EXPECT_EQ(pixel(0, 200, 1), 3);
    EXPECT_EQ(pixel(0, 0, 0), 3);
    gr_clear(0);
    EXPECT_EQ(pixel(639, 399, 1), 0);
}

TEST_F(GrTest, PaletteLoadFollowsTheConfiguration) {
    pc98::machine().palette[9] = {1, 2, 3};
    config().line_black = {1, 5, 2};
    palette_load();
    const auto& palette = pc98::machine().palette;
    EXPECT_EQ(palette[0], (pc98::PaletteEntry{6, 6, 6}));
    EXPECT_EQ(palette[1], (pc98::PaletteEntry{1, 5, 2}));
    EXPECT_EQ(palette[8], (pc98::PaletteEntry{0, 3, 0}));
    EXPECT_EQ(palette[9], (pc98::PaletteEntry{1, 2, 3}));
    EXPECT_EQ(palette[6], (pc98::PaletteEntry{15, 8, 8}));
    EXPECT_EQ(palette[11], (pc98::PaletteEntry{7, 7, 7}));
    EXPECT_EQ(palette[15], (pc98::PaletteEntry{5, 5, 5}));

    // The menu background counts only with "BACK_COLOR:+".
    config().back = {0, 0, 0};
    config().menu_back = {3, 4, 5};
    palette_load();
    EXPECT_EQ(palette[0], (pc98::PaletteEntry{0, 0, 0}));
    config().back_color_on = true;
    palette_load();
    EXPECT_EQ(palette[0], (pc98::PaletteEntry{3, 4, 5}));
}

TEST_F(GrTest, PrepareClearsThePagesOfTheProgram) {
    for (auto program : {ConsoleProgram::Manager, ConsoleProgram::Address}) {
        const bool address = program == ConsoleProgram::Address;
        SCOPED_TRACE(address ? "address" : "manager");
        console_set_program(program);
        pixel(5, 5, 0) = pixel(5, 5, 1) = 7;
        pc98::machine().palette[8] = {4, 4, 4};
        gr_page_draw(1);
        gr_prepare();
        EXPECT_EQ(pixel(5, 5, 0), 0);
        EXPECT_EQ(pixel(5, 5, 1), address ? 7 : 0);
        EXPECT_EQ(pc98::machine().palette[8], pc98::PaletteEntry{});
        EXPECT_EQ(pc98::machine().drawn_page, 0);
        EXPECT_EQ(pc98::machine().graphics_on, !address);
    }
}

TEST_F(GrTest, RestoreSystemLeavesTheGraphicsOffInTheUsualColours) {
    palette_load();
    gr_page_show(1);
    gr_box(0, 0, 639, 399, 4);
    gr_restore_system();
    const pc98::Machine& m = pc98::machine();
    EXPECT_FALSE(m.graphics_on);
    EXPECT_EQ(m.shown_page, 0);
    EXPECT_EQ(pixel(100, 100), 0);
    EXPECT_EQ(m.palette[0], pc98::PaletteEntry{});
    EXPECT_EQ(m.palette[6], (pc98::PaletteEntry{15, 15, 0}));
    EXPECT_EQ(m.palette[9], (pc98::PaletteEntry{0, 0, 15}));
}

struct Span {
    int y, x1, x2;
};

struct SaveCase {
    int x1, y1, x2, y2;
    std::vector<Span> restored;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << "gr_save(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")";
}

class GrSaveArea : public GrTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(GrSaveArea, RestoresWholeBytesFromBeforeX1) {
    const SaveCase& c = GetParam();
    pc98::machine().pages[0].pixels.fill(1);
    ASSERT_EQ(gr_save(c.x1, c.y1, c.x2, c.y2), 1);
    pc98::machine().pages[0].pixels.fill(2);
    gr_restore();
    int expected = 0;
    for (const Span& s : c.restored) {
        expected += s.x2 - s.x1 + 1;
        for (int x = s.x1; x <= s.x2; ++x) EXPECT_EQ(pixel(x, s.y), 1) << x << "," << s.y;
    }
    EXPECT_EQ(painted(1).count, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrSaveArea,
    testing::Values(SaveCase{20, 10, 40, 12, {{10, 8, 39}, {11, 8, 39}, {12, 8, 39}}},
                    SaveCase{40, 12, 20, 10, {{10, 8, 39}, {11, 8, 39}, {12, 8, 39}}},
                    SaveCase{0, 0, 0, 0, {{0, 0, 7}}},
                    // The byte before the first word of a row is the end of the row above.
                    SaveCase{5, 3, 20, 3, {{2, 632, 639}, {3, 0, 23}}},
                    SaveCase{630, 399, 700, 450, {{399, 616, 631}}}));

TEST_F(GrTest, SaveSlotIsRefusedWhileBusy) {
    ASSERT_EQ(gr_save(0, 0, 100, 100), 1);
    EXPECT_EQ(gr_save(200, 200, 300, 300), 0);
    gr_restore();
    pc98::machine().pages[0].pixels.fill(6);
    gr_restore();  // empty: nothing is written
    EXPECT_EQ(pixel(0, 0), 6);
    EXPECT_EQ(gr_save(200, 200, 300, 300), 1);
}

}  // namespace
