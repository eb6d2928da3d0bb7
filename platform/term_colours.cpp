#include "term_colours.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pc98 {
namespace {

int ansi_of_digital(const Colour& c) {
    return (c.r ? 1 : 0) | (c.g ? 2 : 0) | (c.b ? 4 : 0);
}

int distance(int r1, int g1, int b1, int r2, int g2, int b2) {
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// Nearest entry of the xterm 256-colour table, from its 6 x 6 x 6 cube or its grey ramp.
int nearest_256(const Colour& c) {
    static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    auto step = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
        return best;
    };
    int ri = step(c.r), gi = step(c.g), bi = step(c.b);
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cube_distance = distance(c.r, c.g, c.b, kLevels[ri], kLevels[gi], kLevels[bi]);
    int grey_index = std::clamp(((c.r + c.g + c.b) / 3 - 8 + 5) / 10, 0, 23);
    int grey = 8 + 10 * grey_index;
    return distance(c.r, c.g, c.b, grey, grey, grey) < cube_distance ? 232 + grey_index : cube;
}

// Nearest of the eight ANSI colours as xterm shows them by default.
int nearest_ansi(const Colour& c) {
    static constexpr uint8_t kAnsi[8][3] = {{0, 0, 0},     {205, 0, 0},    {0, 205, 0},
                                            {205, 205, 0}, {0, 0, 238},    {205, 0, 205},
                                            {0, 205, 205}, {229, 229, 229}};
    int best = 0;
    for (int i = 1; i < 8; ++i) {
        if (distance(c.r, c.g, c.b, kAnsi[i][0], kAnsi[i][1], kAnsi[i][2]) <
            distance(c.r, c.g, c.b, kAnsi[best][0], kAnsi[best][1], kAnsi[best][2]))
            best = i;
    }
    return best;
}

// The colour of an entry of the xterm 256-colour table from its cube or its grey ramp.
Colour colour_of_256(int index) {
    static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {Colour::Graphics, grey, grey, grey};
    }
    const int cube = index - 16;
    return {Colour::Graphics, static_cast<uint8_t>(kLevels[cube / 36]),
            static_cast<uint8_t>(kLevels[cube / 6 % 6]), static_cast<uint8_t>(kLevels[cube % 6])};
}

// A colour the 256-colour table holds exactly (the text colours: every component full on or
// off) is sent as its entry, which is half as long; others as red, green and blue. Only the
// corners of the colour cube are relied on: every terminal's table agrees on them, while
// the grey ramp differs from one to the next.
void append_truecolor(std::string& out, const Colour& c, bool background) {
    const int index = nearest_256(c);
    const Colour near = colour_of_256(index);
    auto full = [](uint8_t v) { return v == 0 || v == 255; };
    if (index < 232 && near.r == c.r && near.g == c.g && near.b == c.b && full(c.r) && full(c.g) &&
        full(c.b)) {
        out += background ? "48;5;" : "38;5;";
        append_number(out, index);
        return;
    }
    out += background ? "48;2;" : "38;2;";
    out += std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
}

void append_256(std::string& out, const Colour& c, bool background) {
    out += background ? "48;5;" : "38;5;";
    append_number(out, nearest_256(c));
}

// Papers in eight colours; inks are chosen with their paper (basic8_ink).
void append_basic8(std::string& out, const Colour& c, bool background) {
    append_number(out, (background ? 40 : 30) + nearest_ansi(c));
}

// By ColourMode, in its order.
constexpr void (*kAppendColour[])(std::string&, const Colour&, bool) = {append_truecolor,
                                                                        append_256, append_basic8};

}  // namespace
void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// Text in the bright set (except black, which bright would turn grey); an ink that would take
// its paper's colour becomes white on a dark paper and black on a light one.
int basic8_ink(const Colour& ink, const Colour& paper) {
    const int on = nearest_ansi(paper);
    const int colour = ink.kind == Colour::Text ? ansi_of_digital(ink) : nearest_ansi(ink);
    if (colour == on) {
        constexpr bool kDark[8] = {true, true, false, false, true, true, false, false};
        return kDark[on] ? 97 : 30;
    }
    if (ink.kind != Colour::Text) return 30 + colour;
    return colour == 0 ? 30 : 90 + colour;
}

void append_colour(std::string& out, ColourMode mode, const Colour& c, bool background) {
    if (!out.empty() && out.back() != '[') out += ';';
    kAppendColour[static_cast<size_t>(mode)](out, c, background);
}

ColourMode colour_mode_from_environment() {
    if (const char* no_colour = std::getenv("NO_COLOR"); no_colour && *no_colour)
        return ColourMode::Monochrome;
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm && (!std::strcmp(colorterm, "truecolor") || !std::strcmp(colorterm, "24bit")))
        return ColourMode::Truecolor;
    const char* term = std::getenv("TERM");
    if (term && std::strstr(term, "256color")) return ColourMode::Palette256;
    return ColourMode::Basic8;
}

}  // namespace pc98
