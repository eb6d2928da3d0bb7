// Decodes the bytes a terminal sends for keys into PC-98 key events.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "frontend.h"
#include "term_key.h"

namespace pc98 {

// How long a lone ESC waits for the rest of a sequence before it counts as the ESC key.
constexpr std::chrono::milliseconds kEscTimeout{50};

// A paste longer than this many bytes of Shift-JIS is cut: no field holds a tenth of it, and
// the key queue stays small however much the user pasted.
constexpr std::size_t kMaxPaste = 4096;

// A string sequence (OSC, DCS, ...) that has not ended after this many bytes is dropped and
// what follows is read as keys again: a lost terminator costs no more than this. No reply of
// a terminal to what we send comes near it.
constexpr std::size_t kMaxString = 8192;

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

    // The deadline passed: a lone ESC is the ESC key, any other partial sequence is dropped.
    void expire(SteadyTime now, std::vector<TermKey>& out);

  private:
    // Where in an escape sequence the decoder stands.
    enum class State : uint8_t {
        Ground,        // between keys (a UTF-8 character may be pending)
        Escape,        // after ESC
        EscapeEscape,  // after ESC ESC: the ESC key, or ALT before a sequence
        Csi,           // ESC [ and its parameter and intermediate bytes
        Ss3,           // ESC O and its parameter bytes
        LinuxKey,      // ESC [ [, before the key's letter
        Mouse,         // an X10 mouse report: ESC [ M and three bytes
        String,        // OSC, DCS, APC, PM or SOS: to BEL or ST
        StringEscape,  // ESC in a string: ST when a backslash follows
    };

    void byte(uint8_t b, SteadyTime now, std::vector<TermKey>& out);
    void ground(uint8_t b, SteadyTime now, std::vector<TermKey>& out);
    void escape(uint8_t b, SteadyTime now, std::vector<TermKey>& out);
    void sequence(uint8_t b, SteadyTime now, std::vector<TermKey>& out);
    void control_string(uint8_t b, SteadyTime now, std::vector<TermKey>& out);
    void complete_sequence(std::vector<TermKey>& out);
    void paste_byte(uint8_t b, std::vector<TermKey>& out);
    void text_byte(uint8_t b, std::vector<TermKey>& out);
    void emit_text(std::vector<TermKey>& out);
    void enter(State state, SteadyTime now);

    bool roll_keys_swapped_ = false;
    State state_ = State::Ground;
    SteadyTime pending_since_{};
    bool alt_ = false;            // an ESC came before the sequence
    std::vector<uint8_t> body_;   // the sequence after its ESC, up to its length limit
    std::size_t length_ = 0;      // bytes of the sequence or string so far
    std::size_t mouse_left_ = 0;  // bytes of a mouse report still to come
    std::vector<uint8_t> utf8_;   // a UTF-8 character not yet complete
    bool pasting_ = false;        // between the brackets of a paste
    std::size_t paste_end_ = 0;   // bytes of the paste's closing bracket matched so far
    std::size_t pasted_ = 0;      // bytes of the paste given so far
};

}  // namespace pc98
