// Terminal key decoding. Plain bytes map through the PC-98 keyboard layout (JIS with ¥,
// NEC's keytops: ` over ^, ~ over @); escape sequences are the xterm/VT forms (CSI and SS3,
// with xterm's modifier parameter, 1 + bit 0 SHIFT, bit 1 ALT, bit 2 CTRL). As in tmux, a
// sequence that is cut off or unknown is not dropped: it counts as ESC followed by its bytes.
#include "term_keys.h"

#include <array>
#include <string>
#include <string_view>

#include "keymap.h"

namespace pc98 {
namespace {

using Kind = TermKey::Kind;

constexpr uint8_t kEsc = 0x1B;
constexpr std::size_t kMaxSequence = 32;

constexpr TermKey key(uint8_t scan, uint8_t ch = 0) {
    return {Kind::Key, scan, ch, false};
}
constexpr TermKey kEscKey = key(kScanEscKey, kEsc);

// The key for a byte below 80h. DEL is what terminals send for BS; 08h stays CTRL+H.
constexpr TermKey ascii_key(uint8_t byte) {
    if (byte == 0x7F) return key(kScanBackSpace, 0x08);
    return key(ascii_scan(byte), byte);
}

// Which introducers a sequence comes with.
enum Intro : uint8_t { kCsi = 1, kSs3 = 2, kLinux = 4 };

struct Sequence {
    uint8_t intros;
    char final;
    int number;  // first parameter (1 when the terminal leaves it out before a letter)
    TermKey key;
};

constexpr TermKey kCopy{Kind::Copy};
constexpr TermKey kIgnore{Kind::Ignore};

constexpr Sequence kSequences[] = {
    {kCsi | kSs3, 'A', 1, key(kScanUp, 0x0B)},
    {kCsi | kSs3, 'B', 1, key(kScanDown, 0x0A)},
    {kCsi | kSs3, 'C', 1, key(kScanRight, 0x0C)},
    {kCsi | kSs3, 'D', 1, key(kScanLeft, 0x08)},
    {kCsi | kSs3, 'H', 1, key(kScanHomeClr)},
    {kCsi | kSs3, 'F', 1, key(kScanHelp)},  // End
    {kCsi | kSs3, 'E', 1, kIgnore},         // keypad 5 without NumLock
    {kCsi | kSs3, 'P', 1, key(kScanHelp)},  // F1
    {kCsi | kSs3, 'Q', 1, key(kScanF1 + 1)},
    {kCsi | kSs3, 'R', 1, key(kScanF1 + 2)},
    {kCsi | kSs3, 'S', 1, key(kScanF1 + 3)},
    {kCsi, 'Z', 1, {Kind::Key, kScanTab, '\t', true}},  // back tab is SHIFT+TAB
    {kCsi, '~', 1, key(kScanHomeClr)},
    {kCsi, '~', 2, key(kScanIns)},
    {kCsi, '~', 3, key(kScanDel)},
    {kCsi, '~', 4, key(kScanHelp)},
    {kCsi, '~', 5, key(kScanRollDown)},  // Page Up
    {kCsi, '~', 6, key(kScanRollUp)},    // Page Down
    {kCsi, '~', 7, key(kScanHomeClr)},   // rxvt Home
    {kCsi, '~', 8, key(kScanHelp)},      // rxvt End
    {kCsi, '~', 11, key(kScanHelp)},     // F1 to F5 of rxvt and old xterm
    {kCsi, '~', 12, key(kScanF1 + 1)},
    {kCsi, '~', 13, key(kScanF1 + 2)},
    {kCsi, '~', 14, key(kScanF1 + 3)},
    {kCsi, '~', 15, key(kScanF1 + 4)},
    {kCsi, '~', 17, key(kScanF1 + 5)},
    {kCsi, '~', 18, key(kScanF1 + 6)},
    {kCsi, '~', 19, key(kScanF1 + 7)},
    {kCsi, '~', 20, key(kScanF1 + 8)},
    {kCsi, '~', 21, key(kScanF1 + 9)},
    {kCsi, '~', 23, key(kScanNfer)},   // F11
    {kCsi, '~', 24, kCopy},            // F12
    {kCsi, 'u', 57361, kCopy},         // Print Screen (kitty keyboard protocol)
    {kCsi, 'u', 57362, kIgnore},       // Pause is STOP, which does nothing
    {kLinux, 'A', 1, key(kScanHelp)},  // Linux console F1 to F5: ESC [ [ A to E
    {kLinux, 'B', 1, key(kScanF1 + 1)},
    {kLinux, 'C', 1, key(kScanF1 + 2)},
    {kLinux, 'D', 1, key(kScanF1 + 3)},
    {kLinux, 'E', 1, key(kScanF1 + 4)},
    // The application keypad: only , and . have keys of their own on the PC-98 keypad that
    // the programs tell apart; the other keys type their characters.
    {kSs3, 'l', 1, key(kScanKeypadComma, ',')},
    {kSs3, 'n', 1, key(kScanKeypadPeriod, '.')},
    {kSs3, 'M', 1, key(kScanReturn, '\r')},
    {kSs3, 'j', 1, ascii_key('*')},
    {kSs3, 'k', 1, ascii_key('+')},
    {kSs3, 'm', 1, ascii_key('-')},
    {kSs3, 'o', 1, ascii_key('/')},
    {kSs3, 'X', 1, ascii_key('=')},
    {kSs3, 'p', 1, ascii_key('0')},
    {kSs3, 'q', 1, ascii_key('1')},
    {kSs3, 'r', 1, ascii_key('2')},
    {kSs3, 's', 1, ascii_key('3')},
    {kSs3, 't', 1, ascii_key('4')},
    {kSs3, 'u', 1, ascii_key('5')},
    {kSs3, 'v', 1, ascii_key('6')},
    {kSs3, 'w', 1, ascii_key('7')},
    {kSs3, 'x', 1, ascii_key('8')},
    {kSs3, 'y', 1, ascii_key('9')},
};

// One character typed as UTF-8 becomes the keys it types on the PC-98.
void emit_typed(std::string_view utf8, std::vector<TermKey>& out) {
    std::vector<KeyEvent> typed;
    typed_text_keys(utf8, typed);
    for (const KeyEvent& k : typed) out.push_back(key(k.scan, k.ch));
}

struct ParsedSequence {
    uint8_t intro;
    char final;
    int number;
    int modifier;
};

// Splits a complete sequence (ESC, introducer, parameters, final byte) into its parts;
// false for parameters other than up to two plain numbers.
bool parse_sequence(const std::vector<uint8_t>& seq, ParsedSequence& parsed) {
    bool linux_form = seq[1] == '[' && seq.size() == 4 && seq[2] == '[';
    parsed.intro = linux_form ? kLinux : (seq[1] == '[' ? kCsi : kSs3);
    parsed.final = static_cast<char>(seq.back());
    parsed.number = 1;
    parsed.modifier = 1;
    if (linux_form) return true;

    std::array<int, 2> numbers{};
    std::size_t count = 0;
    for (std::size_t i = 2; i + 1 < seq.size(); ++i) {
        uint8_t b = seq[i];
        if (b == ';') {
            if (++count >= numbers.size()) return false;
        } else if (b >= '0' && b <= '9') {
            if (numbers[count] > 100000) return false;
            numbers[count] = numbers[count] * 10 + (b - '0');
        } else {
            return false;
        }
    }
    if (seq.size() == 3) return parsed.final != '~' && parsed.final != 'u';
    // SS3 has no key number: its one parameter (ESC O 2 P, old xterm) is the modifier.
    if (parsed.intro == kSs3) {
        if (count != 0) return false;
        parsed.modifier = numbers[0];
        return true;
    }
    parsed.number = numbers[0];
    if (count == 1) parsed.modifier = numbers[1];
    return true;
}

}  // namespace

KeyDecoder::KeyDecoder() : roll_keys_swapped_(roll_keys_swapped_by_environment()) {}

void KeyDecoder::feed(const char* data, std::size_t len, SteadyTime now,
                      std::vector<TermKey>& out) {
    if (auto due = deadline(); due && now >= *due) expire(now, out);
    for (std::size_t i = 0; i < len; ++i) {
        uint8_t byte = static_cast<uint8_t>(data[i]);
        if (pending_.empty())
            start(byte, now, out);
        else if (pending_[0] == kEsc)
            continue_escape(byte, now, out);
        else
            continue_utf8(byte, now, out);
    }
}

std::optional<SteadyTime> KeyDecoder::deadline() const {
    if (pending_.empty() || pending_[0] != kEsc) return std::nullopt;
    return pending_since_ + kEscTimeout;
}

void KeyDecoder::expire(SteadyTime, std::vector<TermKey>& out) {
    // A UTF-8 character cut in two keeps waiting: its rest is on the way.
    if (!pending_.empty() && pending_[0] == kEsc) give_up_escape(out);
}

void KeyDecoder::start(uint8_t byte, SteadyTime now, std::vector<TermKey>& out) {
    if (byte == kEsc) {
        pending_.assign(1, kEsc);
        pending_since_ = now;
    } else if (byte < 0x80) {
        out.push_back(ascii_key(byte));
    } else if (utf8_length(byte) > 1) {
        pending_.assign(1, byte);
    }
    // A stray continuation byte or one that starts no UTF-8 character types nothing.
}

void KeyDecoder::continue_escape(uint8_t byte, SteadyTime now, std::vector<TermKey>& out) {
    pending_since_ = now;
    if (pending_.size() == 1) {
        if (byte == '[' || byte == 'O') {
            pending_.push_back(byte);
            return;
        }
        // ESC and then a key that starts no sequence (ALT+key in most terminals): two keys.
        out.push_back(kEscKey);
        pending_.clear();
        start(byte, now, out);
        return;
    }
    bool linux_form = pending_.size() >= 3 && pending_[1] == '[' && pending_[2] == '[';
    if (pending_.size() == 2 && pending_[1] == '[' && byte == '[') {
        pending_.push_back(byte);
        return;
    }
    bool final = byte >= 0x40 && byte <= 0x7E;
    bool parameter = byte >= 0x20 && byte <= 0x3F;
    if (final) {
        pending_.push_back(byte);
        ParsedSequence parsed;
        const Sequence* found = nullptr;
        if (parse_sequence(pending_, parsed)) {
            for (const Sequence& s : kSequences) {
                if ((s.intros & parsed.intro) && s.final == parsed.final &&
                    s.number == parsed.number) {
                    found = &s;
                    break;
                }
            }
        }
        if (!found) {
            give_up_escape(out);
            return;
        }
        TermKey k = found->key;
        if (parsed.modifier >= 2 && ((parsed.modifier - 1) & 1)) k.shifted = true;
        if (roll_keys_swapped_) k.scan = swap_roll_key(k.scan);
        out.push_back(k);
        pending_.clear();
        return;
    }
    if (parameter && !linux_form && pending_.size() < kMaxSequence) {
        pending_.push_back(byte);
        return;
    }
    give_up_escape(out);
    start(byte, now, out);
}

void KeyDecoder::continue_utf8(uint8_t byte, SteadyTime now, std::vector<TermKey>& out) {
    if ((byte & 0xC0) != 0x80) {
        // The character was cut off: what came of it types nothing.
        pending_.clear();
        start(byte, now, out);
        return;
    }
    pending_.push_back(byte);
    if (pending_.size() < utf8_length(pending_[0])) return;
    emit_typed(std::string_view(reinterpret_cast<const char*>(pending_.data()), pending_.size()),
               out);
    pending_.clear();
}

void KeyDecoder::give_up_escape(std::vector<TermKey>& out) {
    out.push_back(kEscKey);
    for (std::size_t i = 1; i < pending_.size(); ++i) out.push_back(ascii_key(pending_[i]));
    pending_.clear();
}

}  // namespace pc98
