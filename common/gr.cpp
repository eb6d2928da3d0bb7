// The graphics plane of the machine model: one palette index per pixel, so one write paints
// all four planes as the PC-98's graphic charger does.
#include "gr.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "config.h"
#include "console_program.h"
#include "drawings.h"
#include "machine.h"
#include "services.h"

namespace {

constexpr int kMaxX = pc98::kWidth - 1;
constexpr int kMaxY = pc98::kHeight - 1;
constexpr int kRowBytes = pc98::kWidth / 8;

bool valid_colour(int colour) {
    return colour >= 0 && colour <= 15;
}

uint8_t* drawn_pixels() {
    pc98::Machine& m = pc98::machine();
    return m.pages[static_cast<size_t>(m.drawn_page)].pixels.data();
}

void set_pixel(int x, int y, int colour) {
    drawn_pixels()[static_cast<size_t>(y * pc98::kWidth + x)] = static_cast<uint8_t>(colour);
}

// Fills x1..x2 by y1..y2 of a rectangle already inside the plane and ordered; an edge colour
// outside the palette paints nothing.
void fill(int x1, int y1, int x2, int y2, int colour) {
    if (!valid_colour(colour)) return;
    uint8_t* pixels = drawn_pixels();
    for (int y = y1; y <= y2; ++y)
        std::fill_n(pixels + y * pc98::kWidth + x1, x2 - x1 + 1, static_cast<uint8_t>(colour));
}

struct Points {
    int x1, y1, x2, y2;
};

// The clipping of the drawing primitives: false when nothing is drawn, else the points
// clamped into the plane and ordered by x (by y when x is the same).
bool clip(int colour, Points& p) {
    if (!valid_colour(colour) || p.x1 > kMaxX || p.x2 < 0 || p.y1 > kMaxY || p.y2 < 0) return false;
    p.x1 = std::max(p.x1, 0);
    p.y1 = std::max(p.y1, 0);
    p.x2 = std::min(p.x2, kMaxX);
    p.y2 = std::min(p.y2, kMaxY);
    if (p.x1 > p.x2) {
        std::swap(p.x1, p.x2);
        std::swap(p.y1, p.y2);
    } else if (p.x1 == p.x2 && p.y1 > p.y2) {
        std::swap(p.y1, p.y2);
    }
    return true;
}

// Boxes and frames span the rectangle of the two corners whatever their order.
bool clip_rectangle(int colour, Points& p) {
    if (!clip(colour, p)) return false;
    if (p.y1 > p.y2) std::swap(p.y1, p.y2);
    return true;
}

// Bresenham between two points inside the plane, both ends included.
void draw_diagonal(const Points& p, int colour) {
    int dx = std::abs(p.x2 - p.x1);
    int dy = -std::abs(p.y2 - p.y1);
    int step_x = p.x1 < p.x2 ? 1 : -1;
    int step_y = p.y1 < p.y2 ? 1 : -1;
    int error = dx + dy;
    for (int x = p.x1, y = p.y1;;) {
        set_pixel(x, y, colour);
        if (x == p.x2 && y == p.y2) return;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y += step_y;
        }
    }
}

struct GraphicsSlot {
    uint8_t* pixels = nullptr;
    int first_byte = 0;  // byte offset of the first saved byte in the plane
    int row_bytes = 0;
    int rows = 0;
    std::vector<pc98::Drawing> drawings;  // the figures wholly inside the saved strip
};

// The pixels the slot holds.
PixelRect slot_area(const GraphicsSlot& slot) {
    const int x1 = 8 * (slot.first_byte % kRowBytes);
    const int y1 = slot.first_byte / kRowBytes;
    return {x1, y1, x1 + 8 * slot.row_bytes - 1, y1 + slot.rows - 1};
}
GraphicsSlot g_slot;

// The pixels of the plane bytes first_byte.. of each saved row, row r at 80 r bytes further.
template <typename Copy>
void for_each_slot_row(const GraphicsSlot& slot, Copy copy) {
    const int row_pixels = 8 * slot.row_bytes;
    for (int r = 0; r < slot.rows; ++r)
        copy(8 * (slot.first_byte + kRowBytes * r), r * row_pixels, row_pixels);
}

void clear_page(pc98::GraphicsPage& page) {
    page.pixels.fill(0);
    page.drawings.clear();
}

}  // namespace

void gr_box(int x1, int y1, int x2, int y2, int colour) {
    Points p{x1, y1, x2, y2};
    if (!clip_rectangle(colour, p)) return;
    fill(p.x1, p.y1, p.x2, p.y2, colour);
    drawings_erase_inside({p.x1, p.y1, p.x2, p.y2});
}

void gr_frame(int x1, int y1, int x2, int y2, int left, int top, int right, int bottom) {
    Points p{x1, y1, x2, y2};
    if (!clip_rectangle(left, p)) return;
    fill(p.x1, p.y1, p.x1, p.y2, left);
    fill(p.x1, p.y1, p.x2, p.y1, top);
    fill(p.x2, p.y1, p.x2, p.y2, right);
    fill(p.x1, p.y2, p.x2, p.y2, bottom);
}

void gr_line(int x1, int y1, int x2, int y2, int colour) {
    Points p{x1, y1, x2, y2};
    if (!clip(colour, p)) return;
    if (p.y1 == p.y2 || p.x1 == p.x2)
        fill(p.x1, std::min(p.y1, p.y2), p.x2, std::max(p.y1, p.y2), colour);
    else
        draw_diagonal(p, colour);
}

