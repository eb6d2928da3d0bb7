#include "sort.h"

#include <array>
#include <cstring>

#include "book.h"
#include "buzzer.h"
#include "keys.h"
#include "services.h"
#include "sjis.h"
#include "txt.h"

namespace {

constexpr int kRoomLimit = 65500;
constexpr int kKeyLimit = 127;

// The key line of record p (counted from 1 in the shifted image) up to its CR.
int key_length(const uint8_t* key) {
    int n = 0;
    while (n < kKeyLimit && key[n] != '\r' && key[n] != '\n' && key[n] != '\0') ++n;
    return n;
}

bool key_greater(int p, int q, int key_offset) {
    const uint8_t* a = book().image + p * kRecordSize + key_offset;
    const uint8_t* b = book().image + q * kRecordSize + key_offset;
    const int la = key_length(a);
    const int lb = key_length(b);
    const int common = std::memcmp(a, b, static_cast<std::size_t>(la < lb ? la : lb));
    return common > 0 || (common == 0 && la > lb);
}

bool compare_exchange(int p, int q, int key_offset) {
    if (!key_greater(p, q, key_offset)) return false;
    swap_records(p * kRecordSize, q * kRecordSize);
    return true;
}

// Passes 1 to 3 pair records from both ends of each half; pass 4 is a bubble sweep.
void run_passes(int n, int key_offset) {
    const int h = (n + 1) / 2;
    for (int p = 1, q = h - 1; p < q; ++p, --q) compare_exchange(p, q, key_offset);
    for (int p = h, q = n; p < q; ++p, --q) compare_exchange(p, q, key_offset);
    for (int p = 1, q = h; p <= h - 1 && q <= n; ++p, ++q) compare_exchange(p, q, key_offset);
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int p = 1; p <= n - 1; ++p) exchanged |= compare_exchange(p, p + 1, key_offset);
    }
}

void clear_list_area() {
    txt_clear(6, 7, 76, 23);
}

}  // namespace

void swap_records(int first, int second) {
    uint8_t* image = book().image;
    std::memcpy(image, image + first, kRecordSize);
    std::memcpy(image + first, image + second, kRecordSize);
    std::memcpy(image + second, image, kRecordSize);
}

void shift_image(int last, bool up) {
    if (up) {
        far_move(0, static_cast<std::size_t>(last), kRecordSize, book().image);
    } else {
        far_move(kRecordSize, static_cast<std::size_t>(last + kRecordSize), 0, book().image);
    }
}

bool sort_records(int key_offset) {
    clear_list_area();
    txt_print(25, 13, kCyan, "Just Moment.....", kBlink);
    const int last = end_offset_after();
    if (last < 0) return false;
    if (last + kRecordSize >= kRoomLimit) {
        beep_long();
        txt_print(25, 15, kRed, sj("ﾃﾞｰﾀｰ件数がｵｰﾊﾞｰしています"), kNoEffect);
        txt_print(25, 17, kWhite, "Please Hit Anykey.", kNoEffect);
        key_wait();
        clear_list_area();
        return false;
    }
    const int n = record_count();
    shift_image(last, true);
    book().modified = true;
    run_passes(n, key_offset);
    shift_image(last, false);
    clear_list_area();
    return true;
}
