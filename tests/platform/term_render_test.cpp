// The renderer's output is fed to libvterm, a real terminal emulator, and the test reads its
// cells back.
#include "term_render.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include "encoding.h"

namespace pc98 {
namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << '(' << c.r << ',' << c.g << ',' << c.b << ')';
}

struct ReadCell {
    std::string text;
    Rgb fg, bg;
    bool reverse, underline, blink, bold;
};

class Emulator {
  public:
    Emulator(int columns, int lines) : vt_(vterm_new(lines, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // column and line 1-based, as the PC-98 counts them.
    ReadCell cell(int column, int line) const {
        VTermScreenCell c;
        vterm_screen_get_cell(screen_, VTermPos{line - 1, column - 1}, &c);
        ReadCell out;
        // libvterm gives 0 for an erased cell and ~0 for the right half of a wide glyph.
        if (c.chars[0] == 0)
            out.text = " ";
        else if (c.chars[0] != ~uint32_t{0})
            append_utf8(out.text, c.chars[0]);
        out.fg = rgb(c.fg);
        out.bg = rgb(c.bg);
        out.reverse = c.attrs.reverse;
        out.underline = c.attrs.underline;
        out.blink = c.attrs.blink;
        out.bold = c.attrs.bold;
        return out;
    }

    std::string row(int line, int from = 1, int to = 80) const {
        std::string s;
        for (int column = from; column <= to; ++column) s += cell(column, line).text;
        return s;
    }

    std::pair<int, int> cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return {pos.col + 1, pos.row + 1};
    }

  private:
    Rgb rgb(VTermColor c) const {
        vterm_screen_convert_color_to_rgb(screen_, &c);
        return {c.rgb.red, c.rgb.green, c.rgb.blue};
    }

    VTerm* vt_;
    VTermScreen* screen_;
};

// Writes Shift-JIS text into text VRAM the way the console library stores it.
void put(Machine& m, int column, int line, std::string_view sjis, uint8_t attr = kAttrDefault) {
    int i = cell_index(column, line);
    for (size_t k = 0; k < sjis.size(); ++k) {
        uint8_t b = static_cast<uint8_t>(sjis[k]);
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
        if (!lead) {
            m.text.attrs[i] = attr;
            m.text.chars[i++] = b;
            continue;
        }
        uint8_t row, col;
        sjis_to_jis(b, static_cast<uint8_t>(sjis[++k]), row, col);
        uint16_t word = static_cast<uint16_t>(col << 8 | (row - 0x20));
        m.text.attrs[i] = attr;
        m.text.chars[i++] = word;
        if (!jis_row_is_half_width(row)) {
            m.text.attrs[i] = attr;
            m.text.chars[i++] = word | 0x8000;
        }
    }
}

void pixels_box(Machine& m, int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            m.pages[0].pixels[y * kWidth + x] = static_cast<uint8_t>(colour);
}

// One-pixel outline: left and top in c1, right and bottom in c2, drawn in that order.
void pixels_edges(Machine& m, int x1, int y1, int x2, int y2, int c1, int c2) {
    pixels_box(m, x1, y1, x1, y2, c1);
    pixels_box(m, x1, y1, x2, y1, c1);
    pixels_box(m, x2, y1, x2, y2, c2);
    pixels_box(m, x1, y2, x2, y2, c2);
}

Rgb level(int l) {
    return {l * 17, l * 17, l * 17};
}

// The grey of palette level l as a paper in truecolor: darker than the window's.
Rgb paper_level(int l) {
    const auto v = static_cast<uint8_t>(l * 17);
    const TermColour c =
        terminal_pen(ColourMode::Truecolor, {}, {Colour::Graphics, v, v, v}, {}).paper;
    return {c.r, c.g, c.b};
}

uint8_t attr_of(int colour, int effect = 0) {
    return static_cast<uint8_t>(colour * 32 + effect + 1);
}

class TermRenderTest : public testing::Test {
  protected:
    void SetUp() override {
        term_ = std::make_unique<Emulator>(80, 25);
        machine_reset();
        m().palette[0] = {6, 6, 6};
        m().palette[1] = {2, 2, 2};
        m().palette[2] = {10, 10, 10};
        m().palette[3] = {4, 4, 4};
        m().palette[4] = {9, 9, 9};
        m().palette[7] = {0, 15, 0};
    }
    static Machine& m() { return machine(); }