void gr_pattern(int byte_column, int pixel_row, const uint8_t* pattern, int width, int height,
                int colour) {
    if (pattern == nullptr || !valid_colour(colour)) return;
    const int x0 = 8 * (byte_column - 1);
    const int y0 = pixel_row - 1;
    const int bytes_per_row = width / 8;
    for (int row = 0; row < height; ++row) {
        const int y = y0 + row;
        for (int b = 0; b < bytes_per_row; ++b) {
            const uint8_t bits = pattern[row * bytes_per_row + b];
            for (int bit = 0; bit < 8; ++bit) {
                const int x = x0 + 8 * b + bit;
                if ((bits & (0x80 >> bit)) && x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY)
                    set_pixel(x, y, colour);
            }
        }
    }
}

void gr_clear(int half) {
    const int rows = half != 0 ? pc98::kHeight / 2 : pc98::kHeight;
    std::fill_n(drawn_pixels(), rows * pc98::kWidth, uint8_t{0});
    drawings_erase_inside({0, 0, kMaxX, rows - 1});
}

void palette_set(int index, int red, int green, int blue) {
    if (index < 0 || index > 15) return;
    // The analog palette keeps four bits of each level.
    auto level = [](int v) { return static_cast<uint8_t>(v & 0x0F); };
    pc98::machine().palette[static_cast<size_t>(index)] = {level(red), level(green), level(blue)};
}

void palette_load() {
    const Config& c = config();
    const Rgb shadow{std::max(c.line_black.red - 2, 0), std::max(c.line_black.green - 2, 0),
                     std::max(c.line_black.blue - 2, 0)};
    struct Entry {
        int index;
        Rgb rgb;
    };
    // Entry 9 is left as the hardware holds it.
    const std::array<Entry, 15> entries{{
        {0, c.back_color_on ? c.menu_back : c.back},
        {1, c.line_black},
        {2, c.line_white},
        {3, c.wline_black},
        {4, c.wline_white},
        {5, {0, 15, 15}},
        {6, {15, 8, 8}},
        {7, {0, 15, 0}},
        {8, shadow},
        {10, {0, 6, 0}},
        {11, c.sub_back},
        {12, {15, 15, 0}},
        {13, {8, 8, 8}},
        {14, {0, 12, 12}},
        {15, c.bar_back},
    }};
    for (const Entry& e : entries) palette_set(e.index, e.rgb.red, e.rgb.green, e.rgb.blue);
}

void gr_prepare() {
    pc98::Machine& m = pc98::machine();
    m.text_on = true;
    m.graphics_on = false;
    // The address program clears only page 0 and keeps the display off until gr_on.
    const bool address = console_program() == ConsoleProgram::Address;
    if (!address) clear_page(m.pages[1]);
    clear_page(m.pages[0]);
    m.drawn_page = 0;
    palette_set(0, 0, 0, 0);
    palette_set(8, 0, 0, 0);
    m.graphics_on = !address;
}

void gr_on() {
    pc98::machine().graphics_on = true;
}

void gr_off() {
    pc98::machine().graphics_on = false;
}

void gr_page_show(int page) {
    pc98::machine().shown_page = page & 1;
}

void gr_page_draw(int page) {
    pc98::machine().drawn_page = page & 1;
}

void gr_restore_system() {
    gr_prepare();
    gr_off();
    gr_page_show(0);
    gr_page_draw(0);
    // The table the programs leave behind: bit 2 of the index gives red, bit 1 green and bit 0
    // blue, the same for entries 8-15 as for 0-7.
    for (int i = 0; i < 16; ++i)
        palette_set(i, (i & 4) ? 15 : 0, (i & 2) ? 15 : 0, (i & 1) ? 15 : 0);
}

int gr_save(int x1, int y1, int x2, int y2) {
    if (g_slot.pixels != nullptr) return 0;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    x1 = std::clamp(x1, 0, kMaxX);
    x2 = std::clamp(x2, 0, kMaxX);
    y1 = std::clamp(y1, 0, kMaxY);
    y2 = std::clamp(y2, 0, kMaxY);
    // Whole bytes, from one byte before the 16-pixel word of x1 (unless that is the very
    // first byte of the plane) to the first byte of the word of x2.
    int first = 2 * (x1 / 16) + kRowBytes * y1;
    if (first != 0) --first;
    const int last = 2 * (x2 / 16) + kRowBytes * y1;
    GraphicsSlot slot{nullptr, first, last - first + 1, y2 - y1 + 1};
    slot.pixels = mem_alloc(static_cast<size_t>(8 * slot.row_bytes * slot.rows));
    if (slot.pixels == nullptr) return 0;
    const uint8_t* plane = drawn_pixels();
    for_each_slot_row(
        slot, [&](int at, int saved, int n) { std::copy_n(plane + at, n, slot.pixels + saved); });
    slot.drawings = drawings_inside(slot_area(slot));
    g_slot = std::move(slot);
    return 1;
}

void gr_restore() {
    if (g_slot.pixels == nullptr) return;
    uint8_t* plane = drawn_pixels();
    for_each_slot_row(g_slot, [&](int at, int saved, int n) {
        std::copy_n(g_slot.pixels + saved, n, plane + at);
    });
    drawings_put_back(slot_area(g_slot), g_slot.drawings);
    gr_slot_reset();
}

void gr_slot_reset() {
    mem_free(g_slot.pixels);
    g_slot = {};
}
