#if ZK_HAVE_SDL
#include "sdl_keys.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace pc98 {

void PrintTo(const WindowKey& k, std::ostream* os) {
    char text[32];
    std::snprintf(text, sizeof text, "{kind %d, %02X%02X}", static_cast<int>(k.kind), k.scan, k.ch);
    *os << text;
}

namespace {

using Kind = WindowKey::Kind;

constexpr WindowKey k(uint16_t code) {
    return {Kind::Key, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
}
constexpr WindowKey kCopy{Kind::Copy};
constexpr WindowKey kIgnored{Kind::Ignore};

struct Case {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode place;
    uint16_t mod;
    bool text_input;
    WindowKey expected;
};

constexpr SDL_Scancode kAny = SDL_SCANCODE_UNKNOWN;

const Case kCases[] = {
    {"Letter", SDLK_a, kAny, 0, false, k(0x1D61)},
    {"ShiftedLetter", SDLK_a, kAny, KMOD_LSHIFT, false, k(0x1D41)},
    {"CapsLetter", SDLK_q, kAny, KMOD_CAPS, false, k(0x1051)},
    {"ShiftWithCaps", SDLK_q, kAny, KMOD_CAPS | KMOD_RSHIFT, false, k(0x1071)},
    {"ShiftedDigitByKeytop", SDLK_2, kAny, KMOD_LSHIFT, false, k(0x0222)},
    {"Sign", SDLK_MINUS, kAny, 0, false, k(0x0B2D)},
    {"Space", SDLK_SPACE, kAny, 0, false, k(0x3420)},
    {"CtrlA", SDLK_a, kAny, KMOD_LCTRL, false, k(0x1D01)},
    {"CtrlM", SDLK_m, kAny, KMOD_RCTRL, false, k(0x2F0D)},
    {"CtrlH", SDLK_h, kAny, KMOD_LCTRL, false, k(0x2208)},
    {"CtrlBracket", SDLK_LEFTBRACKET, kAny, KMOD_LCTRL, false, k(0x1B1B)},
    {"Return", SDLK_RETURN, kAny, 0, false, k(0x1C0D)},
    {"KeypadEnter", SDLK_KP_ENTER, kAny, 0, false, k(0x1C0D)},
    {"BackSpace", SDLK_BACKSPACE, kAny, 0, false, k(0x0E08)},
    {"Esc", SDLK_ESCAPE, kAny, 0, false, k(0x001B)},
    {"Tab", SDLK_TAB, kAny, 0, false, k(0x0F09)},
    {"Up", SDLK_UP, kAny, 0, false, k(0x3A0B)},
    {"Left", SDLK_LEFT, kAny, 0, false, k(0x3B08)},
    {"Right", SDLK_RIGHT, kAny, 0, false, k(0x3C0C)},
    {"Down", SDLK_DOWN, kAny, 0, false, k(0x3D0A)},
    {"PageDownIsRollUp", SDLK_PAGEDOWN, kAny, KMOD_LSHIFT, false, k(0x3600)},
    {"PageUpIsRollDown", SDLK_PAGEUP, kAny, 0, false, k(0x3700)},
    {"InsDel", SDLK_DELETE, kAny, 0, false, k(0x3900)},
    {"HomeClr", SDLK_HOME, kAny, 0, false, k(0x3E00)},
    {"HelpOnEnd", SDLK_END, kAny, 0, false, k(0x3F00)},
    {"HelpOnF1", SDLK_F1, kAny, 0, false, k(0x3F00)},
    {"F10", SDLK_F10, kAny, 0, false, k(0x6B00)},
    {"NferOnF11", SDLK_F11, kAny, 0, false, k(0x5100)},
    {"Muhenkan", 0, SDL_SCANCODE_INTERNATIONAL5, 0, false, k(0x5100)},
    {"YenKey", 0, SDL_SCANCODE_INTERNATIONAL3, 0, false, k(0x0D5C)},
    {"KeypadComma", SDLK_KP_COMMA, SDL_SCANCODE_KP_COMMA, 0, false, k(0x4F2C)},
    {"KeypadPeriod", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, false, k(0x502E)},
    {"KeypadDigit", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, false, k(0x0535)},
    {"CopyOnF12", SDLK_F12, kAny, 0, false, kCopy},
    {"CopyOnPrintScreen", SDLK_PRINTSCREEN, kAny, 0, false, kCopy},
    {"StopDoesNothing", SDLK_PAUSE, kAny, 0, false, kIgnored},
    {"ShiftAlone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, kIgnored},
    // With text input on, characters come from the input method's text only.
    {"TextInputLetter", SDLK_a, kAny, 0, true, kIgnored},
    {"TextInputKeypadPeriod", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, true, kIgnored},
    {"TextInputYen", 0, SDL_SCANCODE_INTERNATIONAL3, 0, true, kIgnored},
    {"TextInputCtrlA", SDLK_a, kAny, KMOD_LCTRL, true, k(0x1D01)},
    {"TextInputArrow", SDLK_LEFT, kAny, 0, true, k(0x3B08)},
    {"TextInputBackSpace", SDLK_BACKSPACE, kAny, 0, true, k(0x0E08)},
};

class WindowKeyTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowKeyTest, MapsToThePc98Key) {
    const Case& c = GetParam();
    SDL_Keysym key{c.place, c.sym, c.mod, 0};
    EXPECT_EQ(window_key(key, c.text_input, false), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowKeyTest, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(WindowKey, SwappedRollKeys) {
    SDL_Keysym down{SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 0};
    SDL_Keysym up{SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0};
    EXPECT_EQ(window_key(down, false, true), k(0x3700));
    EXPECT_EQ(window_key(up, false, true), k(0x3600));
}

TEST(WindowShiftState, ModifiersAndLocks) {
    EXPECT_EQ(window_shift_state(0, false), 0);
    EXPECT_EQ(window_shift_state(KMOD_RSHIFT, false), 0x01);
    EXPECT_EQ(window_shift_state(KMOD_LSHIFT | KMOD_CAPS, false), 0x03);
    EXPECT_EQ(window_shift_state(KMOD_LSHIFT, true), 0x05);
    EXPECT_EQ(window_shift_state(KMOD_LSHIFT | KMOD_LCTRL, false), 0x11);
    EXPECT_EQ(window_shift_state(KMOD_NUM | KMOD_LALT, false), 0);
}

}  // namespace
}  // namespace pc98
#endif
