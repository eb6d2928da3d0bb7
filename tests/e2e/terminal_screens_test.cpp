// Every screen of both programs as the terminal shows it, through libvterm: compared cell by
// cell (characters and colours) with the golden dumps in tests/e2e/golden, which were looked
// at by eye as pictures once. ZK_TERMINAL_SHOTS=DIR also writes each screen as a PNG there;
// ZK_GOLDEN_UPDATE=1 writes the dumps anew. Each screen runs with ambiguous-width glyphs
// set narrow, set wide, and as the probe finds them (libvterm draws them narrow).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "term_picture.h"
#include "term_session.h"

namespace {

struct Screen {
    const char* name;
    bool address;       // the address book, else the schedule manager
    const char* keys;   // typed on the start screen, a pause after each
    const char* shown;  // a text the screen shows once it is drawn
};

const Screen kScreens[] = {
    {"main", false, "", "ver1.84"},   {"today", false, "t", "Today"},
    {"weekly", false, "w", "Weekly"}, {"monthly", false, "m", "Monthly"},
    {"plan", false, "p", "Plan"},     {"calendar", false, "c", "Calendar"},
    {"dialog", false, "n", ""},       {"card", true, "", "DA:"},
};

std::string golden_path(const std::string& name) {
    return std::string(ZK_SOURCE_DIR) + "/tests/e2e/golden/" + name + ".txt";
}

TermSession start(const Screen& s, const std::string& home, const std::string& width) {
    const std::vector<std::string> env = {"ZK_AMBIGUOUS_WIDTH=" + width};
    if (!s.address) return start_manager(home, "", env);
    std::vector<std::string> address_env = {
        "ZK_DISPLAY=term", "ZK_HOME=" + home, "COLORTERM=truecolor",
        "ZKM_ADD=",        "ZKDEF=",          "ZKM_DAT="};
    address_env.insert(address_env.end(), env.begin(), env.end());
    std::ofstream(home + "/ZKMADD.DAT", std::ios::binary) << "ADDRES_DAT_END:\r\n";
    return TermSession({bin_path("zkmadd")}, address_env);
}

class TerminalScreens : public testing::TestWithParam<std::tuple<Screen, const char*>> {};

// The dump of what the terminal shows, less the digits of the running clock.
std::string steady_dump(const TermSession& t) {
    std::string dump = terminal_dump(t);
    for (size_t at = dump.find("TIME "); at != std::string::npos; at = dump.find("TIME ", at + 1))
        for (size_t k = at + 5; k < at + 13 && k < dump.size(); ++k)
            if (dump[k] >= '0' && dump[k] <= '9') dump[k] = '#';
    return dump;
}

TEST_P(TerminalScreens, MatchGolden) {
    const auto& [s, width] = GetParam();
    const std::string home = temp_home();
    TermSession t = start(s, home, width);
    ASSERT_TRUE(
        t.wait_until([&] { return t.screen_contains("ver1.84") || t.screen_contains("DA:"); }));
    t.settle();
    for (const char* k = s.keys; *k; ++k) {
        t.send(std::string(1, *k));
        t.settle();
    }
    const std::string name = std::string(s.name) + (width[0] == '2' ? "-wide" : "");
    if (std::getenv("ZK_GOLDEN_UPDATE")) {
        std::ofstream(golden_path(name), std::ios::binary) << steady_dump(t);
    } else {
        const std::string golden = read_file(golden_path(name));
        ASSERT_FALSE(golden.empty()) << "no golden dump " << golden_path(name);
        // A loaded machine may take a while to finish drawing.
        t.wait_until([&] { return steady_dump(t) == golden; }, 8000);
        EXPECT_EQ(steady_dump(t), golden) << name;
    }
    if (const char* dir = std::getenv("ZK_TERMINAL_SHOTS")) {
        EXPECT_TRUE(write_terminal_picture(t, std::string(dir) + "/" + name + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Both, TerminalScreens,
                         testing::Combine(testing::ValuesIn(kScreens),
                                          testing::Values("1", "2", "")),
                         [](const auto& p) {
                             const char w = std::get<1>(p.param)[0];
                             return std::string(std::get<0>(p.param).name) + (w == '2' ? "_wide"
                                                                              : w == '1'
                                                                                  ? "_narrow"
                                                                                  : "_probed");
                         });

}  // namespace
