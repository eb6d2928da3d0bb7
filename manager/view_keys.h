// What the views have in common: a key table that maps scan codes to handlers, what a
// handler did to its view, and clearing both screens.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gr.h"
#include "txt.h"

// What a key did to its view: the view goes on, ends with its result (the mode to open next,
// or the view's own answer), or starts over.
struct Reaction {
    enum Kind : uint8_t { Stay, Leave, Restart } kind = Stay;
    int result = 0;
};

constexpr Reaction stay() {
    return {};
}
constexpr Reaction leave(int result) {
    return {Reaction::Leave, result};
}
constexpr Reaction restart() {
    return {Reaction::Restart, 0};
}

template <typename View>
struct ViewKey {
    uint8_t scan;
    Reaction (*run)(View&);
};

// Runs the handler of the scan code; a key the view does not take leaves it as it is.
template <typename View, std::size_t N>
Reaction run_view_key(const ViewKey<View> (&keys)[N], uint8_t scan, View& view) {
    for (const ViewKey<View>& k : keys)
        if (k.scan == scan) return k.run(view);
    return stay();
}

// The text screen blank and the graphics page drawn on cleared.
inline void clear_screen() {
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
}
