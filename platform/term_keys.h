// Decodes the bytes a terminal sends for keys into PC-98 key events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "frontend.h"

namespace pc98 {

struct TermKey {
    enum class Kind : uint8_t { Key, Copy, Ignore };
    Kind kind = Kind::Key;
    uint8_t scan = 0;
    uint8_t ch = 0;
    bool shifted = false;  // the terminal reported SHIFT with the key
};

class KeyDecoder {
public:
    // Feeds bytes read from the terminal; complete keys are appended to out. A partial escape
    // sequence is kept until more bytes come or its deadline passes.
    void feed(const char* data, std::size_t len, SteadyTime now, std::vector<TermKey>& out);

    // When the pending partial sequence counts as complete, if one is pending.
    std::optional<SteadyTime> deadline() const;

    // The deadline passed: the pending bytes count as ESC followed by what they were.
    void expire(SteadyTime now, std::vector<TermKey>& out);

private:
    std::vector<uint8_t> pending_;
    SteadyTime pending_since_{};
};

}  // namespace pc98
