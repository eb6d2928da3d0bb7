/*
 * Keeps the text and graphics under a window and puts them back when the object goes. Normally
 * both go into the single save slots, and a busy slot ends the program. With KeepACopy a busy slot
 * leads to a private Copy of the screen instead, and the destructor follows whichever way the
 * constructor took.
 */
#include "saved_under.h"

#include <algorithm>
#include <vector>

#include "console_program.h"
#include "drawings.h"
#include "gr.h"
#include "machine.h"
#include "sjis.h"
#include "txt.h"

namespace {

void save_graphics_or_end(const PixelArea& a) {
    if (!gr_save(a.x1, a.y1, a.x2, a.y2)) console_fatal(sj("ｸﾞﾗﾌｲｯｸﾊﾞｯﾌｱｰが確保出来ません"));
}

void save_text_or_end(const CellArea& a) {
    if (!txt_save(a.column1, a.line1, a.column2, a.line2))
        console_fatal(sj("ﾃｷｽﾄﾊﾞｯﾌｱｰが確保出来ません"));
}

// Takes both slots or neither: when graphics cannot be saved, the text slot just taken is given
// back.
bool save_both_if_free(const PixelArea& graphics, const CellArea& text) {
    if (!txt_save(text.column1, text.line1, text.column2, text.line2)) return false;
    if (gr_save(graphics.x1, graphics.y1, graphics.x2, graphics.y2)) return true;
    txt_restore();
    return false;
}

}  // namespace

// The cells, pixels and figures of the areas, on the screen, as they were.
struct SavedUnder::Copy {
    // Areas are cut to the screen, cells counting from 1 and pixels from 0, so the index sums
    // below stay inside the arrays.
    Copy(const PixelArea& graphics, const CellArea& text)
        : cells{std::max(text.column1, 1), std::max(text.line1, 1),
                std::min(text.column2, pc98::kColumns), std::min(text.line2, pc98::kLines)},
          pixels{std::max(graphics.x1, 0), std::max(graphics.y1, 0),
                 std::min(graphics.x2, pc98::kWidth - 1), std::min(graphics.y2, pc98::kHeight - 1)},
          drawings(drawings_inside({pixels.x1, pixels.y1, pixels.x2, pixels.y2})) {
        const pc98::Machine& m = pc98::machine();
        visit_cells([&](int index) {
            chars.push_back(m.text.chars[static_cast<size_t>(index)]);
            attrs.push_back(m.text.attrs[static_cast<size_t>(index)]);
        });
        const auto& page = m.pages[static_cast<size_t>(m.drawn_page)].pixels;
        visit_rows([&](int at, int width) {
            bytes.insert(bytes.end(), page.begin() + at, page.begin() + at + width);
        });
    }
    void put_back() const {
        pc98::Machine& m = pc98::machine();
        size_t n = 0;
        // Visits the cells in the constructor's order, so the nth saved value meets its own cell.
        visit_cells([&](int index) {
            m.text.chars[static_cast<size_t>(index)] = chars[n];
            m.text.attrs[static_cast<size_t>(index)] = attrs[n++];
        });
        // The page is looked up afresh, so the page drawn on must be the one that was copied.
        auto& page = m.pages[static_cast<size_t>(m.drawn_page)].pixels;
        auto from = bytes.begin();
        visit_rows([&](int at, int width) {
            std::copy_n(from, width, page.begin() + at);
            from += width;
        });
        drawings_put_back({pixels.x1, pixels.y1, pixels.x2, pixels.y2}, drawings);
    }
    template <typename Visit>
    void visit_cells(Visit visit) const {
        for (int line = cells.line1; line <= cells.line2; ++line)
            for (int column = cells.column1; column <= cells.column2; ++column)
                visit(pc98::cell_index(column, line));
    }
    template <typename Visit>
    void visit_rows(Visit visit) const {
        // An area wholly off one side ends up with x2 below x1; from 10 to 5 the width would be
        // -4.
        if (pixels.x2 < pixels.x1) return;
        for (int y = pixels.y1; y <= pixels.y2; ++y)
            visit(y * pc98::kWidth + pixels.x1, pixels.x2 - pixels.x1 + 1);
    }

    // The order of these members matters: drawings is initialised from pixels, which must come
    // first.
    const CellArea cells;
    const PixelArea pixels;
    const std::vector<pc98::Drawing> drawings;
    std::vector<uint16_t> chars;
    std::vector<uint8_t> attrs;
    std::vector<uint8_t> bytes;
};

SavedUnder::SavedUnder(PixelArea graphics, CellArea text, WhenSlotsBusy busy) {
    if (busy == WhenSlotsBusy::KeepACopy) {
        // Both flags share one result, so the destructor restores both slots or, with a copy,
        // neither.
        graphics_ = text_ = save_both_if_free(graphics, text);
        if (!text_) copy_ = std::make_unique<Copy>(graphics, text);
        return;
    }
    save_graphics_or_end(graphics);
    graphics_ = true;
    save_text_or_end(text);
    text_ = true;
}

SavedUnder::SavedUnder(CellArea text) : text_(true) {
    save_text_or_end(text);
}

SavedUnder::~SavedUnder() {
    if (copy_) copy_->put_back();
    if (graphics_) gr_restore();
    if (text_) txt_restore();
}
