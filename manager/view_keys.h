// What the views have in common: a key table that maps scan codes to handlers, the answer
// that keeps a view going, and clearing both screens.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gr.h"
#include "txt.h"

// A handler's answer for "the view goes on"; anything else is the view's result.
constexpr int kStay = 0x7FFF;

template <typename View>
struct ViewKey {
    uint8_t scan;
    int (*run)(View&);
};

// Runs the handler of the scan code; kStay for a key the view does not take.
template <typename View, std::size_t N>
int run_view_key(const ViewKey<View> (&keys)[N], uint8_t scan, View& view) {
    for (const ViewKey<View>& k : keys)
        if (k.scan == scan) return k.run(view);
    return kStay;
}

// The text screen blank and the graphics page drawn on cleared.
inline void clear_screen() {
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
}
