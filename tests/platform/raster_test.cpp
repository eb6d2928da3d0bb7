// The composed screen: glyphs over the graphics plane, attributes, and PNG screenshots.
// A small font written by the tests keeps the expected pixels independent of the installed
// Unifont's shapes.
#include "raster.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "copy_key.h"
#include "host.h"
#include "machine.h"
#include "support/files.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace pc98 {
namespace {

using Rows8 = std::array<uint8_t, 16>;
using Rows16 = std::array<uint16_t, 16>;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kBackground = {255, 0, 85};  // palette entry 3 below: 15, 0, 5
constexpr Rgb kWhite = {255, 255, 255};

// Glyph shapes with no symmetry, so that a shifted, mirrored or swapped half shows.
constexpr Rows8 kGlyphA = {0x80, 0x01, 0xC3, 0x24, 0x18, 0x7E, 0x81, 0x42,
                           0xF0, 0x0F, 0xAA, 0x55, 0x11, 0x88, 0x3C, 0x01};
constexpr Rows8 kGlyphAOfSecondFile = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr Rows8 kGlyphBar = {0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C,
                             0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C};
constexpr Rows8 kGlyphAlpha = {0x00, 0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0x99,
                               0x66, 0x01, 0x80, 0x3C, 0xC3, 0x5A, 0xA5, 0xFF};
constexpr Rows16 kGlyphKanji = {0x8001, 0x4002, 0x2004, 0x1008, 0x0810, 0x0420, 0x0240, 0x0180,
                                0xFF00, 0x00FF, 0xF00F, 0x0FF0, 0xAAAA, 0x5555, 0x1234, 0xFEDC};

// The font's ruled lines of JIS row 28h, 8 pixels wide as in Unifont: ─ 2821h, │ 2822h,
// ┌ 2823h, ┐ 2824h.
constexpr Rows8 kGlyphHorizontal = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Rows8 kGlyphVertical = {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                  0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};
constexpr Rows8 kGlyphDownRight = {0,    0,    0,    0,    0,    0,    0,    0x0F,
                                   0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};
constexpr Rows8 kGlyphDownLeft = {0,    0,    0,    0,    0,    0,    0,    0xF8,
                                  0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};

// Text VRAM words: 漢 is JIS 3441h, α JIS 2641h, and JIS 2941h the one-cell "A" of row 29h.
constexpr uint16_t kKanjiLeft = 0x4114;
constexpr uint16_t kKanjiRight = 0xC114;
constexpr uint16_t kAlphaLeft = 0x4106;
constexpr uint16_t kAlphaRight = 0xC106;
constexpr uint16_t kHalfWidthRowA = 0x4109;

std::string hex_line(uint32_t code, const uint8_t* bytes, size_t count) {
    std::ostringstream s;
    s << std::uppercase << std::hex;
    s.width(4);
    s.fill('0');
    s << code << ':';
    for (size_t i = 0; i < count; ++i) {
        s.width(2);
        s << static_cast<int>(bytes[i]);
    }
    return s.str() + "\n";
}

std::string hex8(uint32_t code, const Rows8& rows) {
    return hex_line(code, rows.data(), 16);
}

std::string hex16(uint32_t code, const Rows16& rows) {
    std::array<uint8_t, 32> bytes;
    for (size_t r = 0; r < 16; ++r) {
        bytes[2 * r] = static_cast<uint8_t>(rows[r] >> 8);
        bytes[2 * r + 1] = static_cast<uint8_t>(rows[r] & 0xFF);
    }
    return hex_line(code, bytes.data(), bytes.size());
}

// The test font, with the faults a damaged .hex file can have between good lines.
void write_test_font(const std::string& dir) {
    std::ofstream jp(dir + "/unifont_jp.hex", std::ios::binary);
    jp << hex8('A', kGlyphA) << hex16(0x6F22, kGlyphKanji);
    jp << "0042:" << std::string(30, '0') << "ZZ\n";  // not hex
    jp << "0043:" << std::string(40, 'F') << "\n";    // neither 32 nor 64 digits
    jp << "no glyph on this line\n";
    jp << "0046:" << std::string(100000, 'F') << "\n";  // over-long
    jp << "110000:" << std::string(32, 'F') << "\n";    // beyond the plane
    std::string crlf = hex8('D', kGlyphBar);
    jp << crlf.substr(0, crlf.size() - 1) << "\r\n" << hex8('E', kGlyphBar);

    std::ofstream plain(dir + "/unifont.hex", std::ios::binary);
    plain << hex8(0x2500, kGlyphHorizontal) << hex8(0x2502, kGlyphVertical)
          << hex8(0x250C, kGlyphDownRight) << hex8(0x2510, kGlyphDownLeft);
    plain << hex8('A', kGlyphAOfSecondFile) << hex8(0x03B1, kGlyphAlpha) << hex8('G', kGlyphBar);
}

Rgb pixel(const std::vector<uint8_t>& rgb, int x, int y) {
    size_t i = (static_cast<size_t>(y) * kWidth + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// The first pixel of a cell that differs from the glyph rows drawn in fg over bg, or "".
std::string cell_mismatch(const std::vector<uint8_t>& rgb, int column, int line, const Rows8& rows,
                          Rgb fg, Rgb bg) {
    for (int r = 0; r < 16; ++r) {
        for (int x = 0; x < 8; ++x) {
            Rgb want = (rows[r] & (0x80 >> x)) ? fg : bg;
            Rgb got = pixel(rgb, (column - 1) * 8 + x, (line - 1) * 16 + r);
            if (!(got == want)) {
                std::ostringstream s;
                s << "cell " << column << "," << line << " row " << r << " pixel " << x << ": "
                  << int(got.r) << "," << int(got.g) << "," << int(got.b);
                return s.str();
            }
        }
    }
    return "";
}

Rows8 left_half(const Rows16& rows, int shift = 0) {
    Rows8 out;
    for (size_t r = 0; r < 16; ++r) out[r] = static_cast<uint8_t>((rows[r] >> shift) >> 8);
    return out;
}

Rows8 right_half(const Rows16& rows, int shift = 0) {
    Rows8 out;
    for (size_t r = 0; r < 16; ++r) out[r] = static_cast<uint8_t>((rows[r] >> shift) & 0xFF);
    return out;
}

Rows16 widen(const Rows8& rows) {
    Rows16 out;
    for (size_t r = 0; r < 16; ++r) out[r] = static_cast<uint16_t>(rows[r] << 8);
    return out;
}

constexpr Rows8 kEmpty{};

class RasterTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        font_dir_ = new TempDir;
        write_test_font(font_dir_->path());
    }
    static void TearDownTestSuite() {
        delete font_dir_;
        font_dir_ = nullptr;
    }

    void SetUp() override {
        font_env_.emplace("ZK_UNIFONT_DIR", font_dir_->path().c_str());
        raster_reset();
        machine_reset();
        Machine& m = machine();
        m.palette[3] = {15, 0, 5};
        m.pages[0].pixels.fill(3);
    }
    void TearDown() override { raster_reset(); }

    static void put(int column, int line, uint16_t word, uint8_t attr = kAttrDefault) {
        machine().text.chars[cell_index(column, line)] = word;
        machine().text.attrs[cell_index(column, line)] = attr;
    }

    static std::vector<uint8_t> compose() {
        std::vector<uint8_t> rgb;
        compose_screen(machine(), rgb);
        return rgb;
    }

    static TempDir* font_dir_;
    std::optional<EnvOverride> font_env_;
};

TempDir* RasterTest::font_dir_ = nullptr;

TEST_F(RasterTest, LettersTakeTheirGlyphAtTheirCellOverTheGraphics) {
    put(5, 3, 'A');
    put(80, 25, 'E');  // only in the first file
    put(1, 1, 'G');    // only in the second
    put(7, 3, kHalfWidthRowA);
    put(8, 3, 'A');
    std::vector<uint8_t> rgb = compose();
    ASSERT_EQ(rgb.size(), size_t{640 * 400 * 3});
    // The Japanese file wins over unifont.hex for a code point both have.
    EXPECT_EQ(cell_mismatch(rgb, 5, 3, kGlyphA, kWhite, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 6, 3, kEmpty, kWhite, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 80, 25, kGlyphBar, kWhite, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 1, 1, kGlyphBar, kWhite, kBackground), "");
    // A character of JIS row 29h fills one cell; the next character follows in the next.
    EXPECT_EQ(cell_mismatch(rgb, 7, 3, kGlyphA, kWhite, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 8, 3, kGlyphA, kWhite, kBackground), "");
}

TEST_F(RasterTest, ColourBitsAreBlueRedGreen) {
    const std::array<Rgb, 8> expected = {{{0, 0, 0},
                                          {0, 0, 255},
                                          {255, 0, 0},
                                          {255, 0, 255},
                                          {0, 255, 0},
                                          {0, 255, 255},
                                          {255, 255, 0},
                                          {255, 255, 255}}};
    for (int colour = 0; colour < 8; ++colour) put(1 + colour, 2, 'A', colour * 32 + 1);
    std::vector<uint8_t> rgb = compose();
    for (int colour = 0; colour < 8; ++colour) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(cell_mismatch(rgb, 1 + colour, 2, kGlyphA, expected[colour], kBackground), "");
    }
}

