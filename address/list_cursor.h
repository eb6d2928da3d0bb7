// The cursor of a list shown a page of rows at a time, as the record list, the search hits and
// the dial list move it: the current item and the first item shown, counted from 0. A move
// touches only the cursor; the view redraws what it says.
#pragma once

struct ListCursor {
    int count = 0;
    int rows = 1;
    int current = 0;
    int top = 0;

    int row() const { return current - top; }  // of the current item, from 0
};

// What a move asks the view to redraw.
enum class Moved {
    kNothing,       // the cursor did not move
    kBar,           // the same page, the bar on another row
    kScrolledDown,  // the rows moved up by one, the new item in the last row
    kScrolledUp,    // the rows moved down by one, the new item in the first row
    kPage,          // another page
};

// One item on (+1) or back (-1). At either end the cursor stays, or with wrap goes to the
// other end (a page from there).
Moved step(ListCursor& cursor, int direction, bool wrap);

// A page on (+1) or back (-1): the top moves by the rows, the last page is a full one, and its
// first item becomes current. Nothing moves on a list of one page, or past its first or last.
Moved turn_page(ListCursor& cursor, int direction);

// The columns each number of a position "current/count" takes on screen: three, as the DOS
// program showed them, or the digits of a larger count.
int number_width(int count);
