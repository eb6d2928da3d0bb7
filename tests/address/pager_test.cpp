/*
 * Checks the dial strings built for a pager call, then the screen that picks a number and a
 * message, then a whole transmission. The string tests compare builder results directly and need
 * no fixture. The screen tests queue keys, run the pager to its end and look back at stored
 * screens: seen_[k] shows the effect of the first k keys. The transmission tests talk to a
 * scripted modem on a pseudo-terminal that is served from the idle hook, so serve() must come
 * before page_send.
 */
#include "pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book_fixture.h"
#include "config.h"
#include "modem_script.h"
#include "serial.h"
#include "support/fake_clock.h"

namespace {

using book_test::attr_at;
using book_test::BookTest;
using book_test::kDown;
using book_test::kEsc;
using book_test::kReturn;
using book_test::kTab;
using book_test::line_text;

// ---- Command strings. ----

struct ConversionCase {
    const char* message;
    const char* sent;
};

class NttConvert : public testing::TestWithParam<ConversionCase> {};

// A dash becomes *2, either opening bracket *4, either closing bracket *6, U in either case *5 and
// a space *8, so "Uu 9" gives *5, *5, *8 and 9. Output for 70 digits stops at 60.
TEST_P(NttConvert, UsesTheServicesFreeMessageCodes) {
    EXPECT_EQ(ntt_convert(GetParam().message), GetParam().sent);
}

// The cases hold bare pointers, so these strings need static lifetime to be readable when the
// tests run.
const std::string k70Digits(70, '1');
const std::string k60Digits(60, '1');

INSTANTIATE_TEST_SUITE_P(Messages, NttConvert,
                         testing::Values(ConversionCase{"0120-4649", "0120*24649"},
                                         ConversionCase{"(1)[2]", "*41*6*42*6"},
                                         ConversionCase{"Uu 9", "*5*5*89"}, ConversionCase{"", ""},
                                         ConversionCase{k70Digits.c_str(), k60Digits.c_str()}));

struct MessageCase {
    bool ntt;
    int mas_wait;
    const char* message;
    const char* command;
};

class MessageCommand : public testing::TestWithParam<MessageCase> {};

// mas_wait gives the number of commas: 4 yields four, a negative value none, and two billion is
// held to 255. Only with ntt set is the text converted and closed with ##, so "12-34" becomes
// 12*234## or stays as it is.
TEST_P(MessageCommand, IsToneDialledAfterThePauses) {
    Config c;
    c.ntt = GetParam().ntt;
    c.mas_wait = GetParam().mas_wait;
    EXPECT_EQ(page_message_command(c, GetParam().message), GetParam().command);
}

const std::string kMostPauses = "ATDT" + std::string(255, ',') + "5##;";

INSTANTIATE_TEST_SUITE_P(Settings, MessageCommand,
                         testing::Values(MessageCase{true, 4, "12-34", "ATDT,,,,12*234##;"},
                                         MessageCase{false, 4, "12-34", "ATDT,,,,12-34;"},
                                         MessageCase{true, 0, "5", "ATDT5##;"},
                                         MessageCase{false, 0, "", "ATDT;"},
                                         MessageCase{true, -3, "5", "ATDT5##;"},
                                         MessageCase{true, 2000000000, "5", kMostPauses.c_str()}));

struct ServiceCase {
    bool tone, extension;
    const char* service;
    const char* init;
};

class ServiceCommand : public testing::TestWithParam<ServiceCase> {};

// Tone chooses ATDT over ATDP. An extension puts "0," before the number in place of W, and changes
// X4H0 to X1H1 in the initialising command.
TEST_P(ServiceCommand, DialsTheServiceAndStaysInCommandMode) {
    Config c;
    c.modem_atdt = GetParam().tone;
    c.an_extension = GetParam().extension;
    EXPECT_EQ(page_service_command(c, "0312"), GetParam().service);
    EXPECT_EQ(page_init_command(c), GetParam().init);
}

INSTANTIATE_TEST_SUITE_P(Settings, ServiceCommand,
                         testing::Values(ServiceCase{false, false, "ATDPW0312,;", "ATQ0V1X4H0&C1"},
                                         ServiceCase{true, false, "ATDTW0312,;", "ATQ0V1X4H0&C1"},
                                         ServiceCase{false, true, "ATDP0,0312,;", "ATQ0V1X1H1&C1"},
                                         ServiceCase{true, true, "ATDT0,0312,;", "ATQ0V1X1H1&C1"}));

// ---- The pager screen. ----

class PagerTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        serial_reset();
    }
    void TearDown() override {
        serial_reset();
        BookTest::TearDown();
    }
    // Fills the slot at count before raising it, so the list must still have a free slot. A text
    // keeps at most 49 bytes plus its terminator.
    static void add(PagerList& list, const char* value, const char* label) {
        std::snprintf(list.first[list.count], 50, "%s", value);
        std::snprintf(list.second[list.count], 50, "%s", label);
        ++list.count;
    }
};

// The low byte is the character's ASCII code: 31h is 1, 2Dh the dash and 32h is 2.
constexpr uint16_t kOne = 0x0231, kDash = 0x0C2D, kTwo = 0x0332;

