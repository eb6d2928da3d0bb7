#include "sdl_keys.h"

#include <algorithm>

#include "keymap.h"
#include "machine.h"

namespace pc98 {
namespace {

using Kind = WindowKey::Kind;

constexpr WindowKey key(uint8_t scan, uint8_t ch = 0) {
    return {Kind::Key, scan, ch};
}

// Keys that type no character, by SDL key code.
struct SpecialKey {
    SDL_Keycode sym;
    WindowKey key;
};

constexpr SpecialKey kSpecialKeys[] = {
    {SDLK_ESCAPE, key(kScanEsc, 0x1B)},
    {SDLK_BACKSPACE, key(kScanBs, 0x08)},
    {SDLK_TAB, key(kScanTab, 0x09)},
    {SDLK_RETURN, key(kScanReturn, 0x0D)},
    {SDLK_KP_ENTER, key(kScanReturn, 0x0D)},
    {SDLK_PAGEDOWN, key(kScanRollUp)},
    {SDLK_PAGEUP, key(kScanRollDown)},
    {SDLK_INSERT, key(kScanIns)},
    {SDLK_DELETE, key(kScanDel)},
    {SDLK_UP, key(kScanUp, 0x0B)},
    {SDLK_LEFT, key(kScanLeft, 0x08)},
    {SDLK_RIGHT, key(kScanRight, 0x0C)},
    {SDLK_DOWN, key(kScanDown, 0x0A)},
    {SDLK_HOME, key(kScanHome)},
    {SDLK_END, key(kScanHelp)},
    {SDLK_F1, key(kScanHelp)},
    {SDLK_F2, key(kScanF1 + 1)},
    {SDLK_F3, key(kScanF1 + 2)},
    {SDLK_F4, key(kScanF1 + 3)},
    {SDLK_F5, key(kScanF1 + 4)},
    {SDLK_F6, key(kScanF1 + 5)},
    {SDLK_F7, key(kScanF1 + 6)},
    {SDLK_F8, key(kScanF1 + 7)},
    {SDLK_F9, key(kScanF1 + 8)},
    {SDLK_F10, key(kScanF1 + 9)},
    {SDLK_F11, key(kScanNfer)},
    {SDLK_F12, {Kind::Copy}},
    {SDLK_PRINTSCREEN, {Kind::Copy}},
};

// Keys that type a character but are told apart from the main keys by their physical
// place: the keypad's , and . and the ¥ key of a Japanese keyboard. The 無変換 key is NFER.
struct PlacedKey {
    SDL_Scancode place;
    WindowKey key;
    bool types_character;
};

constexpr PlacedKey kPlacedKeys[] = {
    {SDL_SCANCODE_KP_COMMA, key(kScanKeypadComma, ','), true},
    {SDL_SCANCODE_KP_PERIOD, key(kScanKeypadPeriod, '.'), true},
    {SDL_SCANCODE_INTERNATIONAL3, key(kScanYen, '\\'), true},
    {SDL_SCANCODE_INTERNATIONAL5, key(kScanNfer), false},
};

// The other keypad keys type their characters as the main keys do.
struct KeypadChar {
    SDL_Keycode sym;
    char ch;
};

constexpr KeypadChar kKeypadChars[] = {
    {SDLK_KP_0, '0'},     {SDLK_KP_1, '1'},    {SDLK_KP_2, '2'},      {SDLK_KP_3, '3'},
    {SDLK_KP_4, '4'},     {SDLK_KP_5, '5'},    {SDLK_KP_6, '6'},      {SDLK_KP_7, '7'},
    {SDLK_KP_8, '8'},     {SDLK_KP_9, '9'},    {SDLK_KP_DIVIDE, '/'}, {SDLK_KP_MULTIPLY, '*'},
    {SDLK_KP_MINUS, '-'}, {SDLK_KP_PLUS, '+'}, {SDLK_KP_EQUALS, '='},
};

bool is_letter(uint8_t c) {
    return c >= 'a' && c <= 'z';
}

// A character key without text input: the key that types the layout's unshifted character,
// with the character its PC-98 keytop shows for the modifiers held.
WindowKey character_key(uint8_t c, uint16_t mod) {
    uint8_t scan = ascii_scan(c);
    if (scan == kNoScan) return {};
    if (mod & KMOD_CTRL) {
        uint8_t upper = is_letter(c) ? static_cast<uint8_t>(c - 0x20) : c;
        bool has_control_code = upper >= 0x40 && upper <= 0x5F;
        return key(scan, has_control_code ? static_cast<uint8_t>(upper & 0x1F) : c);
    }
    bool shift = (mod & KMOD_SHIFT) != 0;
    if (is_letter(c)) {
        bool upper = shift != ((mod & KMOD_CAPS) != 0);
        return key(scan, upper ? static_cast<uint8_t>(c - 0x20) : c);
    }
    if (shift && unshifted_char(scan) == c && shifted_char(scan) != 0)
        return key(scan, shifted_char(scan));
    return key(scan, c);
}

}  // namespace

WindowKey window_key(const SDL_Keysym& k, bool text_input, bool roll_keys_swapped) {
    bool ctrl = (k.mod & KMOD_CTRL) != 0;
    for (const PlacedKey& p : kPlacedKeys) {
        if (k.scancode != p.place) continue;
        if (p.types_character && text_input && !ctrl) return {};
        return p.key;
    }
    for (const SpecialKey& s : kSpecialKeys) {
        if (k.sym != s.sym) continue;
        WindowKey out = s.key;
        if (roll_keys_swapped) out.scan = swap_roll_key(out.scan);
        return out;
    }
    SDL_Keycode sym = k.sym;
    auto keypad = std::find_if(std::begin(kKeypadChars), std::end(kKeypadChars),
                               [sym](const KeypadChar& p) { return p.sym == sym; });
    if (keypad != std::end(kKeypadChars)) sym = keypad->ch;
    if (sym < 0x20 || sym > 0x7E) return {};
    if (text_input && !ctrl) return {};
    return character_key(static_cast<uint8_t>(sym), k.mod);
}

bool is_kana_lock_key(const SDL_Keysym& k) {
    return k.scancode == SDL_SCANCODE_INTERNATIONAL2;
}

uint8_t window_shift_state(uint16_t mod, bool kana_lock) {
    uint8_t state = 0;
    if (mod & KMOD_SHIFT) state |= kShiftShift;
    if (mod & KMOD_CAPS) state |= kShiftCaps;
    if (kana_lock) state |= kShiftKana;
    if (mod & KMOD_CTRL) state |= kShiftCtrl;
    return state;
}

}  // namespace pc98
