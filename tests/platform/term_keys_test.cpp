#include "term_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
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

// Paste keys by key code.
Keys pasted(std::initializer_list<uint16_t> codes) {
    Keys keys;
    for (uint16_t code : codes)
        keys.push_back({TermKey::Kind::Paste, uint8_t(code >> 8), uint8_t(code)});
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

    // Modifier parameters: SHIFT (bit 0 of modifier - 1) counts; with the page keys CTRL and
    // ALT count as SHIFT too, as terminals keep Shift+Page Up/Down for their scrollback.
    {"ShiftArrow", "\x1b[1;2A", {shifted(0x3A0B)}},
    {"ShiftRoll", "\x1b[6;2~\x1b[5;2~", {shifted(0x3600), shifted(0x3700)}},
    {"CtrlShiftLeft", "\x1b[1;6D", {shifted(0x3B08)}},
    {"CtrlAndAltAreNotShift", "\x1b[1;5A\x1b[1;3C\x1b[3;5~", {k(0x3A0B), k(0x3C0C), k(0x3900)}},
    {"CtrlAndAltRollAreShiftRoll",
     "\x1b[5;5~\x1b[6;5~\x1b[5;3~\x1b[6;3~\x1b[6;7~",
     {shifted(0x3700), shifted(0x3600), shifted(0x3700), shifted(0x3600), shifted(0x3600)}},
    {"BackTab", "\x1b[Z", {shifted(0x0F09)}},
    {"Ss3Modifier", "\x1bO2P", {shifted(0x3F00)}},
    // rxvt: $ SHIFT, ^ CTRL, @ both after the key's number; ALT as an ESC before the key.
    {"RxvtModifierFinals",
     "\x1b[5$\x1b[6^\x1b[2@\x1b[23$\x1b[3^",
     {shifted(0x3700), shifted(0x3600), shifted(0x3800), shifted(0x5100), k(0x3900)}},
    {"RxvtAltRoll", "\x1b\x1b[5~\x1b\x1b[6~", {shifted(0x3700), shifted(0x3600)}},
    {"RxvtAltArrow", "\x1b\x1b[A\x1bOB", {k(0x3A0B), k(0x3D0A)}},

    {"KeysAndSequencesMixed", "a\x1b[Ab\x1b[B", {k(0x1D61), k(0x3A0B), k(0x2D62), k(0x3D0A)}},

    // ESC: alone only after the timeout. ALT with a key (ESC and the key at once) is no key.
    {"LoneEsc", "\x1b", {kEscKey}},
    {"EscEsc", "\x1b\x1b", {kEscKey, kEscKey}},
    {"EscEscThenAltKey", "\x1b\x1bx", {kEscKey}},
    {"AltLetters", "\x1bx\x1bQ\x1b]", {}},
    {"AltKeysAmongText", "a\x1bxb\x1b\rc", typed("abc")},
    {"AltKanji", "\x1b\xe6\xbc\xa2q", typed("q")},

    // Sequences that are cut off, broken off or no key of ours are consumed whole.
    {"CutOff", "\x1b[1;2", {}},
    {"CutOffSs3", "\x1bO", {}},
    {"BrokenByControl", "\x1b[1\r", {k(0x1C0D)}},
    {"BrokenByEsc", "\x1b[\x1b[A", {k(0x3A0B)}},
    {"UnknownTilde", "\x1b[99~\x1b[201~", {}},
    {"UnknownFinals", "\x1b[1;2y\x1b[5 q\x1bOz", {}},
    {"ThreeParameters", "\x1b[1;2;3A", {}},
    {"OverLong", kOverLong, {}},
    {"RxvtFinalWithoutNumber", "\x1b[$q", {}},
    {"FocusReports", "\x1b[I\x1b[Oq", typed("q")},
    {"CursorPositionReport", "\x1b[12;40R", {}},
    {"DeviceAttributes", "\x1b[?62;22c\x1b[>41;351;0c", {}},
    {"ModeReports", "\x1b[?2004;1$y\x1b[4;2$yq", typed("q")},
    {"MouseX10", "\x1b[M !!\x1b[M\xff\x80\x1bq", typed("q")},
    {"MouseSgrAndUrxvt", "\x1b[<0;12;5M\x1b[<0;12;5m\x1b[32;12;5M", {}},
    {"Linux", "\x1b[[Z\x1b[[\x01", {k(0x1D01)}},

    // Strings run to BEL or ST (ESC \\); an ESC that is no ST starts a sequence.
    {"OscBel", "\x1b]11;rgb:0000/0000/0000\x07q", typed("q")},
    {"OscSt", "\x1b]0;]title[\x1b\\q", typed("q")},
    {"DcsApcPmSos", "\x1bP1$r0m\x1b\\\x1b_Gi=1;OK\x1b\\\x1b^x\x07\x1bXy\x07", {}},
    {"Utf8InString", "\x1b]2;\xe6\xbc\xa2\x9c\x07", {}},
    {"EscInString", "\x1b]0;x\x1b[A", {k(0x3A0B)}},
    {"CutOffString", "\x1b]0;abc", {}},
    {"OverlongString", "\x1b]" + std::string(kMaxString + 1, 'x') + "q", typed("q")},

    // Bracketed paste: the text between the brackets as Paste keys, however it looks.
    {"Paste", "\x1b[200~a\r\n\t\xe6\xbc\xa2\xc2\xa5\x1b[201~b",
     concat(pasted({0x1D61, 0x1C0D, 0x230A, 0x0F09, 0x7F8A, 0x7FBF, 0x0D5C}), typed("b"))},
    {"PasteHoldsNoKeys", "\x1b[200~\x1b[A\x1b]q\x1b[20\x1b[201~",
     pasted({0x001B, 0x1B5B, 0x1D41, 0x001B, 0x285D, 0x1071, 0x001B, 0x1B5B, 0x0232, 0x0A30})},
    {"PasteDropsWhatShiftJisLacks", "\x1b[200~a\xf0\x9f\x98\x80\xef\xbd\xb1\x1b[201~",
     pasted({0x1D61, 0x7FB1})},
    {"EmptyPaste", "\x1b[200~\x1b[201~q", typed("q")},
    {"PasteCutsOffUtf8", "\x1b[200~\xe6\xbc\x1b[201~q", typed("q")},
    {"PasteWithoutEnd", "\x1b[200~xy", pasted({0x2A78, 0x1579})},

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

// ALT+] typed by hand starts what looks like an OSC string: once the timeout has passed,
// the next key acts again.
TEST(KeyDecoder, APartialSequenceIsDroppedAtItsDeadline) {
    for (const char* start : {"\x1b]", "\x1b[1;", "\x1bO", "\x1bP1"}) {
        SteadyTime t0{};
        KeyDecoder d(false);
        Keys out;
        d.feed(start, std::strlen(start), t0, out);
        ASSERT_TRUE(d.deadline()) << start + 1;
        d.feed("q", 1, t0 + milliseconds(60), out);
        EXPECT_EQ(out, typed("q")) << start + 1;
        EXPECT_FALSE(d.deadline());
    }
}

// A paste arrives in as many reads as it takes; neither its text nor a closing bracket cut
// in two has a deadline.
TEST(KeyDecoder, APasteWaitsForItsClosingBracket) {
    KeyDecoder d(false);
    Keys out;
    SteadyTime t{};
    for (std::string_view piece : {"\x1b[200~", "a", "\x1b[2", "01", "~q"}) {
        d.feed(piece.data(), piece.size(), t, out);
        EXPECT_FALSE(d.deadline()) << piece;
        t += std::chrono::seconds(5);
    }
    EXPECT_EQ(out, concat(pasted({0x1D61}), typed("q")));
}

TEST(KeyDecoder, APasteIsCutAtItsLimitWithWholeCharacters) {
    auto paste_of = [](const std::string& text) {
        return decode("\x1b[200~" + text + "\x1b[201~q", false);
    };
    Keys keys = paste_of(std::string(kMaxPaste + 10, 'a'));
    EXPECT_EQ(keys, concat(Keys(kMaxPaste, pasted({0x1D61})[0]), typed("q")));
    // The kanji would pass the limit by one byte: it goes, and so does all after it.
    keys = paste_of(std::string(kMaxPaste - 1, 'a') +
                    "\xe6\xbc\xa2"
                    "b");
    EXPECT_EQ(keys, concat(Keys(kMaxPaste - 1, pasted({0x1D61})[0]), typed("q")));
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
