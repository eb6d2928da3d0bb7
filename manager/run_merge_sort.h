// A stable sort that takes the runs already in order as they come: a sequence in order costs
// one pass, one with a few elements out of place little more, any other n log n.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Sorts [first, last) by less, keeping equal elements in their order; false when the range was
// in order already (and nothing moved).
template <typename Iterator, typename Less>
bool run_merge_sort(Iterator first, Iterator last, Less less) {
    std::vector<Iterator> bounds{first};
    for (Iterator run = first; run != last;) {
        run = std::is_sorted_until(run, last, less);
        bounds.push_back(run);
    }
    if (bounds.size() <= 2) return false;
    while (bounds.size() > 2) {
        std::vector<Iterator> merged{first};
        for (std::size_t k = 2; k < bounds.size(); k += 2) {
            std::inplace_merge(bounds[k - 2], bounds[k - 1], bounds[k], less);
            merged.push_back(bounds[k]);
        }
        if (bounds.size() % 2 == 0) merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
    return true;
}
