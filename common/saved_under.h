// What a window covers, kept in the save slots for as long as the window is in scope and put
// back when it goes, on every way out of it. There is one text and one graphics slot, so
// windows that save do not nest: the second one finds a slot busy.
#pragma once

struct CellArea {
    int column1, line1, column2, line2;
};

struct PixelArea {
    int x1, y1, x2, y2;
};

class SavedUnder {
  public:
    // Saves both, or ends the program with the message of the slot that is busy.
    SavedUnder(PixelArea graphics, CellArea text);
    explicit SavedUnder(CellArea text);
    // Saves both when both slots are free, else nothing (saved() tells which).
    static SavedUnder if_free(PixelArea graphics, CellArea text);
    ~SavedUnder();
    SavedUnder(const SavedUnder&) = delete;
    SavedUnder& operator=(const SavedUnder&) = delete;

    bool saved() const { return text_ || graphics_; }

  private:
    SavedUnder(bool graphics, bool text) : graphics_(graphics), text_(text) {}
    bool graphics_;
    bool text_;
};
