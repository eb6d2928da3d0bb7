#include "frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "config.h"
#include "gr.h"
#include "machine.h"
#include "support/screen_cells.h"
#include "txt.h"

namespace {

uint8_t pixel(int x, int y) {
    return pc98::machine().pages[0].pixels[static_cast<size_t>(y * pc98::kWidth + x)];
}

// Every style is drawn on a page filled with colour 9, so that untouched pixels show.
constexpr uint8_t kUntouched = 9;

struct Probe {
    int x, y;
    int colour;
};

struct Rect {
    int x1, y1, x2, y2;
};
constexpr Rect kBox{100, 50, 260, 74};
constexpr Rect kRow{100, 50, 260, 50};
constexpr Rect kColumn{100, 50, 100, 74};

struct StyleCase {
    const char* name;
    void (*draw)(int, int, int, int);
    bool flat;
    Rect at;
    std::vector<Probe> probes;
};

class FrameStyles : public testing::TestWithParam<StyleCase> {
  protected:
    void SetUp() override {
        pc98::machine_reset();
        config_reset();
        pc98::machine().pages[0].pixels.fill(kUntouched);
    }
};

TEST_P(FrameStyles, DrawsItsLines) {
    const StyleCase& c = GetParam();
    config().flat_frames = c.flat;
    c.draw(c.at.x1, c.at.y1, c.at.x2, c.at.y2);
    for (const Probe& p : c.probes)
        EXPECT_EQ(pixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
}

// With flat frames the dark colour is 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameStyles,
    testing::Values(
        StyleCase{"raised",
                  frame_raised,
                  false,
                  kBox,
                  {{100, 60, 2}, {150, 50, 2}, {260, 60, 1}, {150, 74, 1}}},
        StyleCase{
            "raised_flat", frame_raised, true, kBox, {{100, 60, 2}, {260, 60, 2}, {150, 74, 2}}},
        StyleCase{"sunken", frame_sunken, false, kBox, {{100, 60, 1}, {150, 50, 1}, {260, 60, 2}}},
        StyleCase{"panel",
                  frame_panel,
                  false,
                  kBox,
                  {{100, 60, 4}, {101, 60, 4}, {259, 60, 3}, {150, 73, 3}, {102, 60, kUntouched}}},
        StyleCase{"panel_flat",
                  frame_panel,
                  true,
                  kBox,
                  {{100, 60, 4}, {260, 60, 4}, {101, 60, kUntouched}}},
        StyleCase{"panel_in",
                  frame_panel_in,
                  false,
                  kBox,
                  {{100, 60, 3}, {260, 60, 4}, {101, 60, 3}, {259, 60, 3}, {150, 51, 3}}},
        StyleCase{"button_off",
                  button_off,
                  false,
                  kBox,
                  {{98, 60, 1},
                   {262, 60, 1},
                   {100, 60, 4},
                   {150, 60, 0},
                   {120, 58, 1},
                   {132, 64, 2},
                   {122, 60, 7},
                   {130, 64, 7}}},
        StyleCase{
            "button_off_flat",
            button_off,
            true,
            kBox,
            {{98, 60, kUntouched}, {100, 60, 4}, {150, 60, kUntouched}, {122, 60, kUntouched}}},
        StyleCase{"button_on",
                  button_on,
                  false,
                  kBox,
                  {{100, 60, 3}, {150, 60, 15}, {120, 60, 1}, {126, 62, 6}, {98, 60, kUntouched}}},
        StyleCase{"button_on_flat",
                  button_on,
                  true,
                  kBox,
                  {{100, 60, 4}, {150, 60, kUntouched}, {126, 62, kUntouched}}},
        StyleCase{
            "groove_h", groove_h, false, kRow, {{150, 49, 3}, {150, 50, kUntouched}, {150, 51, 4}}},
        StyleCase{"groove_h_flat",
                  groove_h,
                  true,
                  kRow,
                  {{150, 49, kUntouched}, {150, 50, 2}, {150, 51, kUntouched}}},
        StyleCase{"groove_v",
                  groove_v,
                  false,
                  kColumn,
                  {{99, 60, 3}, {100, 60, kUntouched}, {101, 60, 4}}},
        StyleCase{"groove_v_flat", groove_v, true, kColumn, {{99, 60, kUntouched}, {100, 60, 2}}}),
    [](const testing::TestParamInfo<StyleCase>& p) { return std::string(p.param.name); });

TEST(MainScreen, FrameAndModeMenuArea) {
    pc98::machine_reset();
    config_reset();
    draw_main_frame();
    EXPECT_EQ(pixel(327, 252), 4) << "last panel of the main frame";
    EXPECT_EQ(pixel(15, 204), 2) << "raised frame of the lower half";
    EXPECT_EQ(pixel(295, 102), 7) << "lamp of the first button";

    gr_box(300, 100, 400, 110, 15);  // a lit button face
    gr_box(300, 56, 310, 60, 5);     // the menu title
    txt_print(34, 4, kRed, "menu text", kReverse);
    draw_mode_menu_area();

    EXPECT_EQ(char_word(pc98::machine().text, 34, 4), pc98::kBlankCell);
    EXPECT_EQ(attr_at(pc98::machine().text, 34, 4), pc98::kAttrDefault);
    EXPECT_EQ(pixel(350, 105), 0);
    EXPECT_EQ(pixel(305, 58), 0);
}

}  // namespace
