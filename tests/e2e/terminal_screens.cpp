#include "terminal_screens.h"

#include <fstream>

#include "programs.h"

const std::vector<Screen> kTerminalScreens = {
    {"main", false, ""},     {"today", false, "t"}, {"weekly", false, "w"},
    {"monthly", false, "m"}, {"plan", false, "p"},  {"calendar", false, "c"},
    {"dialog", false, "n"},  {"card", true, ""},    {"card-list", true, "l"},
};

namespace {

std::unique_ptr<TermSession> start(const Screen& s, const std::string& home,
                                   const std::vector<std::string>& extra_env) {
    if (s.address) {
        // An empty book, unless the home has one.
        if (!std::ifstream(home + "/ZKMADD.DAT"))
            std::ofstream(home + "/ZKMADD.DAT", std::ios::binary) << "ADDRES_DAT_END:\r\n";
        std::vector<std::string> env = address_env(home);
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        return std::make_unique<TermSession>(std::vector<std::string>{bin_path("zkmadd")}, env);
    }
    std::vector<std::string> env = manager_env(home);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return std::make_unique<TermSession>(manager_argv(), env);
}

}  // namespace

std::unique_ptr<TermSession> open_screen(const Screen& s, const std::string& home,
                                         const std::string& width,
                                         const std::vector<std::string>& extra_env) {
    std::vector<std::string> env = {"ZK_AMBIGUOUS_WIDTH=" + width};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    auto started = [](const TermSession& t) {
        return t.screen_contains("ver1.84") || t.screen_contains("DA:");
    };
    std::unique_ptr<TermSession> t = start(s, home, env);
    t->wait_until([&] { return started(*t); });
    t->settle();
    for (const char* k = s.keys; *k; ++k) {
        t->send(std::string(1, *k));
        t->settle();
    }
    return t;
}
