// Terminal key decoding. Plain bytes map through the PC-98 keyboard layout (JIS with ¥,
// NEC's keytops: ` over ^, ~ over @); escape sequences are framed as ECMA-48 frames them
// (CSI to its final byte 40h-7Eh, SS3 to the byte after it, OSC, DCS, APC, PM and SOS to
// BEL or ST) and term_sequences.cpp tells the keys among them. Whatever is no key of ours
// (ALT with a key, a report or reply of the terminal, a key the programs do not know) is
// consumed whole and dropped: its bytes never act as keys, so a focus report or a mouse
// click cannot cancel a field or open a question. Text between the brackets of a paste
// (ESC [ 200 ~ and ESC [ 201 ~, xterm's bracketed paste) comes as Paste keys.
#include "term_keys.h"

#include <span>
#include <string_view>

#include "keymap.h"
#include "term_sequences.h"

namespace pc98 {
namespace {

using Kind = TermKey::Kind;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;

// Longer sequences are no key: they are consumed to their final byte and dropped.
constexpr std::size_t kMaxSequence = 32;

constexpr std::string_view kPasteEnd = "\x1b[201~";

// The introducers of strings: OSC, DCS, APC, PM, SOS.
constexpr std::string_view kStringIntroducers = "]P_^X";

constexpr TermKey kEscKey{Kind::Key, kScanEsc, kEsc, false};

// The key for a byte below 80h. DEL is what terminals send for BS; 08h stays CTRL+H.
constexpr TermKey ascii_key(uint8_t byte) {
    if (byte == 0x7F) return {Kind::Key, kScanBs, 0x08, false};
    return {Kind::Key, ascii_scan(byte), byte, false};
}

constexpr bool is_final(uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

// Parameter (30h-3Fh) and intermediate (20h-2Fh) bytes.
constexpr bool is_inner(uint8_t b) {
    return b >= 0x20 && b <= 0x3F;
}

bool all_digits(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes)
        if (b < '0' || b > '9') return false;
    return !bytes.empty();
}

}  // namespace

KeyDecoder::KeyDecoder() : roll_keys_swapped_(roll_keys_swapped_by_environment()) {}

void KeyDecoder::feed(const char* data, std::size_t len, SteadyTime now,
                      std::vector<TermKey>& out) {
    if (auto due = deadline(); due && now >= *due) expire(now, out);
    for (std::size_t i = 0; i < len; ++i) byte(static_cast<uint8_t>(data[i]), now, out);
}

std::optional<SteadyTime> KeyDecoder::deadline() const {
    if (state_ == State::Ground) return std::nullopt;
    return pending_since_ + kEscTimeout;
}

void KeyDecoder::expire(SteadyTime, std::vector<TermKey>& out) {
    if (state_ == State::Escape || state_ == State::EscapeEscape) out.push_back(kEscKey);
    if (state_ == State::EscapeEscape) out.push_back(kEscKey);
    state_ = State::Ground;
}

void KeyDecoder::byte(uint8_t b, SteadyTime now, std::vector<TermKey>& out) {
    using Handler = void (KeyDecoder::*)(uint8_t, SteadyTime, std::vector<TermKey>&);
    // By State, in its order.
    static constexpr Handler kHandlers[] = {
        &KeyDecoder::ground,   &KeyDecoder::escape,         &KeyDecoder::escape,
        &KeyDecoder::sequence, &KeyDecoder::sequence,       &KeyDecoder::sequence,
        &KeyDecoder::sequence, &KeyDecoder::control_string, &KeyDecoder::control_string,
    };
    static_assert(std::size(kHandlers) == static_cast<std::size_t>(State::StringEscape) + 1);
    if (pasting_) {
        paste_byte(b, out);
        return;
    }
    (this->*kHandlers[static_cast<std::size_t>(state_)])(b, now, out);
}

void KeyDecoder::enter(State state, SteadyTime now) {
    state_ = state;
    pending_since_ = now;
}

void KeyDecoder::ground(uint8_t b, SteadyTime now, std::vector<TermKey>& out) {
    if (b == kEsc) {
        utf8_.clear();  // a character cut off by a sequence types nothing
        enter(State::Escape, now);
        return;
    }
    text_byte(b, out);
}

void KeyDecoder::escape(uint8_t b, SteadyTime now, std::vector<TermKey>& out) {
    const bool after_two = state_ == State::EscapeEscape;
    if (b == '[' || b == 'O') {
        alt_ = after_two;
        body_.assign(1, b);
        length_ = 1;
        enter(b == '[' ? State::Csi : State::Ss3, now);
        return;
    }
    if (after_two) {
        // The first ESC was the ESC key; the second starts afresh.
        out.push_back(kEscKey);
        enter(State::Escape, now);
        escape(b, now, out);
        return;
    }
    if (b == kEsc) {
        enter(State::EscapeEscape, now);
    } else if (kStringIntroducers.find(static_cast<char>(b)) != std::string_view::npos) {
        length_ = 0;
        enter(State::String, now);
    } else {
        // ALT with a key: nothing the programs know. A UTF-8 character's continuation
        // bytes that follow are strays and type nothing either.
        state_ = State::Ground;
    }
}

void KeyDecoder::sequence(uint8_t b, SteadyTime now, std::vector<TermKey>& out) {
    pending_since_ = now;
    if (state_ == State::Mouse) {
        if (--mouse_left_ == 0) state_ = State::Ground;
        return;
    }
    const bool csi = state_ == State::Csi;
    // The Linux console's function keys: ESC [ [ and a letter.
    if (csi && length_ == 1 && b == '[') {
        body_.push_back(b);
        ++length_;
        state_ = State::LinuxKey;
        return;
    }
    // rxvt ends its SHIFT keys with $, which ECMA-48 counts as an intermediate byte; after
    // a single number it ends the sequence (a reply with $ has two numbers or a prefix).
    const bool rxvt_end =
        csi && b == '$' && length_ == body_.size() && all_digits(std::span(body_).subspan(1));
    const bool ends = is_final(b) || rxvt_end;
    if (!ends && (state_ == State::LinuxKey || !is_inner(b))) {
        // Another byte breaks the sequence off: it is dropped and the byte read afresh.
        state_ = State::Ground;
        byte(b, now, out);
        return;
    }
    if (body_.size() < kMaxSequence) body_.push_back(b);
    ++length_;
    if (!ends) return;
    // An X10 mouse report: ESC [ M and three bytes of button and place.
    if (csi && b == 'M' && length_ == 2) {
        mouse_left_ = 3;
        state_ = State::Mouse;
        return;
    }
    complete_sequence(out);
}

void KeyDecoder::complete_sequence(std::vector<TermKey>& out) {
    state_ = State::Ground;
    if (length_ > body_.size()) return;
    if (opens_paste(body_)) {
        pasting_ = true;
        paste_end_ = 0;
        pasted_ = 0;
        return;
    }
    std::optional<TermKey> k = sequence_key(body_, alt_);
    if (!k) return;
    if (roll_keys_swapped_) k->scan = swap_roll_key(k->scan);
    out.push_back(*k);
}

void KeyDecoder::control_string(uint8_t b, SteadyTime now, std::vector<TermKey>& out) {
    pending_since_ = now;
    if (state_ == State::StringEscape) {
        if (b == '\\') {
            state_ = State::Ground;
            return;
        }
        // ESC ends the string and starts a sequence of its own.
        enter(State::Escape, now);
        escape(b, now, out);
        return;
    }
    if (b == kBel) {
        state_ = State::Ground;
    } else if (b == kEsc) {
        state_ = State::StringEscape;
    } else if (++length_ > kMaxString) {
        state_ = State::Ground;
    }
}

void KeyDecoder::paste_byte(uint8_t b, std::vector<TermKey>& out) {
    if (b == static_cast<uint8_t>(kPasteEnd[paste_end_])) {
        if (++paste_end_ < kPasteEnd.size()) return;
        pasting_ = false;
        paste_end_ = 0;
        utf8_.clear();
        return;
    }
    if (paste_end_ > 0) {
        // Not the closing bracket after all: what looked like it was pasted text.
        const std::string_view text = kPasteEnd.substr(0, paste_end_);
        paste_end_ = 0;
        for (char c : text) text_byte(static_cast<uint8_t>(c), out);
        paste_byte(b, out);
        return;
    }
    text_byte(b, out);
}

void KeyDecoder::text_byte(uint8_t b, std::vector<TermKey>& out) {
    if (!utf8_.empty()) {
        if ((b & 0xC0) == 0x80) {
            utf8_.push_back(b);
            if (utf8_.size() == utf8_length(utf8_[0])) emit_text(out);
            return;
        }
        utf8_.clear();  // the character was cut off: what came of it types nothing
    }
    if (b < 0x80 && !pasting_) {
        out.push_back(ascii_key(b));
    } else if (utf8_length(b) > 0) {
        utf8_.assign(1, b);
        if (b < 0x80) emit_text(out);
    }
    // A stray continuation byte or one that starts no UTF-8 character types nothing.
}

// The keys of the complete UTF-8 character in utf8_, as typed or as pasted.
void KeyDecoder::emit_text(std::vector<TermKey>& out) {
    std::vector<KeyEvent> typed;
    typed_text_keys(std::string_view(reinterpret_cast<const char*>(utf8_.data()), utf8_.size()),
                    typed);
    utf8_.clear();
    const Kind kind = pasting_ ? Kind::Paste : Kind::Key;
    if (pasting_) {
        // A character that would pass the limit is cut with all that follows it.
        if (pasted_ + typed.size() > kMaxPaste) {
            pasted_ = kMaxPaste;
            return;
        }
        pasted_ += typed.size();
    }
    for (const KeyEvent& k : typed) out.push_back({kind, k.scan, k.ch, false});
}

}  // namespace pc98
