#include "dialer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "book_fixture.h"
#include "config.h"
#include "modem.h"
#include "modem_script.h"
#include "serial.h"
#include "support/fake_clock.h"

namespace {

using book_test::attr_at;
using book_test::BookTest;
using book_test::kDown;
using book_test::kEsc;
using book_test::kReturn;
using book_test::line_text;

// ---- The number of a field. ----

struct NumberCase {
    const char* field;
    const char* copied;
    int length;
};

class ExtractNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ExtractNumber, TakesTheBytesUpToTheFirstSpaceAndKeepsThatSpace) {
    char out[64];
    EXPECT_EQ(extract_number(GetParam().field, out, sizeof out), GetParam().length);
    EXPECT_STREQ(out, GetParam().copied);
}

const std::string k50Digits(50, '7');
const std::string k48Digits(48, '7');

INSTANTIATE_TEST_SUITE_P(Fields, ExtractNumber,
                         testing::Values(NumberCase{"03-1234-5678 office", "03-1234-5678 ", 12},
                                         NumberCase{"0312345678", "0312345678", 10},
                                         NumberCase{" 0312345678", " ", 0}, NumberCase{"", "", 0},
                                         NumberCase{"045\r\n", "045", 3},
                                         NumberCase{k50Digits.c_str(), k48Digits.c_str(), 48}));

TEST(ExtractNumberBounds, NeverWritesBeyondTheOutputBuffer) {
    char out[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(extract_number("0312345678 ", out, 5), 4);
    EXPECT_STREQ(out, "0312");
    EXPECT_EQ(out[5], 'x');
}

// ---- Dial commands over the settings. ----

struct DialCase {
    bool tone, extension, own_commands;
    int attempt;
    const char* command;
    const char* init;
};

// The configuration as read_address_menu leaves it: own MODEM_INIT and DIAL_COMMAND switch
// tone dialling and the extension off.
Config settings(const DialCase& d) {
    Config c;
    c.modem_atdt = d.tone && !d.own_commands;
    c.an_extension = d.extension && !d.own_commands;
    if (d.own_commands) {
        std::snprintf(c.modem_init, sizeof c.modem_init, "AT&F");
        std::snprintf(c.dial_command, sizeof c.dial_command, "ATDT9W");
    }
    return c;
}

class DialCommand : public testing::TestWithParam<DialCase> {};

TEST_P(DialCommand, FollowsTheSettingsAndTheAttempt) {
    const Config c = settings(GetParam());
    EXPECT_EQ(dial_command(c, "0312 ", GetParam().attempt), GetParam().command);
    EXPECT_EQ(dial_init_command(c), GetParam().init);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DialCommand,
    testing::Values(DialCase{false, false, false, 0, "ATDPW0312 ", "ATQ0V1X4H0&C1"},
                    DialCase{false, false, false, 2, "ATDPW0312 ", "ATQ0V1X4H0&C1"},
                    DialCase{false, false, false, 3, "ATDPW-0312 ", "ATQ0V1X4H0&C1"},
                    DialCase{false, false, false, 5, "ATDPW-0312 ", "ATQ0V1X4H0&C1"},
                    DialCase{false, true, false, 0, "ATDP0,0312 ", "ATQ0V1X1H0&C1"},
                    DialCase{false, true, false, 4, "ATDP0,-0312 ", "ATQ0V1X1H0&C1"},
                    DialCase{true, false, false, 1, "ATDTW0312 ", "ATQ0V1X4H0&C1"},
                    DialCase{true, false, false, 3, "ATDTW-0312 ", "ATQ0V1X4H0&C1"},
                    DialCase{true, true, false, 0, "ATDT0,0312 ", "ATQ0V1X1H0&C1"},
                    DialCase{true, true, false, 3, "ATDT0,-0312 ", "ATQ0V1X1H0&C1"},
                    DialCase{true, true, true, 0, "ATDT9W0312 ", "AT&F"},
                    DialCase{true, true, true, 3, "ATDT9W-0312 ", "AT&F"}));

TEST(SecondsSince, CountsAcrossMinutesHoursAndMidnight) {
    EXPECT_EQ(seconds_since(10, 0, 5, 10, 0, 9), 4);
    EXPECT_EQ(seconds_since(10, 0, 58, 10, 1, 2), 4);
    // Past two changes of minute: a redial time above 60 still comes to an end.
    EXPECT_EQ(seconds_since(10, 0, 50, 10, 2, 20), 90);
    EXPECT_EQ(seconds_since(23, 59, 59, 0, 0, 1), 2);
}

// ---- The response buffer. ----

TEST(ModemResponse, AFullBufferDropsItsOldestBytesAndStillFindsTheWord) {
    ModemResponse r;
    for (int i = 0; i < 200; ++i) response_append(r, static_cast<uint8_t>('a' + i % 26));
    EXPECT_EQ(r.length, kResponseSize - 1);
    response_append(r, 'B');
    response_append(r, 'U');
    EXPECT_FALSE(response_has(r, "BUSY"));
    response_append(r, 'S');
    response_append(r, 'Y');
    EXPECT_TRUE(response_has(r, "BUSY"));
    // A NUL from the line does not hide what follows it.
    response_clear(r);
    for (uint8_t b : {'\0', 'O', 'K'}) response_append(r, b);
    EXPECT_TRUE(response_has(r, "OK"));
}

// ---- Waits against a modem on a pseudo-terminal. ----

class ModemLineTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        serial_reset();
        ASSERT_FALSE(modem_.slave.empty());
    }
    void TearDown() override {
        serial_reset();
        BookTest::TearDown();
    }
    // Serves the modem on every wait; once the modem has seen a line starting with
    // after_line, one key is pushed per wait (a key empties the typeahead).
    void serve_with_keys(std::vector<uint16_t> keys, std::string after_line) {
        pc98::headless_set_idle([this, keys = std::move(keys), after_line, next = std::size_t{0},
                                 waits = 0](pc98::Machine& m) mutable {
            modem_.serve();
            ASSERT_LT(++waits, 100000) << "the program never came back";
            const bool due = !modem_.lines.empty() && modem_.lines.back().find(after_line) == 0;
            if (!due || !m.keys.empty() || next == keys.size()) return;
            const uint16_t k = keys[next++];
            pc98::machine_push_key(static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k));
        });
    }

    FakeClock clock_;
    ScriptedModem modem_;
    EnvOverride serial_{"ZK_SERIAL", modem_.slave.c_str()};
};