    // Renders and feeds the emulator; returns the bytes of this render.
    std::string render() {
        std::string out;
        renderer.render(m(), out);
        term_->feed(out);
        return out;
    }

    TermRenderer renderer{ColourMode::Truecolor};
    Emulator& term() { return *term_; }
    std::unique_ptr<Emulator> term_;
};

TEST_F(TermRenderTest, NothingChangedSendsNothing) {
    put(m(), 3, 2, "\x8A\xBF\x8E\x9A abc");
    m().cursor = {true, 10, 5, CursorForm::Underline};
    EXPECT_FALSE(render().empty());
    EXPECT_EQ(render(), "");
    EXPECT_EQ(term().row(2, 3, 10), "漢字 abc");
}

TEST_F(TermRenderTest, OneChangedCellSendsOnlyThatCell) {
    TermRenderer basic(ColourMode::Basic8);
    std::string out;
    basic.render(m(), out);
    m().text.chars[cell_index(10, 5)] = 'A';
    out.clear();
    basic.render(m(), out);
    EXPECT_EQ(out, "\x1b[5;10H\x1b[97mA");

    render();
    m().text.chars[cell_index(40, 12)] = 'B';
    std::string one = render();
    EXPECT_LE(one.size(), 40u) << one;
    EXPECT_EQ(term().cell(40, 12).text, "B");
    EXPECT_EQ(term().cell(41, 12).text, " ");
}

struct ColourCase {
    int colour;
    bool red, green, blue;  // the components that are on
    const char* sgr8;       // its ink on black
};

class TextColour : public TermRenderTest, public testing::WithParamInterface<ColourCase> {};

// The PC-98 numbers its colour bits blue, red, green; ANSI numbers them red, green, blue.
// The colours may be made lighter to be read on their paper, but keep their components.
TEST_P(TextColour, FollowsThePc98BitOrder) {
    const ColourCase& c = GetParam();
    m().graphics_on = false;
    put(m(), 1, 1, "X", attr_of(c.colour));
    render();
    const Rgb fg = term().cell(1, 1).fg;
    const int strongest = std::max({fg.r, fg.g, fg.b});
    EXPECT_EQ(fg.r == strongest, c.red) << fg;
    EXPECT_EQ(fg.g == strongest, c.green) << fg;
    EXPECT_EQ(fg.b == strongest, c.blue) << fg;

    TermRenderer basic(ColourMode::Basic8);
    std::string out;
    basic.render(m(), out);
    EXPECT_NE(out.find(c.sgr8), std::string::npos) << c.sgr8 << " in " << out;
}

INSTANTIATE_TEST_SUITE_P(Table, TextColour,
                         testing::Values(ColourCase{1, false, false, true,
                                                    "[97m"},  // no blue reads on black
                                         ColourCase{2, true, false, false, "[91m"},
                                         ColourCase{4, false, true, false, "[92m"},
                                         ColourCase{5, false, true, true, "[96m"},
                                         ColourCase{6, true, true, false, "[93m"},
                                         ColourCase{7, true, true, true, "[97m"}));

TEST_F(TermRenderTest, EffectsBecomeSgrAndHiddenCellsAreBlank) {
    put(m(), 1, 1, "R", attr_of(7, 4));
    put(m(), 2, 1, "U", attr_of(7, 8));
    put(m(), 3, 1, "K", attr_of(7, 2));
    put(m(), 4, 1, "H", 0xE0);  // visible bit clear
    render();
    EXPECT_TRUE(term().cell(1, 1).reverse);
    EXPECT_TRUE(term().cell(2, 1).underline);
    EXPECT_TRUE(term().cell(3, 1).blink);
    EXPECT_FALSE(term().cell(3, 1).reverse);
    EXPECT_EQ(term().cell(4, 1).text, " ");

    put(m(), 1, 1, "R", attr_of(7));
    render();
    EXPECT_FALSE(term().cell(1, 1).reverse);
}

// The widths come from the Shift-JIS codes: a two-cell box line that the terminal takes as
// narrow, and the one-cell PC-98 rows, must not shift what follows.
TEST_F(TermRenderTest, WidthsComeFromTheCellsNotTheTerminal) {
    put(m(), 1, 3,
        "\x8A\xBF\x84\xAA"
        "A\x86\x44"
        "B\x83\xBF"
        "C\x81\x9A"
        "D");
    render();
    EXPECT_EQ(term().cell(1, 3).text, "漢");
    EXPECT_EQ(term().cell(3, 3).text, "━");
    EXPECT_EQ(term().cell(4, 3).text, " ");
    EXPECT_EQ(term().cell(5, 3).text, "A");
    EXPECT_EQ(term().cell(6, 3).text, "━");  // row 2Bh: one cell
    EXPECT_EQ(term().cell(7, 3).text, "B");
    EXPECT_EQ(term().cell(8, 3).text, "α");
    EXPECT_EQ(term().cell(10, 3).text, "C");
    EXPECT_EQ(term().cell(11, 3).text, "★");
    EXPECT_EQ(term().cell(13, 3).text, "D");

    // One-cell ¥ and ‾ are ambiguous too; a change after them still lands in place.
    put(m(), 1, 4, "\\~E");
    render();
    EXPECT_EQ(term().row(4, 1, 3), "¥‾E");
}

// Two-cell characters whose glyph is of ambiguous width, one per case.
struct AmbiguousCase {
    const char* sjis;
    const char* utf8;
};

class AmbiguousTwoCell : public TermRenderTest,
                         public testing::WithParamInterface<AmbiguousCase> {};

// A narrow terminal gets the right cell blanked and the cursor placed after the glyph; one
// that draws ambiguous glyphs wide gets the glyph and the next character straight on.
TEST_P(AmbiguousTwoCell, FixUpOnlyWhereTheyAreNarrow) {
    put(m(), 5, 3, std::string(GetParam().sjis) + "Z");
    const std::string narrow = render();
    const std::string glyph_then_z = std::string(GetParam().utf8) + "Z";
    EXPECT_EQ(narrow.find(glyph_then_z), std::string::npos) << narrow;
    EXPECT_EQ(term().cell(7, 3).text, "Z");

    renderer.set_ambiguous_width(AmbiguousWidth::Wide);
    const std::string wide = render();
    EXPECT_NE(wide.find(glyph_then_z), std::string::npos) << wide;
}

INSTANTIATE_TEST_SUITE_P(Glyphs, AmbiguousTwoCell,
                         testing::Values(AmbiguousCase{"\x81\x9B", "○"},
                                         AmbiguousCase{"\x81\xA8", "→"},
                                         AmbiguousCase{"\x87\x40", "①"},
                                         AmbiguousCase{"\x87\x54", "Ⅰ"},
                                         AmbiguousCase{"\x84\x9F", "─"}));

// Where ambiguous glyphs are wide, no one-cell character may use one: each would push the
// rest of its row one cell right. Lines go in the DEC line set instead, which draws them one
// cell wide; each frame leaves the terminal in ASCII, and a narrow terminal is never sent a
// set.
TEST_F(TermRenderTest, WideAmbiguousTerminalsGetLinesInTheLineSet) {
    auto ascii_only = [](const std::string& out) {
        return std::all_of(out.begin(), out.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    // Ends in ASCII, and writes no space in the line set, where mlterm draws no blank.
    auto ends_in_ascii = [](const std::string& out) {
        const size_t lines = out.rfind("\x1b(0");
        bool in_set = false;
        for (size_t k = 0; k < out.size(); ++k) {
            if (out.compare(k, 3, "\x1b(0") == 0 || out.compare(k, 3, "\x1b(B") == 0)
                in_set = out[k + 2] == '0';
            if (in_set && out[k] == ' ') return false;
        }
        return lines != std::string::npos && !in_set;
    };
    auto corners = [&] {
        return term().cell(2, 2).text + term().cell(78, 2).text + term().cell(2, 13).text +
               term().cell(78, 13).text;
    };
    m().pages[0].drawings.push_back({Figure::Raised, 8, 16, 616, 200});
    pixels_edges(m(), 8, 16, 616, 200, 2, 1);
    pixels_edges(m(), 500, 300, 600, 380, 2, 1);   // a free frame: traced
    put(m(), 3, 4, "\x86\x44\x86\x46\x86\x52~x");  // ━ ┃ ┏ ‾
    put(m(), 3, 6, "\x86\x44  \x86\x46");          // ━  ┃
    const std::string narrow = render();
    EXPECT_EQ(narrow.find("\x1b("), std::string::npos);
    EXPECT_EQ(corners(), "┌┐└┘");

    renderer.set_ambiguous_width(AmbiguousWidth::Wide);
    std::string out = render();
    EXPECT_TRUE(ascii_only(out)) << out;
    EXPECT_TRUE(ends_in_ascii(out)) << out;
    EXPECT_EQ(corners(), "┌┐└┘");
    EXPECT_EQ(term().row(4, 3, 7), "─│┌~x");
    EXPECT_EQ(term().row(6, 2, 6), "│─  │");
    EXPECT_EQ(term().cell(63, 19).text, "┌") << "the traced frame";

    // Changes beside lines: letters of the set go as letters, a new line as a line.
    put(m(), 3, 5, "qx");
    out = render();
    EXPECT_EQ(out.find("\x1b("), std::string::npos) << out;
    EXPECT_EQ(term().row(5, 2, 4), "│qx");
    m().pages[0].drawings.push_back({Figure::Groove, 8, 128, 616, 128});
    out = render();
    EXPECT_TRUE(ends_in_ascii(out)) << out;
    EXPECT_EQ(term().cell(2, 9).text + term().cell(30, 9).text + term().cell(78, 9).text, "├─┤");
    EXPECT_EQ(term().row(5, 2, 4), "│qx");

    // A frame cut short may have left the terminal in the line set.
    put(m(), 60, 1, "lines");
    term().feed("\x1b(0");
    renderer.invalidate();
    out = render();
    EXPECT_TRUE(ends_in_ascii(out)) << out;
    EXPECT_EQ(term().row(4, 3, 7), "─│┌~x");
    EXPECT_EQ(term().row(5, 2, 4), "│qx");
    EXPECT_EQ(term().row(1, 60, 64), "lines");
}

// A terminal that draws the line set two cells wide as well (xterm -cjk_width) gets its
// lines in ASCII.
TEST_F(TermRenderTest, AWideLineSetGetsLinesInAscii) {
    m().pages[0].drawings.push_back({Figure::Raised, 8, 16, 400, 200});
    m().pages[0].drawings.push_back({Figure::Groove, 8, 128, 400, 128});
    pixels_edges(m(), 8, 16, 400, 200, 2, 1);
    put(m(), 3, 4, "\x86\x44\x86\x46q");  // ━ ┃
    renderer.set_ambiguous_width(AmbiguousWidth::Wide, false);
    const std::string out = render();
    EXPECT_EQ(out.find("\x1b("), std::string::npos) << out;
    EXPECT_TRUE(std::all_of(out.begin(), out.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_EQ(term().cell(2, 2).text + term().cell(51, 2).text + term().cell(2, 13).text +
                  term().cell(51, 13).text,
              "++++");
    EXPECT_EQ(term().cell(2, 9).text + term().cell(30, 9).text + term().cell(51, 9).text, "+-+");
    EXPECT_EQ(term().row(4, 2, 5), "|-|q");
}

TEST_F(TermRenderTest, TwentyFourLinesLeaveOutAnEmptyFirstOrLastLine) {
    Emulator short_term(80, 24);
    renderer.resize(80, 24);
    put(m(), 1, 2, "second");
    put(m(), 1, 25, "last");
    std::string out;
    renderer.render(m(), out);
    short_term.feed(out);
    EXPECT_EQ(short_term.row(1, 1, 6), "second");
    EXPECT_EQ(short_term.row(24, 1, 4), "last");
    EXPECT_FALSE(renderer.asks_for_room());

    put(m(), 1, 1, "first");  // now the screen needs all 25 lines
    out.clear();
    renderer.render(m(), out);
    short_term.feed(out);
    EXPECT_EQ(short_term.row(1, 1, 14), "Please enlarge");
    EXPECT_TRUE(renderer.asks_for_room());

    put(m(), 1, 25, "    ");
    out.clear();
    renderer.render(m(), out);
    short_term.feed(out);
    EXPECT_EQ(short_term.row(1, 1, 5), "first");
    EXPECT_EQ(short_term.row(2, 1, 6), "second");
    EXPECT_FALSE(renderer.asks_for_room());
}

// Cells of one look go out together: a row of alternating colours costs one colour change
// per colour, not one per cell, and every cell still lands in its place.
TEST_F(TermRenderTest, ARowIsSentLookByLook) {
    render();
    std::string expected;
    for (int k = 0; k < 8; ++k) {
        put(m(), 10 + 4 * k, 7, k % 2 ? "b" : "a", attr_of(k % 2 ? 5 : 7));
        expected += k % 2 ? "b   " : "a   ";
    }
    const std::string out = render();
    size_t colours = 0;
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1))
        colours += out.find('m', at) < out.find_first_of("HGCDX", at);
    EXPECT_EQ(colours, 2u) << out;
    EXPECT_EQ(term().row(7, 10, 41), expected);
    EXPECT_EQ(term().cell(14, 7).fg, (Rgb{0, 255, 255}));
}

TEST_F(TermRenderTest, BrokenCellsShowAsSpaces) {
    put(m(), 1, 1,
        "\x8A\xBF"
        "x");
    put(m(), 1, 1, "y");                         // overwrites the left half of 漢
    m().text.chars[cell_index(5, 1)] = 0x3F01;   // JIS row 21h, column 3Fh: a left half alone
    m().text.chars[cell_index(7, 1)] = 0x7F30;   // column 7Fh does not exist
    m().text.chars[cell_index(80, 1)] = 0x3021;  // 亜 cut at the right margin
    render();
    EXPECT_EQ(term().row(1, 1, 8), "y x     ");
    EXPECT_EQ(term().cell(80, 1).text, " ");
}

TEST_F(TermRenderTest, SmallTerminalGetsAnEnlargeRequest) {
    Emulator small(70, 20);
    renderer.resize(70, 20);
    put(m(), 1, 1, "hello");
    std::string out;
    renderer.render(m(), out);
    small.feed(out);
    EXPECT_EQ(small.row(1, 1, 70),
              "Please enlarge the terminal to 80 x 25 (now 70 x 20)" + std::string(18, ' '));
    out.clear();
    renderer.render(m(), out);
    EXPECT_EQ(out, "");

    Emulator narrow(30, 30);
    renderer.resize(30, 30);
    out.clear();
    renderer.render(m(), out);
    narrow.feed(out);
    EXPECT_EQ(narrow.row(1, 1, 30), "Please enlarge the terminal to");

    renderer.resize(80, 25);
    EXPECT_EQ(term().row(1, 1, 5), "     ");  // nothing reached the big terminal yet
    render();
    EXPECT_EQ(term().row(1, 1, 5), "hello");
}

TEST_F(TermRenderTest, CursorShownOnlyWhereTheProgramShowsIt) {
    m().cursor = {true, 10, 5, CursorForm::Underline};
    std::string out = render();
    EXPECT_NE(out.find("\x1b[4 q"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
    EXPECT_EQ(term().cursor(), std::make_pair(10, 5));

    m().text.chars[cell_index(30, 20)] = 'Z';  // drawing elsewhere brings the cursor back
    render();
    EXPECT_EQ(term().cursor(), std::make_pair(10, 5));

    m().cursor.form = CursorForm::Block;
    EXPECT_EQ(render(), "\x1b[2 q");
    m().cursor.shown = false;
    EXPECT_EQ(render(), "\x1b[?25l");
}

TEST_F(TermRenderTest, BackgroundIsTheShownGraphicsPage) {
    m().palette[5] = {0, 15, 15};
    m().pages[1].pixels.fill(5);
    put(m(), 1, 1, "a");
    render();
    EXPECT_EQ(term().cell(1, 1).bg, paper_level(6));
    m().shown_page = 1;
    render();
    EXPECT_EQ(term().cell(1, 1).bg, (Rgb{0, 255, 255}));
    EXPECT_EQ(term().cell(1, 1).text, "a");
    m().graphics_on = false;
    render();
    EXPECT_EQ(term().cell(1, 1).bg, (Rgb{0, 0, 0}));
}

// A raised frame (light left and top, dark right and bottom) around the lower half of the
// main screen, and a double-outlined panel inside it.
TEST_F(TermRenderTest, FrameEdgesBecomeLinesInTheirColours) {
    pixels_edges(m(), 15, 204, 623, 388, 2, 1);
    pixels_edges(m(), 31, 220, 311, 244, 4, 3);
    pixels_edges(m(), 32, 221, 310, 243, 4, 3);
    put(m(), 10, 15, "TEXT");
    render();

    struct Expect {
        int column, line;
        const char* glyph;
        int level;
    };
    const Expect expected[] = {
        {2, 13, "┌", 10},
        {3, 13, "▁", 10},
        {40, 13, "▁", 10},
        {78, 13, "▁", 10},
        {2, 14, "▕", 10},
        {2, 24, "▕", 10},
        {78, 14, "▕", 2},
        {78, 24, "▕", 2},
        {3, 25, "─", 2},
        {40, 25, "─", 2},  // bottom edge at pixel row 4 of line 25
        {4, 14, "┌", 9},
        {5, 14, "▁", 9},  // the panel's top, two lines 1 pixel apart
        {39, 14, "▁", 9},
        {4, 15, "▕", 9},
        {5, 15, "▏", 9},  // its left edge across a cell
                          // boundary
        {39, 15, "▕", 4},
        {20, 16, "▔", 4},  // its right edge; its bottom
    };
    for (const Expect& e : expected) {
        ReadCell c = term().cell(e.column, e.line);
        EXPECT_EQ(c.text, e.glyph) << e.column << ", " << e.line;
        EXPECT_EQ(c.fg, level(e.level)) << e.column << ", " << e.line;
        EXPECT_EQ(c.bg, paper_level(6)) << e.column << ", " << e.line;
    }
    EXPECT_EQ(term().row(15, 10, 13), "TEXT");
    EXPECT_EQ(term().cell(20, 20).text, " ");
}

// A button with its lamp: the lamp's filled square shows as blocks in the lamp colour.
TEST_F(TermRenderTest, ButtonLampShowsAsBlocks) {
    const int x1 = 271, y1 = 92;
    pixels_edges(m(), x1 + 20, y1 + 8, x1 + 32, y1 + 16, 1, 2);
    pixels_box(m(), x1 + 22, y1 + 10, x1 + 30, y1 + 14, 7);
    render();
    EXPECT_EQ(term().row(7, 37, 38), "▗▖");
    EXPECT_EQ(term().cell(37, 7).fg, (Rgb{0, 255, 0}));
    EXPECT_EQ(term().cell(38, 7).fg, (Rgb{0, 255, 0}));
}

TEST(ColourMode, FromEnvironment) {
    struct Case {
        const char* colorterm;
        const char* term;
        const char* no_colour;
        ColourMode mode;
    };
    const Case cases[] = {{"truecolor", "xterm", nullptr, ColourMode::Truecolor},
                          {"24bit", "xterm-256color", nullptr, ColourMode::Truecolor},
                          {nullptr, "xterm-256color", nullptr, ColourMode::Palette256},
                          {"yes", "screen-256color", nullptr, ColourMode::Palette256},
                          {nullptr, "vt100", nullptr, ColourMode::Basic8},
                          {nullptr, nullptr, nullptr, ColourMode::Basic8},
                          {"truecolor", "xterm", "1", ColourMode::Monochrome},
                          {"truecolor", "xterm", "", ColourMode::Truecolor}};
    for (const Case& c : cases) {
        c.colorterm ? setenv("COLORTERM", c.colorterm, 1) : unsetenv("COLORTERM");
        c.term ? setenv("TERM", c.term, 1) : unsetenv("TERM");
        c.no_colour ? setenv("NO_COLOR", c.no_colour, 1) : unsetenv("NO_COLOR");
        EXPECT_EQ(colour_mode_from_environment(), c.mode)
            << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-") << " "
            << (c.no_colour ? c.no_colour : "-");
    }
    unsetenv("NO_COLOR");
}

// A screen of panels, a band, a pressed face and lines, with text in all eight colours on
// each of them.
void draw_tiers(Machine& m) {
    m.pages[0].drawings.push_back({Figure::Panel, 8, 16, 630, 380});
    m.pages[0].drawings.push_back({Figure::Groove, 16, 96, 630, 96});
    m.pages[0].drawings.push_back({Figure::Groove, 16, 112, 630, 112});
    m.pages[0].drawings.push_back({Figure::Face, 8, 160, 630, 180, 15});
    m.pages[0].drawings.push_back({Figure::Raised, 0, 200, 639, 399});
    m.pages[0].drawings.push_back({Figure::Pressed, 440, 340, 560, 376});
    for (int line : {3, 7, 11, 15, 20}) {
        for (int colour = 0; colour < 8; ++colour)
            put(m, 4 + 4 * colour, line, "Ab", attr_of(colour));
        put(m, 40, line, "Rv", attr_of(7, kAttrReverse));
    }
}

// Eight colours cannot tell the greys apart: an ink that would vanish into its paper is
// made white or black.
TEST_F(TermRenderTest, EightColoursKeepEveryInkOffItsPaper) {
    draw_tiers(m());
    TermRenderer basic(ColourMode::Basic8);
    std::string out;
    basic.render(m(), out);
    term().feed(out);
    for (int line = 1; line <= 25; ++line) {
        for (int column = 1; column <= 80; ++column) {
            const ReadCell c = term().cell(column, line);
            if (c.text == " ") continue;
            EXPECT_NE(c.fg, c.bg) << "\"" << c.text << "\" at " << column << "," << line;
        }
    }
}

// NO_COLOR: no colour at all. The highlight bar, a pressed field and reversed text show as
// reverse; Sundays and holidays (red), Saturdays (cyan), personal events (yellow) and
// weekdays (white) each keep a look of their own.
TEST_F(TermRenderTest, MonochromeSendsNoColourAndKeepsTheMeanings) {
    draw_tiers(m());
    TermRenderer mono(ColourMode::Monochrome);
    std::string out;
    mono.render(m(), out);
    term().feed(out);
    // Every parameter of every SGR sequence: none may set a colour.
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        const size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || out[end] != 'm') continue;
        std::stringstream params(out.substr(at + 2, end - at - 2));
        for (std::string p; std::getline(params, p, ';');) {
            const int n = p.empty() ? 0 : std::stoi(p);
            EXPECT_FALSE((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) << n;
        }
    }
    EXPECT_TRUE(term().cell(30, 11).reverse) << "the highlight bar";
    EXPECT_TRUE(term().cell(60, 23).reverse) << "the pressed field";
    EXPECT_TRUE(term().cell(40, 20).reverse) << "reversed text";
    auto look = [&](int column, int line) {
        const ReadCell c = term().cell(column, line);
        return std::tuple{c.bold, c.underline, c.reverse};
    };
    const auto sunday = look(4 + 4 * 2, 7), saturday = look(4 + 4 * 5, 7),
               event = look(4 + 4 * 6, 7), weekday = look(4 + 4 * 7, 7), highlight = look(30, 11);
    EXPECT_EQ(weekday, std::tuple(false, false, false));
    const std::tuple<bool, bool, bool> looks[] = {sunday, saturday, event, weekday, highlight};
    for (size_t i = 0; i < std::size(looks); ++i)
        for (size_t j = i + 1; j < std::size(looks); ++j)
            EXPECT_NE(looks[i], looks[j]) << i << " and " << j;
}

// The highlight bar and a pressed field (the address search's chosen field) in a colour no
// panel has; the same text on a panel beside them keeps the panel's grey.
TEST_F(TermRenderTest, SelectedFacesStandOutInColour) {
    draw_tiers(m());
    for (ColourMode mode : {ColourMode::Basic8, ColourMode::Palette256, ColourMode::Truecolor}) {
        TermRenderer r(mode);
        Emulator shown(80, 25);
        std::string out;
        r.render(m(), out);
        shown.feed(out);
        const Rgb panel = shown.cell(30, 7).bg;
        EXPECT_NE(shown.cell(30, 11).bg, panel) << "the highlight bar";
        EXPECT_NE(shown.cell(60, 23).bg, panel) << "the pressed field";
        EXPECT_EQ(shown.cell(30, 11).bg, shown.cell(60, 23).bg);
    }
}

}  // namespace
}  // namespace pc98
