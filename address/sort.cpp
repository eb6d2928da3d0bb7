#include "sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "book.h"
#include "buzzer.h"
#include "config.h"
#include "keys.h"
#include "services.h"
#include "sjis.h"
#include "txt.h"

namespace {

// The DOS program's image leaves the scratch slot no room beyond this.
constexpr int kDosRoomLimit = 65500;
constexpr int kKeyLimit = 127;

struct Key {
    const uint8_t* bytes;
    int length;
};

// The key line at key up to its CR, LF or NUL, at most limit bytes.
Key key_at(const uint8_t* key, int limit) {
    int n = 0;
    while (n < limit && key[n] != '\r' && key[n] != '\n' && key[n] != '\0') ++n;
    return {key, n};
}

// Raw unsigned bytes; of two keys where one begins the other, the shorter first.
bool key_greater(const Key& a, const Key& b) {
    const int common =
        std::memcmp(a.bytes, b.bytes, static_cast<std::size_t>(std::min(a.length, b.length)));
    return common > 0 || (common == 0 && a.length > b.length);
}

// The passes that pair records from both ends of each half, on positions 1 to n; exchange(p, q)
// exchanges the records at p and q when the key at p is the greater.
template <typename Exchange>
void pair_from_both_ends(int n, Exchange exchange) {
    const int h = (n + 1) / 2;
    for (int p = 1, q = h - 1; p < q; ++p, --q) exchange(p, q);
    for (int p = h, q = n; p < q; ++p, --q) exchange(p, q);
    for (int p = 1, q = h; p <= h - 1 && q <= n; ++p, ++q) exchange(p, q);
}

// Exchanges the records at the two offsets through the scratch slot at offset 0.
void swap_records(int first, int second) {
    uint8_t* image = book().image;
    std::memcpy(image, image + first, kRecordSize);
    std::memcpy(image + first, image + second, kRecordSize);
    std::memcpy(image + second, image, kRecordSize);
}

// In the image shifted up one record, record p (counted from 1) is at p * 400.
bool compare_exchange(int p, int q, int key_offset) {
    const uint8_t* image = book().image;
    if (!key_greater(key_at(image + p * kRecordSize + key_offset, kKeyLimit),
                     key_at(image + q * kRecordSize + key_offset, kKeyLimit)))
        return false;
    swap_records(p * kRecordSize, q * kRecordSize);
    return true;
}

void run_four_passes(int n, int key_offset) {
    pair_from_both_ends(n, [&](int p, int q) { compare_exchange(p, q, key_offset); });
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int p = 1; p <= n - 1; ++p) exchanged |= compare_exchange(p, p + 1, key_offset);
    }
}

uint8_t* record_at(std::size_t index) {
    return book().image + index * kRecordSize;
}

// Puts the record that was at order[i] at i, following each cycle of the permutation.
void permute_records(const std::vector<std::size_t>& order) {
    std::vector<bool> placed(order.size());
    uint8_t held[kRecordSize];
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (placed[i] || order[i] == i) continue;
        std::memcpy(held, record_at(i), kRecordSize);
        for (std::size_t j = i;;) {
            const std::size_t from = order[j];
            placed[j] = true;
            if (from == i) {
                std::memcpy(record_at(j), held, kRecordSize);
                break;
            }
            std::memcpy(record_at(j), record_at(from), kRecordSize);
            j = from;
        }
    }
}

void clear_list_area() {
    txt_clear(6, 7, 76, 23);
}

bool refuse_for_room() {
    beep_long();
    txt_print(25, 15, kRed, sj("ﾃﾞｰﾀｰ件数がｵｰﾊﾞｰしています"), kNoEffect);
    txt_print(25, 17, kWhite, "Please Hit Anykey.", kNoEffect);
    key_wait();
    clear_list_area();
    return false;
}

}  // namespace

bool sort_records_in_four_passes(int key_offset) {
    const int last = end_offset_after();
    if (last < 0) return false;
    const bool room = config().dos_limits ? last + kRecordSize < kDosRoomLimit
                                          : reserve_image(last + kRecordSize + 1);
    if (!room) return refuse_for_room();
    const int n = record_count();
    far_move(0, static_cast<std::size_t>(last), kRecordSize, book().image);
    book().modified = true;
    run_four_passes(n, key_offset);
    far_move(kRecordSize, static_cast<std::size_t>(last + kRecordSize), 0, book().image);
    return true;
}

void sort_records_by_key(int key_offset) {
    const auto n = static_cast<std::size_t>(record_count());
    const int limit = std::min(kKeyLimit, kRecordSize - key_offset);
    std::vector<Key> keys;
    keys.reserve(n);
    for (std::size_t r = 0; r < n; ++r) keys.push_back(key_at(record_at(r) + key_offset, limit));
    // order[p - 1] is the record at position p.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    pair_from_both_ends(static_cast<int>(n), [&](int p, int q) {
        std::size_t& at_p = order[static_cast<std::size_t>(p - 1)];
        std::size_t& at_q = order[static_cast<std::size_t>(q - 1)];
        if (key_greater(keys[at_p], keys[at_q])) std::swap(at_p, at_q);
    });
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key_greater(keys[b], keys[a]); });
    permute_records(order);
    book().modified = true;
}

bool sort_records(int key_offset) {
    clear_list_area();
    txt_print(25, 13, kCyan, "Just Moment.....", kBlink);
    if (end_offset_after() < 0) return false;
    if (config().dos_limits) {
        if (!sort_records_in_four_passes(key_offset)) return false;
    } else {
        sort_records_by_key(key_offset);
    }
    clear_list_area();
    return true;
}
