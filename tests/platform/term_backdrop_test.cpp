// The backdrop cache works out again only the cells whose pixels changed, and only when they
// are asked for: after any series of changes, asked for or not in between, it must give what
// working out every cell anew gives.
#include "term_backdrop.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using pc98::GraphicsPage;

void fill(GraphicsPage& page, int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            page.pixels[static_cast<size_t>(y * pc98::kWidth + x)] = colour;
}

TEST(BackdropCache, AfterEveryChangeItGivesWhatClassifyingEveryCellGives) {
    auto page = std::make_unique<GraphicsPage>();
    page->pixels.fill(0);
    auto cache = std::make_unique<pc98::BackdropCache>();
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // Boxes and one-pixel lines, as frames and panels draw them.
        const int x0 = static_cast<int>(random() % pc98::kWidth);
        const int y0 = static_cast<int>(random() % pc98::kHeight);
        const int x1 = std::min(pc98::kWidth - 1, x0 + static_cast<int>(random() % 120));
        const int y1 =
            round % 2 ? y0 : std::min(pc98::kHeight - 1, y0 + static_cast<int>(random() % 60));
        fill(*page, x0, y0, x1, y1, static_cast<uint8_t>(random() % 16));
        cache->refresh(*page);
        // Some rounds ask for nothing, some for the paper alone: what was not worked out must
        // still be found stale later.
        if (round % 3 == 1) continue;
        if (round % 3 == 2) {
            for (int line = 0; line < pc98::kLines; line += 2)
                for (int column = 0; column < pc98::kColumns; ++column)
                    ASSERT_EQ(cache->paper(column, line),
                              pc98::classify(*page, column, line, false).paper);
            continue;
        }
        for (int line = 0; line < pc98::kLines; ++line) {
            for (int column = 0; column < pc98::kColumns; ++column) {
                const pc98::Backdrop want = pc98::classify(*page, column, line, true);
                const pc98::Backdrop& got = cache->traced(column, line);
                ASSERT_EQ(got.paper, want.paper) << round << ": " << column << "," << line;
                ASSERT_EQ(got.glyph, want.glyph) << round << ": " << column << "," << line;
                ASSERT_EQ(got.ink, want.ink) << round << ": " << column << "," << line;
            }
        }
    }
}

}  // namespace