TEST_F(RasterTest, DoubleWidthCharacterSpansTwoCells) {
    put(10, 5, kKanjiLeft);
    put(11, 5, kKanjiRight);
    put(80, 6, kKanjiLeft, 0x41);  // red; the right half runs on to the next line
    put(1, 7, kKanjiRight, 0x41);
    std::vector<uint8_t> rgb = compose();
    EXPECT_EQ(cell_mismatch(rgb, 10, 5, left_half(kGlyphKanji), kWhite, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 11, 5, right_half(kGlyphKanji), kWhite, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 80, 6, left_half(kGlyphKanji), {255, 0, 0}, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 1, 7, right_half(kGlyphKanji), {255, 0, 0}, kBackground), "");
}

TEST_F(RasterTest, NarrowGlyphOfDoubleWidthCharacterIsCentred) {
    put(20, 8, kAlphaLeft);
    put(21, 8, kAlphaRight);
    std::vector<uint8_t> rgb = compose();
    Rows16 wide = widen(kGlyphAlpha);
    EXPECT_EQ(cell_mismatch(rgb, 20, 8, left_half(wide, 4), kWhite, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 21, 8, right_half(wide, 4), kWhite, kBackground), "");
}

// Drawn across both cells, a ruled line's strokes that reach its glyph's sides go on to the
// sides of the two cells; the others stay where the centred glyph has them.
TEST_F(RasterTest, RuledLinesReachTheEdgesOfTheirTwoCells) {
    struct Case {
        uint8_t jis_column;
        Rows16 drawn;
    };
    Rows16 horizontal{}, vertical{}, down_right{}, down_left{};
    horizontal[7] = 0xFFFF;
    vertical.fill(0x0080);
    down_right = vertical;
    down_right[7] = 0x00FF;
    for (int r = 0; r < 7; ++r) down_right[r] = 0;
    down_left = down_right;
    down_left[7] = 0xFF80;
    const Case cases[] = {
        {0x21, horizontal}, {0x22, vertical}, {0x23, down_right}, {0x24, down_left}};
    int column = 1;
    for (const Case& c : cases) {
        put(column, 4, static_cast<uint16_t>(c.jis_column << 8 | 0x08));
        put(column + 1, 4, static_cast<uint16_t>((c.jis_column | 0x80) << 8 | 0x08));
        column += 2;
    }
    std::vector<uint8_t> rgb = compose();
    column = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jis_column);
        EXPECT_EQ(cell_mismatch(rgb, column, 4, left_half(c.drawn), kWhite, kBackground), "");
        EXPECT_EQ(cell_mismatch(rgb, column + 1, 4, right_half(c.drawn), kWhite, kBackground), "");
        column += 2;
    }
    // ┌──┐ is one unbroken line from the corner's stroke down to the other's.
    put(1, 6, 0x2308);
    put(2, 6, 0xA308);
    put(3, 6, 0x2108);
    put(4, 6, 0xA108);
    put(5, 6, 0x2408);
    put(6, 6, 0xA408);
    rgb = compose();
    for (int x = 8; x <= 4 * 8 + 8; ++x)
        EXPECT_EQ(pixel(rgb, x, 5 * 16 + 7), kWhite) << "pixel " << x;
}