struct WaitCase {
    const char* name;
    const char* modem_says;  // "" for nothing
    std::vector<uint16_t> keys;
    bool busy_wait;  // the dial wait, which Q does not stop
    int result;
};

class ModemWait : public ModemLineTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(ModemWait, EndsOnTheWordOrOnAStopKey) {
    const WaitCase& w = GetParam();
    ASSERT_TRUE(modem_line_open());
    modem_.answer = [&w](const std::string&) { return std::string(w.modem_says); };
    serve_with_keys(w.keys, "AT");
    modem_send_line("AT");
    constexpr uint8_t kDialStops[] = {kScanEsc, kScanReturn};
    const int result = w.busy_wait ? modem_wait_until("BUSY", kDialStops) : modem_wait("OK");
    EXPECT_EQ(result, w.result);
    EXPECT_EQ(modem_.lines, std::vector<std::string>{"AT"});
}

constexpr uint16_t kQ = 0x1071, kX = 0x2A78;

INSTANTIATE_TEST_SUITE_P(
    Scripts, ModemWait,
    testing::Values(WaitCase{"Ok", "\r\nOK\r\n", {}, false, 0},
                    WaitCase{"OkAfterNoise",
                             "\r\nCONNECT 1200 and a long line of noise ..."
                             "........................\r\nOK\r\n",
                             {},
                             false,
                             0},
                    WaitCase{"OtherKeysIgnored", "", {kX, kEsc}, false, 1},
                    WaitCase{"Q", "", {kQ}, false, 1}, WaitCase{"Return", "", {kReturn}, false, 1},
                    WaitCase{"BusyAfterOk", "\r\nOK\r\n\r\nBUSY\r\n", {}, true, 0},
                    WaitCase{"QDoesNotStopTheDialWait", "", {kQ, kEsc}, true, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The telephone screen. ----

class TelephoneTest : public ModemLineTest {
  protected:
    void open_record(const std::string& tel1, const std::string& tel2) {
        open_with(book_test::record({"Yomi", "Name", "", tel1, tel2}) + book_test::kEnd);
        load_current_record();
    }
    static void add_dial_entry(int i, const char* label, const char* number) {
        Config& c = config();
        c.has_dial_list = true;
        c.dials[i].valid = true;
        std::snprintf(c.dials[i].label, sizeof c.dials[i].label, "%s", label);
        std::snprintf(c.dials[i].data, sizeof c.dials[i].data, "%s", number);
    }
};

TEST_F(TelephoneTest, ATel2BeginningWithASpaceIsRefusedWithoutTouchingTheLine) {
    open_record("0312345678", " 0398765432");
    feed({kEsc});
    telephone(kDialTel2);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(line_text(seen_[0], 46, 12, 18), "電話番号が不正です");
    EXPECT_EQ(attr_at(seen_[0], 46, 12) >> 5, kRed);
    EXPECT_EQ(long_beeps(), 1);
    modem_.serve();
    EXPECT_TRUE(modem_.lines.empty());
    EXPECT_EQ(line_text(pc98::machine().text, 1, 12, 80), std::string(80, ' '));
}

// Without B+ in ZK.DEF the refusal is shown in silence, as every other message then is.
TEST_F(TelephoneTest, WithBeepsOffARefusalRingsNoBell) {
    config().beeps_on = false;
    open_record("0312345678", " 0398765432");
    feed({kEsc});
    telephone(kDialTel2);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(line_text(seen_[0], 46, 12, 18), "電話番号が不正です");
    EXPECT_EQ(long_beeps(), 0);
    EXPECT_EQ(pc98::headless()->short_beeps(), 0);
}

TEST_F(TelephoneTest, AMissingDeviceIsToldAndTheCallEnds) {
    open_record("0312345678", "");
    EnvOverride missing("ZK_SERIAL", "/nonexistent/ttyS9");
    feed({kEsc});
    telephone(kDialTel1);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(line_text(seen_[0], 43, 5, 11), "0312345678 ");
    EXPECT_EQ(line_text(seen_[0], 46, 12, 30), "モデムが接続されていません！！");
    EXPECT_NE(line_text(seen_[0], 1, 25, 80).find("/nonexistent/ttyS9"), std::string::npos);
    EXPECT_EQ(attr_at(seen_[0], 2, 25) >> 5, kRed);
}

TEST_F(TelephoneTest, AnEmptyDialListTakesNothingAndLeavesOnEsc) {
    feed({kReturn, kDown, kReturn, kEsc});
    telephone(kDialFromList);
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_EQ(line_text(seen_[0], 46, 11, 26), "相手先　を選択してください");
    EXPECT_FALSE(attr_at(seen_[3], 8, 7) & pc98::kAttrReverse);
    EXPECT_EQ(line_text(seen_[3], 46, 12, 18), std::string(18, ' '));
    EXPECT_EQ(long_beeps(), 0);
}

TEST_F(TelephoneTest, TheListWrapsAndReturnTakesTheHighlightedEntrysNumber) {
    add_dial_entry(0, "Office", "0311112222");
    add_dial_entry(1, "Home", " \t0455556666 evenings");
    constexpr uint16_t kUp = 0x3A0B;
    EnvOverride missing("ZK_SERIAL", "/nonexistent/ttyS9");
    feed({kUp, kUp, kReturn, kEsc});
    telephone(kDialFromList);
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_EQ(line_text(seen_[0], 8, 7, 6), "Office");
    EXPECT_TRUE(attr_at(seen_[0], 8, 7) & pc98::kAttrReverse);
    EXPECT_TRUE(attr_at(seen_[1], 38, 8) & pc98::kAttrReverse);  // up from the first: the last
    EXPECT_FALSE(attr_at(seen_[1], 8, 7) & pc98::kAttrReverse);
    EXPECT_TRUE(attr_at(seen_[2], 8, 7) & pc98::kAttrReverse);
    EXPECT_EQ(line_text(seen_[3], 43, 5, 12), "0311112222  ");
}

TEST_F(TelephoneTest, DirectInputDialsTheTypedTextAndTabGoesBackToTheList) {
    add_dial_entry(0, "Office", "0311112222");
    constexpr uint16_t kTab = 0x0F09;
    EnvOverride missing("ZK_SERIAL", "/nonexistent/ttyS9");
    feed({kTab, 0x0231, 0x0332, kTab, kTab, 0x0433, kReturn, kEsc});
    telephone(kDialFromList);
    ASSERT_EQ(seen_.size(), 8u);
    EXPECT_EQ(line_text(seen_[1], 46, 11, 26), "電話番号を入力してください");
    EXPECT_EQ(line_text(seen_[1], 46, 19, 20), "[TAB] メモリーモード");
    EXPECT_EQ(line_text(seen_[4], 46, 11, 26), "相手先　を選択してください");
    // The field opens again with its text and the cursor at its start.
    EXPECT_EQ(line_text(seen_[7], 43, 5, 4), "312 ");
    EXPECT_EQ(line_text(seen_[7], 46, 12, 30), "モデムが接続されていません！！");
}

// BUSY three times: two more attempts with the first command, the fourth with the later one,
// the countdown between them; RETURN then leaves the call by closing the line.
TEST_F(TelephoneTest, RedialsOnBusyUntilReturnAndHangsUpByClosing) {
    open_record("0312345678 office", "");
    config().redial_time = 1;
    int dials = 0;
    modem_.answer = [&dials](const std::string& line) {
        if (line.rfind("ATD", 0) != 0) return std::string("\r\nOK\r\n");
        return std::string(++dials <= 3 ? "\r\nBUSY\r\n" : "\r\nCONNECT\r\n");
    };
    std::string countdown;
    pc98::headless_set_idle([&](pc98::Machine& m) {
        modem_.serve();
        const std::string status = line_text(m.text, 46, 13, 18);
        if (status == "お話中です・・・・") countdown = line_text(m.text, 46, 14, 22);
        if (dials == 4 && m.keys.empty()) pc98::machine_push_key(0x1C, 0x0D);
        ASSERT_LT(dials, 5);
    });
    telephone(kDialTel1);
    for (int i = 0; i < 100 && !modem_.hung_up; ++i) {
        usleep(10000);
        modem_.serve();
    }
    const std::vector<std::string> expected{"",
                                            "ATQ0V1X4H0&C1",
                                            "ATDPW0312345678 ",
                                            "ATDPW0312345678 ",
                                            "ATDPW0312345678 ",
                                            "ATDPW-0312345678 "};
    EXPECT_EQ(modem_.lines, expected);
    EXPECT_EQ(countdown, " 1後にリダイヤルします");
    EXPECT_TRUE(modem_.hung_up);
    EXPECT_EQ(line_text(pc98::machine().text, 1, 13, 80), std::string(80, ' '));
}

// The modem answers as a Hayes modem does: nothing to a line without AT, BUSY to a dial that
// leaves command mode, OK to anything else. Each call is stopped with ESC once stop_when holds
// (or given up on, with a failure, when the program never gets there).
class CallAfterCallTest : public TelephoneTest {
  protected:
    void SetUp() override {
        TelephoneTest::SetUp();
        open_record("0312345678", "");
        config().redial_time = 1;
        modem_.answer = [](const std::string& line) {
            if (line.rfind("AT", 0) != 0) return std::string();
            const bool dial = line.rfind("ATD", 0) == 0 && line.back() != ';';
            return std::string(dial ? "\r\nBUSY\r\n" : "\r\nOK\r\n");
        };
    }
    void call_until(const std::function<bool()>& stop_when) {
        modem_.hung_up = false;
        int waits = 0;
        pc98::headless_set_idle([&](pc98::Machine& m) {
            modem_.serve();
            const bool give_up = ++waits >= 3000;  // about 30 s of waiting
            if (waits == 3000) ADD_FAILURE() << "the call never got there";
            if ((give_up || stop_when()) && m.keys.empty()) pc98::machine_push_key(kScanEsc, 0x1B);
        });
        telephone(kDialTel1);
    }
    int dials() const {
        return static_cast<int>(std::count(modem_.lines.begin(), modem_.lines.end(), kDial));
    }

    static constexpr const char* kDial = "ATDPW0312345678 ";
};

// At 1200 bits per second the modem has taken in only the start of the dial command when ESC
// stops the call: the rest must still reach it, or it keeps half a dial command that swallows
// the next call's initialisation.
TEST_F(CallAfterCallTest, ACallStoppedDuringTheDialCommandLeavesTheModemReadyForTheNext) {
    modem_.bytes_per_serve = 3;
    call_until([this] { return modem_.partial().rfind("ATD", 0) == 0; });
    ASSERT_EQ(dials(), 0) << "stopped too late";
    call_until([this] { return dials() == 2; });
    const std::vector<std::string> expected{"", "ATQ0V1X4H0&C1", kDial, "", "ATQ0V1X4H0&C1", kDial};
    EXPECT_EQ(modem_.lines, expected);
    EXPECT_EQ(modem_.partial(), "");
}

// Whatever another program left at the modem is ended before the initialisation.
TEST_F(CallAfterCallTest, HalfACommandLeftAtTheModemIsEndedBeforeTheInitialisation) {
    const int fd = open(modem_.slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "ATDPW03", 7), 7);
    close(fd);
    call_until([this] { return dials() == 1; });
    const std::vector<std::string> expected{"ATDPW03", "ATQ0V1X4H0&C1", kDial};
    EXPECT_EQ(modem_.lines, expected);
}

}  // namespace
