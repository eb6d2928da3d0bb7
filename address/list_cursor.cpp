#include "list_cursor.h"

#include <algorithm>

namespace {

int last_top(const ListCursor& c) {
    return std::max(c.count - c.rows, 0);
}

}  // namespace

Moved step(ListCursor& c, int direction, bool wrap) {
    const int next = c.current + direction;
    if (next >= 0 && next < c.count) {
        c.current = next;
        if (next < c.top) {
            c.top = next;
            return Moved::kScrolledUp;
        }
        if (next >= c.top + c.rows) {
            c.top = next - c.rows + 1;
            return Moved::kScrolledDown;
        }
        return Moved::kBar;
    }
    if (!wrap || c.count < 2) return Moved::kNothing;
    const int top = c.top;
    c.current = next < 0 ? c.count - 1 : 0;
    c.top = next < 0 ? last_top(c) : 0;
    return c.top == top ? Moved::kBar : Moved::kPage;
}

Moved turn_page(ListCursor& c, int direction) {
    if (c.count <= c.rows) return Moved::kNothing;
    if (direction > 0 ? c.top >= last_top(c) : c.top == 0) return Moved::kNothing;
    c.top = std::clamp(c.top + direction * c.rows, 0, last_top(c));
    c.current = c.top;
    return Moved::kPage;
}

int number_width(int count) {
    int digits = 1;
    for (int rest = count; rest >= 10; rest /= 10) ++digits;
    return std::max(digits, 3);
}
