// The standard and the wide dialog boxes, open for as long as they are in scope: what lies
// under one is saved when it opens and put back when it goes. They do not nest: a box
// opened inside another finds the save slots busy and ends the program. The address
// program's standard box saves a narrower strip (console_program()).
#pragma once

#include "saved_under.h"

class StandardBox {
  public:
    StandardBox();
    ~StandardBox();
    StandardBox(const StandardBox&) = delete;
    StandardBox& operator=(const StandardBox&) = delete;

  private:
    const SavedUnder saved_;
};

class WideBox {
  public:
    explicit WideBox(int two_buttons);
    ~WideBox();
    WideBox(const WideBox&) = delete;
    WideBox& operator=(const WideBox&) = delete;

  private:
    const SavedUnder saved_;
};

// The two texts of a message in the wide box that is open, until a key.
void show_message(const char* text1, const char* text2);
// The same in a wide box of its own, closed after the key.
void message_box(const char* text1, const char* text2);
