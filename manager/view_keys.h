// What the views have in common: a key table that maps scan codes to handlers and holds the
// help text of each key (help.h shows them), what a handler did to its view, and clearing
// both screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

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

// A row with a help text gives the view's help page its next line (or lines); keys that
// share a line have it on the first of their rows.
template <typename View>
struct ViewKey {
    uint8_t scan;
    Reaction (*run)(View&);
    const char* help = nullptr;
};

// A table's rows may be ordered for its help page only when no scan code is taken twice.
template <typename Keys>
constexpr bool scans_unique(const Keys& keys) {
    for (std::size_t i = 0; i < std::size(keys); ++i)
        for (std::size_t j = i + 1; j < std::size(keys); ++j)
            if (keys[i].scan == keys[j].scan) return false;
    return true;
}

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
