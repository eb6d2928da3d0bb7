// The terminal programs leave the optional libraries alone: SDL and the display and sound
// libraries under it are mapped only by a program that opens a window, libical only to read
// or write a calendar file, cairo and pango only to make a PDF, libpng only for a screenshot.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "programs.h"
#include "term_session.h"

namespace {

// The shared objects the process has mapped, one per name.
std::vector<std::string> mapped_objects(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> objects;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (objects.empty() || objects.back() != path) objects.push_back(path);
    }
    return objects;
}

TEST(Footprint, TerminalProgramsMapNoOptionalLibraries) {
    struct Case {
        const char* program;
        const char* shown;  // a text of its first screen
        std::vector<std::string> env;
    };
    const std::string home = temp_home();
    const Case cases[] = {
        {"zkmadd", "DA:", address_env(home)},
        {"zkmanag-main", "ZKMANAG.EXE", manager_env(home)},
    };
    for (const Case& c : cases) {
        TermSession t({bin_path(c.program)}, c.env);
        ASSERT_TRUE(t.wait_until([&] { return t.screen_contains(c.shown); })) << c.program;
        const std::vector<std::string> objects = mapped_objects(t.pid());
        EXPECT_FALSE(objects.empty()) << c.program;
        for (const std::string& object : objects)
            for (const char* optional : {"libSDL2", "libX11", "libwayland", "libasound", "libical",
                                         "libcairo", "libpango", "libpng"})
                EXPECT_EQ(object.find(optional), std::string::npos)
                    << c.program << ": " << object;
        t.kill_group(t.foreground_group());
    }
}

}  // namespace
