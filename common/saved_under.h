// What a window covers, kept for as long as the window is in scope and put back when it goes,
// on every way out of it. Dialog boxes keep it in the one text and one graphics save slot,
// so they do not nest: the second one finds a slot busy and ends the program. A window that
// may come up inside a dialog (a notice about a file) keeps a copy of its own instead.
#pragma once

#include <memory>

struct CellArea {
    int column1, line1, column2, line2;
};

struct PixelArea {
    int x1, y1, x2, y2;
};

enum class WhenSlotsBusy { EndProgram, KeepACopy };

class SavedUnder {
  public:
    SavedUnder(PixelArea graphics, CellArea text, WhenSlotsBusy busy = WhenSlotsBusy::EndProgram);
    explicit SavedUnder(CellArea text);
    ~SavedUnder();
    SavedUnder(const SavedUnder&) = delete;
    SavedUnder& operator=(const SavedUnder&) = delete;

  private:
    struct Copy;
    bool graphics_ = false;
    bool text_ = false;
    std::unique_ptr<Copy> copy_;
};
