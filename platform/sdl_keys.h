// SDL key presses in the window as PC-98 key events: the same keys as the terminal's (see
// term_keys.h), with the real modifier state that a terminal cannot report.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace pc98 {

struct WindowKey {
    enum class Kind : uint8_t { Ignore, Key, Copy };
    Kind kind = Kind::Ignore;
    uint8_t scan = 0;
    uint8_t ch = 0;
    bool operator==(const WindowKey&) const = default;
};

// The key event for a key press. While text input is on, keys that type a character are
// ignored: the character comes with the text input event, from the platform's input method.
// With SHIFT, a character key types what its PC-98 keytop shows shifted.
WindowKey window_key(const SDL_Keysym& key, bool text_input, bool roll_keys_swapped);

// True for the key that switches the KANA lock (カタカナ/ひらがな on a Japanese keyboard).
bool is_kana_lock_key(const SDL_Keysym& key);

// The shift state byte for SDL's modifier state and our KANA lock.
uint8_t window_shift_state(uint16_t mod, bool kana_lock);

}  // namespace pc98
