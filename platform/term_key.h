// A key as the terminal's bytes give it, before it goes into the key queue.
#pragma once

#include <cstdint>

namespace pc98 {

struct TermKey {
    // Paste: one byte of text pasted into the terminal (as Key would type it), for text
    // fields only.
    enum class Kind : uint8_t { Key, Copy, Ignore, Paste };
    Kind kind = Kind::Key;
    uint8_t scan = 0;
    uint8_t ch = 0;
    bool shifted = false;  // the terminal reported SHIFT with the key
    bool operator==(const TermKey&) const = default;
};

}  // namespace pc98
