#include "loader_link.h"

#include <cstdint>

#include "calendar.h"
#include "mode_state.h"

namespace {

// The decimal value of count digits, or -1 when one of them is not a digit.
int digits(const uint8_t* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

void restore_state() {
    uint8_t block[kStateBlockSize] = {};
    fetch_state_block(block, kStateBlockSize);
    if (block[0] != '1') return;
    // A block that does not hold a real date is ignored like an empty one.
    const int year = digits(block + 1, 4), month = digits(block + 5, 2);
    const int day = digits(block + 7, 2), weekday = digits(block + 9, 1);
    if (year < kFirstYear || day < 1 || day > month_length(year, month) || weekday < 0 ||
        weekday > 6)
        return;
    ModeState& m = mode_state();
    m.saved_date = {year, month, day, weekday};
    m.start_mode = kModeToday;
    m.restored_date = true;
}
