// Decodes the bytes a terminal sends for keys into PC-98 key events.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "frontend.h"

namespace pc98 {

// Scan code of the bytes of text typed through the terminal's input method (kanji, kana):
// no PC-98 key has it, so no screen dispatches on it and the line editor takes the bytes.
constexpr uint8_t kScanTyped = 0x7F;

// How long a lone ESC waits for the rest of a sequence before it counts as the ESC key.
constexpr std::chrono::milliseconds kEscTimeout{50};

struct TermKey {
    enum class Kind : uint8_t { Key, Copy, Ignore };
    Kind kind = Kind::Key;
    uint8_t scan = 0;
    uint8_t ch = 0;
    bool shifted = false;  // the terminal reported SHIFT with the key
    bool operator==(const TermKey&) const = default;
};

class KeyDecoder {
  public:
    // ZK_ROLL_KEYS=swap puts ROLL UP on Page Up; read when the decoder is made.
    KeyDecoder();
    explicit KeyDecoder(bool roll_keys_swapped) : roll_keys_swapped_(roll_keys_swapped) {}

    // Feeds bytes read from the terminal; complete keys are appended to out. A partial escape
    // sequence is kept until more bytes come or its deadline passes.
    void feed(const char* data, std::size_t len, SteadyTime now, std::vector<TermKey>& out);

    // When the pending partial sequence counts as complete, if one is pending.
    std::optional<SteadyTime> deadline() const;

    // The deadline passed: the pending bytes count as ESC followed by what they were.
    void expire(SteadyTime now, std::vector<TermKey>& out);

  private:
    void start(uint8_t byte, SteadyTime now, std::vector<TermKey>& out);
    void continue_escape(uint8_t byte, SteadyTime now, std::vector<TermKey>& out);
    void continue_utf8(uint8_t byte, SteadyTime now, std::vector<TermKey>& out);
    void give_up_escape(std::vector<TermKey>& out);

    bool roll_keys_swapped_ = false;
    // An escape sequence (starting with ESC) or a UTF-8 character (starting with its lead
    // byte) not yet complete.
    std::vector<uint8_t> pending_;
    SteadyTime pending_since_{};
};

}  // namespace pc98
