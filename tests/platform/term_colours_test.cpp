// The terminal's colours measured as a reader sees them: WCAG contrast with xterm's default
// colours, for every ink the programs draw text in on every paper they can lie on.
#include "term_colours.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <vector>

namespace pc98 {
namespace {

using Rgb = std::array<int, 3>;

// xterm's defaults: its sixteen colours, its 6 x 6 x 6 cube and its grey ramp.
constexpr Rgb kXterm16[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                              {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                              {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                              {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

Rgb xterm_shows(const TermColour& c) {
    if (c.index < 0) return {c.r, c.g, c.b};
    if (c.index < 16) return kXterm16[c.index];
    if (c.index >= 232) {
        const int grey = 8 + 10 * (c.index - 232);
        return {grey, grey, grey};
    }
    auto level = [](int step) { return step == 0 ? 0 : 55 + 40 * step; };
    const int cube = c.index - 16;
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

double luminance(const Rgb& c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

double contrast(const Rgb& a, const Rgb& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour text(int ansi) {
    auto on = [&](int bit) { return static_cast<uint8_t>(ansi & bit ? 255 : 0); };
    return {Colour::Text, on(1), on(2), on(4)};
}

Colour graphics(int r, int g, int b) {
    return {Colour::Graphics, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
            static_cast<uint8_t>(b)};
}

// Text colours, and palette colours as title letters take them.
std::vector<Colour> inks() {
    std::vector<Colour> all;
    for (int ansi = 0; ansi < 8; ++ansi) all.push_back(text(ansi));
    for (int r = 0; r < 16; r += 5)
        for (int g = 0; g < 16; g += 5)
            for (int b = 0; b < 16; b += 5) all.push_back(graphics(r * 17, g * 17, b * 17));
    return all;
}

// Every palette colour, and every grey (the shades of panels and bands lie between levels).
std::vector<Colour> papers() {
    std::vector<Colour> all;
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) all.push_back(graphics(r * 17, g * 17, b * 17));
    for (int grey = 0; grey < 256; ++grey) all.push_back(graphics(grey, grey, grey));
    return all;
}

struct Depth {
    ColourMode mode;
    double least;
    int first_index, last_ink, last_paper;  // the table entries it may use; -1: any rgb
};

void PrintTo(const Depth& d, std::ostream* os) {
    *os << "at least " << d.least << ":1";
}

class EveryPair : public testing::TestWithParam<Depth> {};

TEST_P(EveryPair, ReadsAtTheContrastOfItsDepth) {
    const Depth& d = GetParam();
    const std::vector<Colour> all_inks = inks(), all_papers = papers();
    int failures = 0;
    std::ostringstream first;
    auto fail = [&](const Colour& ink, const Colour& paper, bool selected, const char* why) {
        if (failures++ == 0)
            first << why << ": ink " << int(ink.r) << "," << int(ink.g) << "," << int(ink.b)
                  << (ink.kind == Colour::Text ? " (text)" : "") << " on " << int(paper.r) << ","
                  << int(paper.g) << "," << int(paper.b) << (selected ? " selected" : "");
    };
    auto in_table = [&](const TermColour& c, int last) {
        return d.first_index < 0 || (c.index >= d.first_index && c.index <= last);
    };
    for (bool selected : {false, true}) {
        for (const Colour& paper : all_papers) {
            for (const Colour& ink : all_inks) {
                const TermPen pen = terminal_pen(d.mode, ink, paper, {false, selected});
                if (!in_table(pen.ink, d.last_ink) || !in_table(pen.paper, d.last_paper)) {
                    fail(ink, paper, selected, "outside the table");
                    continue;
                }
                const Rgb shown_ink = xterm_shows(pen.ink), shown_paper = xterm_shows(pen.paper);
                if (contrast(shown_ink, shown_paper) < d.least) fail(ink, paper, selected, "faint");
                // Red and magenta read on black and white only.
                const bool reddish = pen.ink.index % 8 == 1 || pen.ink.index % 8 == 5;
                if (d.mode == ColourMode::Basic8 && reddish && pen.paper.index != 0 &&
                    pen.paper.index != 7)
                    fail(ink, paper, selected, "red or magenta on a colour");
            }
        }
    }
    EXPECT_EQ(failures, 0) << first.str();
}

std::string depth_name(const testing::TestParamInfo<Depth>& p) {
    switch (p.param.mode) {
        case ColourMode::Truecolor:
            return "Truecolor";
        case ColourMode::Palette256:
            return "Palette256";
        default:
            return "Basic8";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, EveryPair,
                         testing::Values(Depth{ColourMode::Basic8, 4.5, 0, 15, 7},
                                         Depth{ColourMode::Palette256, 3.0, 16, 255, 255},
                                         Depth{ColourMode::Truecolor, 3.0, -1, 0, 0}),
                         depth_name);

// Legible is not enough: Sundays stay red, Saturdays cyan, events yellow. On black and on
// every grey of the window's panels, bands and frames, with 256 colours and truecolor a
// text colour keeps its hue (the components that were on stay the strongest); in eight
// colours, where those greys are black, the bright colours of xterm are used as they are.
TEST(TerminalPen, TextKeepsItsColour) {
    for (int grey = 0; grey <= 170; ++grey) {
        const Colour panel = graphics(grey, grey, grey);
        for (int ansi = 1; ansi < 7; ++ansi) {
            for (ColourMode mode : {ColourMode::Palette256, ColourMode::Truecolor}) {
                const Rgb shown = xterm_shows(terminal_pen(mode, text(ansi), panel, {}).ink);
                const int strongest = std::max({shown[0], shown[1], shown[2]});
                for (size_t channel = 0; channel < 3; ++channel)
                    EXPECT_EQ(shown[channel] == strongest, (ansi >> channel & 1) != 0)
                        << "colour " << ansi << " on grey " << grey;
            }
            if (ansi == 4) continue;  // no blue reads at 4.5:1 on black
            EXPECT_EQ(terminal_pen(ColourMode::Basic8, text(ansi), panel, {}).ink.index, 8 + ansi)
                << "colour " << ansi << " on grey " << grey;
        }
    }
}

// The highlight bar and a pressed field stand apart from every panel grey: blue with 256
// colours and truecolor, and in eight colours the one of black and white the panel is not.
TEST(TerminalPen, SelectedFacesAreNoPanelGrey) {
    for (ColourMode mode : {ColourMode::Basic8, ColourMode::Palette256, ColourMode::Truecolor}) {
        for (int grey = 0; grey < 256; ++grey) {
            const Colour face = graphics(grey, grey, grey);
            const TermColour selected = terminal_pen(mode, text(7), face, {false, true}).paper;
            const TermColour panel = terminal_pen(mode, text(7), face, {}).paper;
            if (mode == ColourMode::Basic8) {
                EXPECT_NE(selected.index, panel.index) << grey;
                continue;
            }
            const Rgb shown = xterm_shows(selected);
            EXPECT_GE(
                std::max({shown[0], shown[1], shown[2]}) - std::min({shown[0], shown[1], shown[2]}),
                48)
                << grey;
        }
    }
}

}  // namespace
}  // namespace pc98
