#include "terminal_screens.h"

#include <fstream>

const std::vector<Screen> kTerminalScreens = {
    {"main", false, ""},     {"today", false, "t"}, {"weekly", false, "w"},
    {"monthly", false, "m"}, {"plan", false, "p"},  {"calendar", false, "c"},
    {"dialog", false, "n"},  {"card", true, ""},    {"card-list", true, "l"},
};

namespace {

std::unique_ptr<TermSession> start(const Screen& s, const std::string& home,
                                   const std::string& ambiguous) {
    if (s.address) {
        std::ofstream(home + "/ZKMADD.DAT", std::ios::binary) << "ADDRES_DAT_END:\r\n";
        return std::make_unique<TermSession>(
            std::vector<std::string>{bin_path("zkmadd")},
            std::vector<std::string>{"ZK_DISPLAY=term", "ZK_HOME=" + home, "COLORTERM=truecolor",
                                     "ZKM_ADD=", "ZKDEF=", "ZKM_DAT=", ambiguous});
    }
    const Launch l = manager_launch(home, "", {ambiguous});
    return std::make_unique<TermSession>(l.argv, l.env);
}

}  // namespace

std::unique_ptr<TermSession> open_screen(const Screen& s, const std::string& home,
                                         const std::string& width) {
    const std::string ambiguous = "ZK_AMBIGUOUS_WIDTH=" + width;
    auto started = [](const TermSession& t) {
        return t.screen_contains("ver1.84") || t.screen_contains("DA:");
    };
    std::unique_ptr<TermSession> t = start(s, home, ambiguous);
    // The faketime wrapper fails now and then when another one starts at the same moment
    // ("sem_open: File exists"); a second start then succeeds.
    for (int attempt = 1; !t->wait_until([&] { return started(*t); }) && attempt < 3; ++attempt)
        t = start(s, home, ambiguous);
    t->settle();
    for (const char* k = s.keys; *k; ++k) {
        t->send(std::string(1, *k));
        t->settle();
    }
    return t;
}
