// Every screen of both programs as the terminal shows it, through libvterm: compared cell by
// cell (characters and colours) with the golden dumps in tests/e2e/golden, which were looked
// at by eye as pictures once. ZK_TERMINAL_SHOTS=DIR also writes each screen as a PNG there;
// ZK_GOLDEN_UPDATE=1 writes the dumps anew. Each screen runs with ambiguous-width glyphs
// set narrow, set wide, and as the probe finds them (libvterm draws them narrow).
#include "terminal_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "programs.h"
#include "term_picture.h"
#include "term_session.h"

namespace {

std::string golden_path(const std::string& name) {
    return std::string(ZK_SOURCE_DIR) + "/tests/e2e/golden/" + name + ".txt";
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
    const std::unique_ptr<TermSession> session = open_screen(s, temp_home(), width);
    TermSession& t = *session;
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
                         testing::Combine(testing::ValuesIn(kTerminalScreens),
                                          testing::Values("1", "2", "")),
                         [](const auto& p) {
                             const char w = std::get<1>(p.param)[0];
                             std::string name = std::get<0>(p.param).name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + (w == '2' ? "_wide" : w == '1' ? "_narrow" : "_probed");
                         });

}  // namespace
