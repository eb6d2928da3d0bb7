#include "term_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pc98 {
namespace {

// xterm's default colours 0-15.
constexpr uint8_t kXterm16[16][3] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},  {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
constexpr int kBlack = 0, kWhite = 7, kBrightWhite = 15, kBright = 8;
constexpr int kCubeLevels[] = {0, 95, 135, 175, 215, 255};

constexpr double kBasicContrast = 4.5;
constexpr double kRichContrast = 3.0;
// The share of its light a grey paper keeps in the terminal: on darker panels every text
// colour can stand out, where the window's greys leave red and blue faint.
constexpr double kGreyKept = 0.45;
// The paper of the highlight bar and of a pressed field with 256 colours and truecolor: a
// blue that no panel grey can be taken for (the window shows them a shade darker than the
// panel).
constexpr TermColour kSelectedPaper{-1, 0, 95, 135};

double linear(uint8_t level) {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const double v = static_cast<double>(i) / 255.0;
            t[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[level];
}

uint8_t level_of_linear(double light) {
    const double v = light <= 0.0031308 ? light * 12.92 : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

double luminance(const TermColour& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(const TermColour& a, const TermColour& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TermColour rgb(const Colour& c) {
    return {-1, c.r, c.g, c.b};
}

// An entry of xterm's table with the colour it shows.
TermColour table_entry(int index) {
    if (index < 16) {
        const uint8_t* c = kXterm16[index];
        return {index, c[0], c[1], c[2]};
    }
    if (index >= 232) {
        const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {index, grey, grey, grey};
    }
    const int cube = index - 16;
    return {index, static_cast<uint8_t>(kCubeLevels[cube / 36]),
            static_cast<uint8_t>(kCubeLevels[cube / 6 % 6]),
            static_cast<uint8_t>(kCubeLevels[cube % 6])};
}

int distance(const TermColour& a, const TermColour& b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// Nearest entry of the xterm 256-colour table, from its 6 x 6 x 6 cube or its grey ramp.
int nearest_256(const TermColour& c) {
    auto step = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
        return best;
    };
    const int cube = 16 + 36 * step(c.r) + 6 * step(c.g) + step(c.b);
    const int grey = 232 + std::clamp(((c.r + c.g + c.b) / 3 - 8 + 5) / 10, 0, 23);
    return distance(c, table_entry(grey)) < distance(c, table_entry(cube)) ? grey : cube;
}

// PC-98 text colours are full on or off in each component: red, green and blue in ANSI order.
int ansi_of_digital(const Colour& c) {
    return (c.r ? 1 : 0) | (c.g ? 2 : 0) | (c.b ? 4 : 0);
}

bool greyish(const Colour& c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) <= 34;
}

// The ANSI colour of a graphics colour: a grey is black or white by its light; another has
// the components that stand above the middle of its range (a pink lamp is red, not the
// white that lies nearest to it).
int hue_of(const Colour& c) {
    if (c.kind == Colour::Text) return ansi_of_digital(c);
    if (greyish(c)) return luminance(rgb(c)) > 0.5 ? kWhite : kBlack;
    const int middle = (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 2;
    return (c.r > middle ? 1 : 0) | (c.g > middle ? 2 : 0) | (c.b > middle ? 4 : 0);
}

TermColour mix(const TermColour& from, const TermColour& to, int sixteenths) {
    auto level = [&](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(a + (b - a) * sixteenths / 16);
    };
    return {-1, level(from.r, to.r), level(from.g, to.g), level(from.b, to.b)};
}

// With 256 colours and truecolor: grey papers darkened, the selected face blue.
TermColour rich_paper(const Colour& c, bool selected) {
    if (selected) return kSelectedPaper;
    if (!greyish(c)) return rgb(c);
    auto darker = [](uint8_t v) { return level_of_linear(linear(v) * kGreyKept); };
    return {-1, darker(c.r), darker(c.g), darker(c.b)};
}

// The ink moved towards white or black, each by the least that reaches the contrast, and
// of the two the one that keeps more of its colour (a red on a dark panel turns a lighter
// red, not a near black). White or black reaches 4.58:1 at least on any paper.
TermColour rich_ink(const TermColour& ink, const TermColour& paper, bool quantised) {
    auto reach = [&](const TermColour& towards) {
        TermColour c = ink;
        for (int step = 0; step <= 16; ++step) {
            c = mix(ink, towards, step);
            if (quantised) c = table_entry(nearest_256(c));
            if (contrast(c, paper) >= kRichContrast) return c;
        }
        return c;
    };
    const TermColour lighter = reach({-1, 255, 255, 255}), darker = reach({-1, 0, 0, 0});
    if (contrast(lighter, paper) < kRichContrast) return darker;
    if (contrast(darker, paper) < kRichContrast) return lighter;
    auto chroma = [](const TermColour& c) {
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    };
    return chroma(lighter) >= chroma(darker) ? lighter : darker;
}

// Eight papers: greys are black, or white when light; a selected face is white, as a
// selection shows in a terminal (black on a light panel).
int basic_paper(const Colour& c, bool selected) {
    const int hue = hue_of(c);
    if (selected) return hue == kWhite ? kBlack : kWhite;
    return hue;
}

// Text takes the bright form of its colour first, lines the plain one; the first that reads
// at 4.5:1 on the paper wins, else white or black. No red or magenta reaches that on any
// paper but black and white, so they stay off the others.
int basic_ink(const Colour& ink, int paper, bool picture) {
    const int hue = hue_of(ink);
    const TermColour on = table_entry(paper);
    const TermColour white = table_entry(kBrightWhite), black = table_entry(kBlack);
    const int fallback = contrast(white, on) >= contrast(black, on) ? kBrightWhite : kBlack;
    if (picture) return hue != paper ? hue : fallback;
    const int first = ink.kind == Colour::Text ? hue + kBright : hue;
    const int second = ink.kind == Colour::Text ? hue : hue + kBright;
    for (int candidate : {first, second})
        if (contrast(table_entry(candidate), on) >= kBasicContrast) return candidate;
    return fallback;
}

}  // namespace

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

TermPen terminal_pen(ColourMode mode, const Colour& ink, const Colour& paper, PenUse use) {
    if (mode == ColourMode::Basic8) {
        const int on = basic_paper(paper, use.selected);
        return {table_entry(basic_ink(ink, on, use.picture)), table_entry(on)};
    }
    const bool quantised = mode == ColourMode::Palette256;
    TermColour on = rich_paper(paper, use.selected);
    if (quantised) on = table_entry(nearest_256(on));
    TermColour shown = rgb(ink);
    if (quantised) shown = table_entry(nearest_256(shown));
    if (!use.picture) shown = rich_ink(shown, on, quantised);
    return {shown, on};
}

// A colour of the table goes as its entry; so does, being half as long, a truecolor one
// that is a corner of the colour cube (every component full on or off), the one part of
// the table on which every terminal agrees.
void append_colour(std::string& out, const TermColour& c, bool background) {
    if (!out.empty() && out.back() != '[') out += ';';
    if (c.index >= 0 && c.index < 16) {
        const int base = c.index < kBright ? (background ? 40 : 30) : (background ? 100 : 90);
        append_number(out, base + c.index % kBright);
        return;
    }
    auto full = [](uint8_t v) { return v == 0 || v == 255; };
    int index = c.index;
    if (index < 0 && full(c.r) && full(c.g) && full(c.b)) index = nearest_256(c);
    if (index >= 0) {
        out += background ? "48;5;" : "38;5;";
        append_number(out, index);
        return;
    }
    out += background ? "48;2;" : "38;2;";
    out += std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
}

uint8_t monochrome_flags(const Colour& ink) {
    if (ink.kind != Colour::Text) return 0;
    // By ANSI colour number: black, red, green, yellow, blue, magenta, cyan, white.
    constexpr uint8_t kFlags[8] = {0,
                                   kSgrBold | kSgrUnderline,
                                   kSgrBold | kSgrUnderline,
                                   kSgrBold,
                                   kSgrUnderline,
                                   kSgrBold,
                                   kSgrUnderline,
                                   0};
    return kFlags[ansi_of_digital(ink)];
}

bool is_picture_glyph(char32_t glyph) {
    return glyph >= 0x2500 && glyph <= 0x259F;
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

const char* colour_mode_name(ColourMode mode) {
    switch (mode) {
        case ColourMode::Truecolor:
            return "truecolor";
        case ColourMode::Palette256:
            return "256";
        case ColourMode::Basic8:
            return "8";
        case ColourMode::Monochrome:
            break;
    }
    return "monochrome";
}

}  // namespace pc98
