#include "saved_under.h"

#include "console_program.h"
#include "gr.h"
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

}  // namespace

SavedUnder::SavedUnder(PixelArea graphics, CellArea text) : graphics_(true), text_(true) {
    save_graphics_or_end(graphics);
    save_text_or_end(text);
}

SavedUnder::SavedUnder(CellArea text) : graphics_(false), text_(true) {
    save_text_or_end(text);
}

SavedUnder SavedUnder::if_free(PixelArea graphics, CellArea text) {
    if (!txt_save(text.column1, text.line1, text.column2, text.line2)) return {false, false};
    if (!gr_save(graphics.x1, graphics.y1, graphics.x2, graphics.y2)) {
        txt_restore();
        return {false, false};
    }
    return {true, true};
}

SavedUnder::~SavedUnder() {
    if (graphics_) gr_restore();
    if (text_) txt_restore();
}
