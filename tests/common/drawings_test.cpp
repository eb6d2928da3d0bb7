// The figures the console library notes beside the pixels: what each drawing call notes,
// and that they follow the pixels through clearing, painting over, and the dialogs' save
// and restore.
#include "drawings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "config.h"
#include "console.h"
#include "frames.h"
#include "gr.h"
#include "popup.h"
#include "title_art.h"
#include "txt.h"

namespace {

using pc98::Figure;

std::vector<pc98::Drawing>& figures(int page = 0) {
    return pc98::machine().pages[static_cast<size_t>(page)].drawings;
}

std::vector<Figure> kinds() {
    std::vector<Figure> out;
    for (const pc98::Drawing& d : figures()) out.push_back(d.figure);
    return out;
}

class DrawingsTest : public testing::Test {
  protected:
    void SetUp() override {
        pc98::machine_reset();
        config_reset();
        txt_restore();
        gr_restore();
        console_set_program(ConsoleProgram::Manager);
    }
    void TearDown() override {
        txt_restore();
        gr_restore();
    }
};

TEST_F(DrawingsTest, AButtonIsAFaceAndALampAndStaysOneWhenPressedAndReleased) {
    button_off(271, 92, 431, 116);
    EXPECT_EQ(kinds(), (std::vector<Figure>{Figure::Face, Figure::Lamp}));
    button_on(271, 92, 431, 116);
    button_off(271, 92, 431, 116);
    button_on(271, 92, 431, 116);
    ASSERT_EQ(kinds(), (std::vector<Figure>{Figure::Face, Figure::Lamp}));
    EXPECT_EQ(figures()[0].colour, 15);
    EXPECT_EQ(figures()[1].colour, 6);

    config().flat_frames = true;  // flat buttons are only their panel
    pc98::machine_reset();
    button_off(271, 92, 431, 116);
    EXPECT_EQ(kinds(), (std::vector<Figure>{Figure::Panel}));
}

TEST_F(DrawingsTest, TitleArtIsNotedWithItsLettersOverItsCells) {
    const TitleWord weekly = title_word("Weekly");
    draw_title_art(15, weekly.first_cell, weekly.cells - 1);
    ASSERT_EQ(figures().size(), 1u);
    const pc98::Drawing& d = figures()[0];
    EXPECT_EQ(d.figure, Figure::Title);
    EXPECT_EQ(std::string(d.words.data()), "Weekly");
    EXPECT_EQ(d.colour, 5);
    EXPECT_EQ(d.x1, 112);
    EXPECT_EQ(d.x2, 112 + 3 * 32 - 1);
    EXPECT_EQ(d.y1, 16);
}

TEST_F(DrawingsTest, ClearingAndPaintingOverRemoveWhatTheyCover) {
    frame_panel(15, 13, 39, 35);      // upper half
    frame_raised(15, 204, 623, 388);  // lower half
    groove_h(40, 300, 200, 300);
    gr_page_draw(1);
    frame_panel(15, 13, 39, 35);
    gr_page_draw(0);

    gr_box(30, 290, 220, 310, 0);  // over the groove only
    EXPECT_EQ(kinds(), (std::vector<Figure>{Figure::Panel, Figure::Raised}));
    gr_clear(1);  // the upper half
    EXPECT_EQ(kinds(), (std::vector<Figure>{Figure::Raised}));
    gr_clear(0);
    EXPECT_TRUE(figures().empty());
    EXPECT_EQ(figures(1).size(), 1u) << "the other page keeps its own";
}

TEST_F(DrawingsTest, ADialogTakesTheFiguresUnderItAwayAndGivesThemBack) {
    draw_main_frame();
    const std::vector<pc98::Drawing> before = figures();
    {
        const StandardBox box;
        EXPECT_NE(figures(), before);
        EXPECT_EQ(std::count_if(figures().begin(), figures().end(),
                                [](const pc98::Drawing& d) { return d.figure == Figure::Shadow; }),
                  2);
    }
    std::vector<pc98::Drawing> after = figures();
    auto order = [](const pc98::Drawing& a, const pc98::Drawing& b) {
        return std::tie(a.y1, a.x1, a.figure) < std::tie(b.y1, b.x1, b.figure);
    };
    std::vector<pc98::Drawing> expected = before;
    std::sort(after.begin(), after.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    EXPECT_EQ(after, expected);
}

}  // namespace
