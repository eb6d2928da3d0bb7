#include "term_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pc98 {

void PrintTo(const TermKey& k, std::ostream* os) {
    char text[48];
    std::snprintf(text, sizeof text, "{kind %d, %02X%02X%s}", static_cast<int>(k.kind), k.scan,
                  k.ch, k.shifted ? " shifted" : "");
    *os << text;
}

namespace {

using Keys = std::vector<TermKey>;
using std::chrono::milliseconds;

// A key by its key code (scan code high, character low).
TermKey k(uint16_t code) {
    return {TermKey::Kind::Key, uint8_t(code >> 8), uint8_t(code), false};
}
TermKey shifted(uint16_t code) {
    TermKey key = k(code);
    key.shifted = true;
    return key;
}
const TermKey kCopy{TermKey::Kind::Copy};
const TermKey kIgnore{TermKey::Kind::Ignore};
const TermKey kEscKey = k(0x001B);

// The keys for bytes that are all plain characters.
Keys typed(const std::string& text) {
    Keys keys;
    KeyDecoder d(false);
    d.feed(text.data(), text.size(), SteadyTime{}, keys);
    return keys;
}

Keys concat(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* name;
    std::string input;
    Keys expected;
};

// Feeds the input whole or byte by byte at one moment, then lets the ESC timeout run out.
Keys decode(const std::string& input, bool byte_by_byte) {
    KeyDecoder d(false);
    Keys out;
    SteadyTime t0{};
    if (byte_by_byte) {
        for (char c : input) d.feed(&c, 1, t0, out);
    } else {
        d.feed(input.data(), input.size(), t0, out);
    }
    d.expire(t0 + kEscTimeout, out);
    return out;
}

const std::string kOverLong = "\x1b[" + std::string(40, '1') + "A";

const Case kCases[] = {
    // Plain characters on their PC-98 keys; capitals are not SHIFT held.
    {"Letters",
     "aAqpzmM",
     {k(0x1D61), k(0x1D41), k(0x1071), k(0x1970), k(0x297A), k(0x2F6D), k(0x2F4D)}},
    {"Digits", "1905", {k(0x0131), k(0x0939), k(0x0A30), k(0x0535)}},
    {"SignsUnshifted",
     "-^\\@[;:],./_ ",
     {k(0x0B2D), k(0x0C5E), k(0x0D5C), k(0x1A40), k(0x1B5B), k(0x263B), k(0x273A), k(0x285D),
      k(0x302C), k(0x312E), k(0x322F), k(0x335F), k(0x3420)}},
    {"SignsShifted",
     "!\"')=`|~{+*}<>?",
     {k(0x0121), k(0x0222), k(0x0727), k(0x0929), k(0x0B3D), k(0x0C60), k(0x0D7C), k(0x1A7E),
      k(0x1B7B), k(0x262B), k(0x272A), k(0x287D), k(0x303C), k(0x313E), k(0x323F)}},
    {"ControlCodes",
     "\x7f\x08\x09\x0d\x0a\x01\x13\x04\x06\x07\x05\x18\x19\x0e\x03\x1a",
     {k(0x0E08), k(0x2208), k(0x0F09), k(0x1C0D), k(0x230A), k(0x1D01), k(0x1E13), k(0x1F04),
      k(0x2006), k(0x2107), k(0x1205), k(0x2A18), k(0x1519), k(0x2E0E), k(0x2B03), k(0x291A)}},

    // Special keys, CSI and SS3 forms.
    {"ArrowsCsi", "\x1b[A\x1b[D\x1b[C\x1b[B", {k(0x3A0B), k(0x3B08), k(0x3C0C), k(0x3D0A)}},
    {"ArrowsSs3", "\x1bOA\x1bOD\x1bOC\x1bOB", {k(0x3A0B), k(0x3B08), k(0x3C0C), k(0x3D0A)}},
    {"Home", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {k(0x3E00), k(0x3E00), k(0x3E00), k(0x3E00)}},
    {"EndIsHelp", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {k(0x3F00), k(0x3F00), k(0x3F00), k(0x3F00)}},
    {"F1IsHelp", "\x1bOP\x1b[11~\x1b[[A", {k(0x3F00), k(0x3F00), k(0x3F00)}},
    {"InsDel", "\x1b[2~\x1b[3~", {k(0x3800), k(0x3900)}},
    {"PageUpIsRollDown", "\x1b[5~", {k(0x3700)}},
    {"PageDownIsRollUp", "\x1b[6~", {k(0x3600)}},
    {"FunctionKeys", "\x1bOQ\x1b[15~\x1b[21~", {k(0x6300), k(0x6600), k(0x6B00)}},
    {"F11IsNfer", "\x1b[23~", {k(0x5100)}},
    {"CopyAndStop", "\x1b[24~\x1b[57361u\x1b[57362u", {kCopy, kCopy, kIgnore}},
    {"Keypad",
     "\x1bOl\x1bOn\x1bOM\x1bOq\x1b[E",
     {k(0x4F2C), k(0x502E), k(0x1C0D), k(0x0131), kIgnore}},

    // Modifier parameters: only SHIFT (bit 0 of modifier - 1) counts.
    {"ShiftArrow", "\x1b[1;2A", {shifted(0x3A0B)}},
    {"ShiftRoll", "\x1b[6;2~\x1b[5;2~", {shifted(0x3600), shifted(0x3700)}},
    {"CtrlShiftLeft", "\x1b[1;6D", {shifted(0x3B08)}},
    {"CtrlAndAltAreNotShift", "\x1b[1;5A\x1b[1;3C", {k(0x3A0B), k(0x3C0C)}},
    {"BackTab", "\x1b[Z", {shifted(0x0F09)}},
    {"Ss3Modifier", "\x1bO2P", {shifted(0x3F00)}},

    {"KeysAndSequencesMixed", "a\x1b[Ab\x1b[B", {k(0x1D61), k(0x3A0B), k(0x2D62), k(0x3D0A)}},

    // ESC: alone only after the timeout; with a key that starts no sequence, two keys.
    {"LoneEsc", "\x1b", {kEscKey}},
    {"EscThenLetter", "\x1bx", {kEscKey, k(0x2A78)}},
    {"EscEsc", "\x1b\x1b", {kEscKey, kEscKey}},
    {"EscThenSequence", "\x1b\x1b[A", {kEscKey, k(0x3A0B)}},

    // Cut off or unknown sequences count as ESC and their bytes, none lost.
    {"CutOff", "\x1b[1;2", concat({kEscKey}, typed("[1;2"))},
    {"BrokenByControl", "\x1b[1\r", concat({kEscKey}, typed("[1\r"))},
    {"BrokenByEsc", "\x1b[\x1b[A", {kEscKey, k(0x1B5B), k(0x3A0B)}},
    {"UnknownTilde", "\x1b[200~", concat({kEscKey}, typed("[200~"))},
    {"PrivateParameters", "\x1b[?1;2c", concat({kEscKey}, typed("[?1;2c"))},
    {"ThreeParameters", "\x1b[1;2;3A", concat({kEscKey}, typed("[1;2;3A"))},
    {"OverLong", kOverLong, concat({kEscKey}, typed(kOverLong.substr(1)))},

    // UTF-8 text: Shift-JIS bytes, lead then trail.
    {"Kanji", "\xe6\xbc\xa2", {k(0x7F8A), k(0x7FBF)}},
    {"TextAroundKanji",
     "a\xe6\xbc\xa2"
     "b",
     {k(0x1D61), k(0x7F8A), k(0x7FBF), k(0x2D62)}},
    {"HalfWidthKana", "\xef\xbd\xb1", {k(0x7FB1)}},
    {"YenSign", "\xc2\xa5", {k(0x0D5C)}},
    {"NoShiftJisForm", "\xf0\x9f\x98\x80", {}},
    {"CutUtf8",
     "\xe6\xbc"
     "a",
     {k(0x1D61)}},
    {"StrayBytes",
     "\x80\xff"
     "a",
     {k(0x1D61)}},
};

class DecodeTest : public testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(DecodeTest, GivesTheKeys) {
    const auto& [c, byte_by_byte] = GetParam();
    EXPECT_EQ(decode(c.input, byte_by_byte), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeTest,
                         testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const testing::TestParamInfo<DecodeTest::ParamType>& param_info) {
                             return std::string(std::get<0>(param_info.param).name) +
                                    (std::get<1>(param_info.param) ? "_Split" : "_Whole");
                         });

TEST(KeyDecoder, EveryByteBelow80hIsOneKeyWithItsCharacter) {
    for (int b = 0; b < 0x80; ++b) {
        if (b == 0x1B) continue;
        char c = static_cast<char>(b);
        Keys keys = decode(std::string(1, c), false);
        ASSERT_EQ(keys.size(), 1u) << "byte " << b;
        EXPECT_NE(keys[0].scan, 0xFF) << "byte " << b;
        EXPECT_EQ(keys[0].ch, b == 0x7F ? 0x08 : b) << "byte " << b;
        EXPECT_FALSE(keys[0].shifted);
    }
}

TEST(KeyDecoder, EscWaitsForTheRestOfASequenceUntilItsDeadline) {
    SteadyTime t0 = std::chrono::steady_clock::now();
    KeyDecoder d(false);
    Keys out;
    d.feed("\x1b", 1, t0, out);
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(d.deadline());
    EXPECT_EQ(*d.deadline(), t0 + kEscTimeout);

    d.feed("[A", 2, t0 + milliseconds(10), out);
    EXPECT_EQ(out, Keys{k(0x3A0B)});
    EXPECT_FALSE(d.deadline());
}

TEST(KeyDecoder, BytesAfterTheDeadlineFollowALoneEsc) {
    SteadyTime t0 = std::chrono::steady_clock::now();
    KeyDecoder d(false);
    Keys out;
    d.feed("\x1b", 1, t0, out);
    d.feed("[A", 2, t0 + milliseconds(60), out);
    EXPECT_EQ(out, (Keys{kEscKey, k(0x1B5B), k(0x1D41)}));
}

TEST(KeyDecoder, CutUtf8HasNoDeadlineAndWaitsForItsRest) {
    KeyDecoder d(false);
    Keys out;
    d.feed("\xe6", 1, SteadyTime{}, out);
    EXPECT_FALSE(d.deadline());
    d.expire(SteadyTime{} + std::chrono::seconds(5), out);
    d.feed("\xbc\xa2", 2, SteadyTime{} + std::chrono::seconds(5), out);
    EXPECT_EQ(out, (Keys{k(0x7F8A), k(0x7FBF)}));
}

TEST(KeyDecoder, RollKeysSwapFromTheEnvironment) {
    const std::string both = "\x1b[6~\x1b[5;2~";
    for (const char* value : {"swap", "no", ""}) {
        setenv("ZK_ROLL_KEYS", value, 1);
        KeyDecoder d;
        Keys out;
        d.feed(both.data(), both.size(), SteadyTime{}, out);
        bool swap = std::string(value) == "swap";
        EXPECT_EQ(out, (Keys{k(swap ? 0x3700 : 0x3600), shifted(swap ? 0x3600 : 0x3700)})) << value;
    }
    unsetenv("ZK_ROLL_KEYS");
}

}  // namespace
}  // namespace pc98