struct EffectCase {
    const char* name;
    uint8_t effect;
    uint8_t upper_rows;  // rows 0-14 of the bar glyph 3Ch as drawn
    uint8_t bottom_row;
};

class RasterEffectTest : public RasterTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(RasterEffectTest, ChangesTheCellAsThePc98Does) {
    const EffectCase& c = GetParam();
    put(30, 10, 'E', static_cast<uint8_t>(kAttrDefault | c.effect));
    Rows8 want;
    want.fill(c.upper_rows);
    want[15] = c.bottom_row;
    EXPECT_EQ(cell_mismatch(compose(), 30, 10, want, kWhite, kBackground), "");
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, RasterEffectTest,
    ::testing::Values(EffectCase{"blink_drawn_on", kAttrBlink, 0x3C, 0x3C},
                      EffectCase{"reverse", kAttrReverse, 0xC3, 0xC3},
                      EffectCase{"underline", kAttrUnderline, 0x3C, 0xFF},
                      EffectCase{"vertical_line", kAttrVerticalLine, 0xBC, 0xBC},
                      EffectCase{"reverse_underline", kAttrReverse | kAttrUnderline, 0xC3, 0xFF}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RasterTest, ReversedSpaceIsSolidAndHiddenCellsDrawNothing) {
    put(1, 12, ' ', kAttrDefault | kAttrReverse);
    put(2, 12, 'A', (kAttrDefault | kAttrReverse | kAttrUnderline) & ~kAttrVisible);
    Rows8 solid;
    solid.fill(0xFF);
    std::vector<uint8_t> rgb = compose();
    EXPECT_EQ(cell_mismatch(rgb, 1, 12, solid, kWhite, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 2, 12, kEmpty, kWhite, kBackground), "");

    machine().text_on = false;
    EXPECT_EQ(cell_mismatch(compose(), 1, 12, kEmpty, kWhite, kBackground), "");
}

TEST_F(RasterTest, PlaneComesFromTheShownPageThroughThePalette) {
    Machine& m = machine();
    m.palette[9] = {8, 1, 15};
    m.pages[1].pixels.fill(9);
    m.pages[1].pixels[399 * kWidth + 639] = 3;
    m.shown_page = 1;
    put(1, 1, 'A');
    std::vector<uint8_t> rgb = compose();
    EXPECT_EQ(cell_mismatch(rgb, 1, 1, kGlyphA, kWhite, {136, 17, 255}), "");
    EXPECT_EQ(pixel(rgb, 639, 399), kBackground);

    m.graphics_on = false;
    EXPECT_EQ(cell_mismatch(compose(), 1, 1, kGlyphA, kWhite, {0, 0, 0}), "");
}

TEST_F(RasterTest, DamagedFontLinesAreSkipped) {
    put(1, 1, 'B');
    put(2, 1, 'C');
    put(3, 1, 'F');
    put(4, 1, 'D');  // its line ends in CR LF, after the damaged ones
    std::vector<uint8_t> rgb = compose();
    for (int column = 1; column <= 3; ++column) {
        EXPECT_EQ(cell_mismatch(rgb, column, 1, kEmpty, kWhite, kBackground), "");
    }
    EXPECT_EQ(cell_mismatch(rgb, 4, 1, kGlyphBar, kWhite, kBackground), "");
}

TEST_F(RasterTest, MissingFontLeavesTextBlankWithOneMessage) {
    TempDir empty;
    EnvOverride env("ZK_UNIFONT_DIR", empty.path().c_str());
    raster_reset();
    put(1, 1, 'A');
    put(2, 1, kKanjiLeft);
    put(3, 1, kKanjiRight);
    testing::internal::CaptureStderr();
    std::vector<uint8_t> first = compose();
    std::vector<uint8_t> second = compose();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unifont"), std::string::npos) << err;
    EXPECT_EQ(err.find("Unifont"), err.rfind("Unifont")) << err;
    for (int column = 1; column <= 3; ++column) {
        EXPECT_EQ(cell_mismatch(second, column, 1, kEmpty, kWhite, kBackground), "");
    }
}

// Reads a PNG back as 8-bit RGB; empty on failure.
std::vector<uint8_t> read_png(const std::string& path, png_uint_32& width, png_uint_32& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    width = image.width;
    height = image.height;
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
    png_image_free(&image);
    return rgb;
}

TEST_F(RasterTest, ScreenshotIsTheComposedScreenAndNeverReplacesAFile) {
    TempDir dir;
    std::string path = dir.path() + "/shot.png";
    put(40, 13, kKanjiLeft, 0x81);  // green
    put(41, 13, kKanjiRight, 0x81);
    ASSERT_TRUE(write_screenshot(machine(), path));

    png_uint_32 width = 0, height = 0;
    std::vector<uint8_t> rgb = read_png(path, width, height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 400u);
    ASSERT_EQ(rgb.size(), size_t{640 * 400 * 3});
    EXPECT_EQ(cell_mismatch(rgb, 40, 13, left_half(kGlyphKanji), {0, 255, 0}, kBackground), "");
    EXPECT_EQ(cell_mismatch(rgb, 41, 13, right_half(kGlyphKanji), {0, 255, 0}, kBackground), "");
    EXPECT_EQ(pixel(rgb, 0, 0), kBackground);

    std::string before = read_file(path);
    put(1, 1, 'A');
    EXPECT_FALSE(write_screenshot(machine(), path));
    EXPECT_EQ(read_file(path), before);
    EXPECT_FALSE(write_screenshot(machine(), dir.path() + "/no-such-folder/shot.png"));
}

TEST_F(RasterTest, HomeScreenshotsAreNamedByTimeWithoutClobbering) {
    TempDir home;
    EnvOverride env("ZK_HOME", home.path().c_str());
    host::set_clock_for_tests(host::DateTime{2024, 3, 5, 2, 7, 8, 9});
    std::string base = home.path() + "/zk-20240305-070809";
    std::string why;
    EXPECT_EQ(write_screenshot_to_home(machine(), why), base + ".png");
    EXPECT_EQ(write_screenshot_to_home(machine(), why), base + "-2.png");
    EXPECT_EQ(write_screenshot_to_home(machine(), why), base + "-3.png");
    host::set_clock_for_tests(std::nullopt);
    png_uint_32 width = 0, height = 0;
    EXPECT_FALSE(read_png(base + "-3.png", width, height).empty());
}

// The COPY key of both front ends: the file name on line 25 for two seconds, then the line as
// the program left it (but where the program wrote meanwhile); on failure the long beep and
// the reason there.
struct CountingFrontEnd : FrontEnd {
    void present(const Machine&) override {}
    void beep_long() override { ++long_beeps; }
    int long_beeps = 0;
};

std::string line_25(const Machine& m) {
    std::string s;
    for (int column = 1; column <= kColumns; ++column)
        s += static_cast<char>(m.text.chars[cell_index(column, 25)] & 0xFF);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST_F(RasterTest, CopyKeyShowsTheFileNameForTwoSecondsThenPutsLine25Back) {
    TempDir home;
    EnvOverride env("ZK_HOME", home.path().c_str());
    host::set_clock_for_tests(host::DateTime{2024, 3, 5, 2, 7, 8, 9});
    copy_notice_reset();
    Machine& m = machine();
    for (int column = 1; column <= 6; ++column) put(column, 25, "status"[column - 1], 0x41);
    put(70, 25, 'Q');
    CountingFrontEnd fe;
    copy_key(m, fe);
    host::set_clock_for_tests(std::nullopt);
    EXPECT_TRUE(fs::exists(home.path() + "/zk-20240305-070809.png"));
    EXPECT_EQ(line_25(m), " zk-20240305-070809.png");
    ASSERT_TRUE(copy_notice_deadline().has_value());
    put(40, 25, 'P');  // the program writes meanwhile

    const SteadyTime due = *copy_notice_deadline();
    copy_notice_expire(m, due - std::chrono::milliseconds(100));
    EXPECT_EQ(line_25(m).substr(0, 23), " zk-20240305-070809.png");
    copy_notice_expire(m, due);
    EXPECT_EQ(line_25(m), "status" + std::string(33, ' ') + "P" + std::string(29, ' ') + "Q");
    EXPECT_EQ(m.text.attrs[cell_index(1, 25)], 0x41);
    EXPECT_FALSE(copy_notice_deadline().has_value());
    EXPECT_EQ(fe.long_beeps, 0);
}

TEST_F(RasterTest, CopyKeyBeepsAndSaysWhyWhenNoScreenshotCanBeWritten) {
    TempDir dir;
    const std::string not_a_folder = dir.path() + "/plain";
    std::ofstream(not_a_folder) << "x";
    EnvOverride env("ZK_HOME", not_a_folder.c_str());
    copy_notice_reset();
    Machine& m = machine();
    put(1, 25, 'S');
    CountingFrontEnd fe;
    copy_key(m, fe);
    EXPECT_EQ(fe.long_beeps, 1);
    EXPECT_EQ(line_25(m).rfind(" No screenshot: zk-", 0), 0u) << line_25(m);
    EXPECT_NE(line_25(m).find(".png: Not a directory"), std::string::npos) << line_25(m);
    ASSERT_TRUE(copy_notice_deadline().has_value());
    copy_notice_expire(m, *copy_notice_deadline());
    EXPECT_EQ(line_25(m), "S");
}

TEST_F(RasterTest, InstalledUnifontDrawsLettersAndKanji) {
    if (!fs::exists("/usr/share/unifont/unifont.hex")) GTEST_SKIP() << "unifont not installed";
    EnvOverride env("ZK_UNIFONT_DIR", nullptr);
    raster_reset();
    put(1, 1, 'A');
    put(2, 1, kKanjiLeft);
    put(3, 1, kKanjiRight);
    std::vector<uint8_t> rgb = compose();
    for (int column = 1; column <= 3; ++column) {
        SCOPED_TRACE(column);
        EXPECT_NE(cell_mismatch(rgb, column, 1, kEmpty, kWhite, kBackground), "");
    }
}

}  // namespace
}  // namespace pc98