TEST_F(PagerTest, EmptyListsTakeNothingAndTypedValuesAreSent) {
    // A device path that cannot be opened makes sending end in the error message, whose text must
    // name that path.
    EnvOverride missing("ZK_SERIAL", "/nonexistent/ttyS9");
    feed({kReturn, kDown, kTab, kOne, kReturn, kTab, kOne, kDash, kTwo, kReturn, kEsc, kEsc});
    pager_mode();
    ASSERT_EQ(seen_.size(), 12u);
    EXPECT_EQ(line_text(seen_[0], 12, 23, 16), "[↑↓] [RET] 選択");
    EXPECT_FALSE(attr_at(seen_[1], 7, 7) & pc98::kAttrReverse);
    EXPECT_EQ(line_text(seen_[10], 18, 23, 30), "モデムが接続されていません！！");
    EXPECT_EQ(line_text(seen_[10], 48, 23, 18), "Please Hit Anykey.");
    EXPECT_NE(line_text(seen_[10], 1, 25, 80).find("/nonexistent/ttyS9"), std::string::npos);
    // Started over with nothing chosen, then left with a clear screen.
    EXPECT_EQ(line_text(seen_[11], 7, 5, 10), std::string(10, ' '));
    EXPECT_EQ(line_text(pc98::machine().text, 1, 23, 80), std::string(80, ' '));
}

TEST_F(PagerTest, ReturnChoosesFromBothListsAndShowsTheValues) {
    add(config().pager_numbers, "0311112222", "Suzuki");
    add(config().pager_numbers, "0455556666", "Tanaka");
    add(config().pager_messages, "0833", "Call the office");
    EnvOverride missing("ZK_SERIAL", "/nonexistent/ttyS9");
    feed({kDown, kReturn, kDown, kReturn, kEsc, kEsc});
    pager_mode();
    ASSERT_EQ(seen_.size(), 6u);
    EXPECT_EQ(line_text(seen_[0], 8, 8, 6), "Tanaka");
    EXPECT_EQ(line_text(seen_[0], 44, 7, 15), "Call the office");
    EXPECT_TRUE(attr_at(seen_[1], 37, 8) & pc98::kAttrReverse);
    EXPECT_EQ(attr_at(seen_[2], 7, 8) >> 5, kCyan);
    EXPECT_FALSE(attr_at(seen_[2], 7, 8) & pc98::kAttrReverse);
    EXPECT_EQ(line_text(seen_[2], 7, 5, 10), "0455556666");
    EXPECT_EQ(attr_at(seen_[2], 7, 5) >> 5, kYellow);
    EXPECT_TRUE(attr_at(seen_[2], 43, 7) & pc98::kAttrReverse);
    // One message: moving down stays on it.
    EXPECT_TRUE(attr_at(seen_[3], 73, 7) & pc98::kAttrReverse);
    EXPECT_EQ(line_text(seen_[4], 43, 5, 4), "0833");
}

// ---- A transmission against a modem on a pseudo-terminal. ----

class PageSendTest : public PagerTest {
  protected:
    // The modem is served before the extra hook runs, so the hook already sees the lines taken in
    // during the same turn.
    void serve(std::function<void(pc98::Machine&)> also = nullptr) {
        pc98::headless_set_idle([this, also](pc98::Machine& m) {
            modem_.serve();
            if (also) also(m);
        });
    }
    FakeClock clock_;
    // Must be declared before serial_, whose initialiser reads the slave path that this
    // constructor sets.
    ScriptedModem modem_;
    EnvOverride serial_{"ZK_SERIAL", modem_.slave.c_str()};
};

TEST_F(PageSendTest, SendsServiceAndConvertedMessageThenHangsUp) {
    config().mas_wait = 2;
    serve();
    page_send("0312345678", "12-34");
    // The empty first entry is a bare CR sent ahead of the initialising command. With mas_wait at
    // 2 the message gets two commas.
    const std::vector<std::string> expected{"", "ATQ0V1X4H0&C1", "ATDPW0312345678,;",
                                            "ATDT,,12*234##;", "ATH0"};
    EXPECT_EQ(modem_.lines, expected);
    EXPECT_EQ(line_text(pc98::machine().text, 28, 23, 16), "送信終了しました");
    EXPECT_EQ(attr_at(pc98::machine().text, 28, 23) >> 5, kWhite);
    // The pauses the modem and the service are given: 4 s for a fresh line, 2 s before the
    // service, 15 s before the message, 5 s after it and 3 s for the hang-up.
    EXPECT_GE(clock_.passed(), std::chrono::seconds(29));
    // The modem notices the closed line only when it reads again, and page_send has returned, so
    // it is served by hand here, for about a second of real time at most.
    for (int i = 0; i < 100 && !modem_.hung_up; ++i) {
        usleep(10000);
        modem_.serve();
    }
    EXPECT_TRUE(modem_.hung_up);
}

TEST_F(PageSendTest, StoppingTheWaitForOkAfterInitialisingHangsUp) {
    // Silence for all but ATH0 leaves the program waiting for OK after the initialising command,
    // while the hang-up still gets its reply.
    modem_.answer = [](const std::string& line) {
        return std::string(line == "ATH0" ? "\r\nOK\r\n" : "");
    };
    serve([this, pushed = false](pc98::Machine&) mutable {
        // Two lines mean the bare CR and the initialising command have arrived. The hook runs
        // repeatedly during the wait, so the flag keeps ESC to a single press.
        if (modem_.lines.size() != 2 || pushed) return;
        pushed = true;
        pc98::machine_push_key(0x00, 0x1B);
    });
    page_send("0312345678", "1");
    // No ATD line may appear: stopping here skips the service and the message but still hangs up.
    EXPECT_EQ(modem_.lines, (std::vector<std::string>{"", "ATQ0V1X4H0&C1", "ATH0"}));
    EXPECT_EQ(line_text(pc98::machine().text, 28, 23, 30), "モデムの初期化ができません！！");
    EXPECT_EQ(attr_at(pc98::machine().text, 28, 23) >> 5, kRed);
    EXPECT_EQ(long_beeps(), 2);
}

}  // namespace
