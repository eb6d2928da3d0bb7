// Key sequences by introducer, final byte and first number, in one table. xterm's modifier
// parameter is 1 + the sum of 1 SHIFT, 2 ALT, 4 CTRL; rxvt ends the keys of the ~ form with $
// for SHIFT, ^ for CTRL and @ for both, and sends ALT as an ESC before the sequence.
#include "term_sequences.h"

#include <array>

#include "keymap.h"

namespace pc98 {
namespace {

using Kind = TermKey::Kind;

constexpr TermKey key(uint8_t scan, uint8_t ch = 0) {
    return {Kind::Key, scan, ch, false};
}

// The key for a byte below 80h, as the keypad types it.
constexpr TermKey ascii_key(uint8_t byte) {
    return key(ascii_scan(byte), byte);
}

// Which introducers a sequence comes with.
enum Intro : uint8_t { kCsi = 1, kSs3 = 2, kLinux = 4 };

// Modifier bits, as xterm's parameter minus one carries them.
constexpr uint8_t kModShift = 1, kModAlt = 2, kModCtrl = 4;

// xterm and most terminals keep Shift+Page Up/Down for their own scrollback, so CTRL and ALT
// with the page keys stand in for SHIFT with the ROLL keys (the fast stepping of the views).
constexpr uint8_t kModAny = kModShift | kModAlt | kModCtrl;

struct Sequence {
    uint8_t intros;
    char final;
    int number;  // first parameter (1 when the terminal leaves it out before a letter)
    TermKey key;
    uint8_t shift_by = kModShift;  // the modifiers that count as SHIFT held
};

constexpr TermKey kCopy{Kind::Copy};
constexpr TermKey kIgnore{Kind::Ignore};

constexpr Sequence kSequences[] = {
    {kCsi | kSs3, 'A', 1, key(kScanUp, 0x0B)},
    {kCsi | kSs3, 'B', 1, key(kScanDown, 0x0A)},
    {kCsi | kSs3, 'C', 1, key(kScanRight, 0x0C)},
    {kCsi | kSs3, 'D', 1, key(kScanLeft, 0x08)},
    {kCsi | kSs3, 'H', 1, key(kScanHome)},
    {kCsi | kSs3, 'F', 1, key(kScanHelp)},  // End
    {kCsi | kSs3, 'E', 1, kIgnore},         // keypad 5 without NumLock
    {kCsi | kSs3, 'P', 1, key(kScanHelp)},  // F1
    {kCsi | kSs3, 'Q', 1, key(kScanF1 + 1)},
    {kCsi | kSs3, 'R', 1, key(kScanF1 + 2)},
    {kCsi | kSs3, 'S', 1, key(kScanF1 + 3)},
    {kCsi, 'Z', 1, {Kind::Key, kScanTab, '\t', true}},  // back tab is SHIFT+TAB
    {kCsi, '~', 1, key(kScanHome)},
    {kCsi, '~', 2, key(kScanIns)},
    {kCsi, '~', 3, key(kScanDel)},
    {kCsi, '~', 4, key(kScanHelp)},
    {kCsi, '~', 5, key(kScanRollDown), kModAny},  // Page Up
    {kCsi, '~', 6, key(kScanRollUp), kModAny},    // Page Down
    {kCsi, '~', 7, key(kScanHome)},               // rxvt Home
    {kCsi, '~', 8, key(kScanHelp)},               // rxvt End
    {kCsi, '~', 11, key(kScanHelp)},              // F1 to F5 of rxvt and old xterm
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

// rxvt's finals of the ~ form, with the modifiers they carry.
struct RxvtFinal {
    char final;
    uint8_t modifiers;
};

constexpr RxvtFinal kRxvtFinals[] = {
    {'$', kModShift}, {'^', kModCtrl}, {'@', kModShift | kModCtrl}};

struct ParsedSequence {
    uint8_t intro;
    char final;
    int number;
    uint8_t modifiers;
};

// Splits a complete sequence into its parts; nothing for parameters other than up to two
// plain numbers.
std::optional<ParsedSequence> parse(std::span<const uint8_t> body) {
    ParsedSequence parsed{body[0] == '[' ? kCsi : kSs3, static_cast<char>(body.back()), 1, 0};
    if (body.size() == 3 && body[0] == '[' && body[1] == '[') {
        parsed.intro = kLinux;
        return parsed;
    }
    std::array<int, 2> numbers{};
    std::size_t count = 0;
    for (std::size_t i = 1; i + 1 < body.size(); ++i) {
        uint8_t b = body[i];
        if (b == ';') {
            if (++count >= numbers.size()) return std::nullopt;
        } else if (b >= '0' && b <= '9') {
            if (numbers[count] > 100000) return std::nullopt;
            numbers[count] = numbers[count] * 10 + (b - '0');
        } else {
            return std::nullopt;
        }
    }
    const bool has_number = body.size() > 2;
    if (parsed.intro == kCsi) {
        for (const RxvtFinal& r : kRxvtFinals) {
            if (parsed.final != r.final) continue;
            if (!has_number || count != 0) return std::nullopt;
            parsed.final = '~';
            parsed.modifiers = r.modifiers;
            break;
        }
    }
    if (!has_number) {
        if (parsed.final == '~' || parsed.final == 'u') return std::nullopt;
        return parsed;
    }
    // SS3 has no key number: its one parameter (ESC O 2 P, old xterm) is the modifier.
    if (parsed.intro == kSs3) {
        if (count != 0) return std::nullopt;
        if (numbers[0] >= 2) parsed.modifiers = static_cast<uint8_t>(numbers[0] - 1);
        return parsed;
    }
    parsed.number = numbers[0];
    if (count == 1 && numbers[1] >= 2) parsed.modifiers |= static_cast<uint8_t>(numbers[1] - 1);
    return parsed;
}

}  // namespace

std::optional<TermKey> sequence_key(std::span<const uint8_t> body, bool alt) {
    std::optional<ParsedSequence> parsed = parse(body);
    if (!parsed) return std::nullopt;
    for (const Sequence& s : kSequences) {
        if (!(s.intros & parsed->intro) || s.final != parsed->final || s.number != parsed->number)
            continue;
        TermKey k = s.key;
        const uint8_t modifiers = parsed->modifiers | (alt ? kModAlt : 0);
        if (modifiers & s.shift_by) k.shifted = true;
        return k;
    }
    return std::nullopt;
}

bool opens_paste(std::span<const uint8_t> body) {
    std::optional<ParsedSequence> parsed = parse(body);
    return parsed && parsed->intro == kCsi && parsed->final == '~' && parsed->number == 200 &&
           parsed->modifiers == 0;
}

}  // namespace pc98
