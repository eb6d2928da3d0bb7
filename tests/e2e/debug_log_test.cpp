// The debug log that ZK_LOG names: what a run of the manager writes there, line by line as it
// happens, and that without ZK_LOG no log is opened at all.
#include <X11/keysym.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "programs.h"
#include "term_session.h"
#include "x_server.h"

namespace {

// Runs the manager with ZK_LOG pointing into a temporary home, then reads the log back and looks
// for exact event lines. log_lines loads the file, events strips time and program name and keeps
// one kind of event, and has looks for a whole line among those. The window test polls the log
// while the manager runs; the terminal tests wait on the screen and read the log after the program
// has ended or been killed. The last test reads /proc instead, to see which processes hold a log
// open.
std::vector<std::string> log_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines after "<ms> <program> " that start with kind; every line must have that head.
std::vector<std::string> events(const std::vector<std::string>& lines, const std::string& kind) {
    // Group 2 is the event without its head: "12 zkmanag key terminal" gives "key terminal". The
    // pattern is static because logged_soon calls this again and again, and building a regex is
    // costly.
    static const std::regex head(R"(^\d+ (zkmanag|zkmanag-main) (.*)$)");
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, head)) << line;
        // A line that does not match leaves m empty, so the size is tested before m[2] is used.
        // rfind at position 0 is a prefix test; callers end kind with a space, so that "key "
        // matches the whole word.
        if (m.size() == 3 && m[2].str().rfind(kind, 0) == 0) found.push_back(m[2].str());
    }
    return found;
}

bool has(const std::vector<std::string>& found, const std::string& event) {
    for (const std::string& e : found)
        if (e == event) return true;
    return false;
}

// Given to SCOPED_TRACE, so that a failed check prints the whole log with it.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// Returns void because ASSERT_TRUE leaves the function without a value. A failure ends this
// helper, not the test that called it.
void open_today(TermSession& t) {
    ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("12/ 21 MON") != std::string::npos; }))
        << t.row(1);
    t.settle();
}

TEST(DebugLog, NamesTheKeysModeChangesFilesAndTheTerminalsAnswer) {
    const std::string home = temp_home();
    const std::string log = home + "/run.log";
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/21 dentist"));
    TermSession t = start_manager(home, "/T", {"ZK_LOG=" + log});
    open_today(t);
    t.send("\x1b[2~");  // INS
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("Input Mode"); }));
    t.settle();
    t.send("gym\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(5).find("gym") != std::string::npos; }))
        << t.row(5);
    t.settle();
    t.send("q");
    ASSERT_EQ(t.wait_exit(), 0);

    struct stat st {};
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::vector<std::string> lines = log_lines(log);
    SCOPED_TRACE(joined(lines));
    const std::vector<std::string> keys = events(lines, "key ");
    EXPECT_TRUE(has(keys, "key terminal scan=0x38 ch=0x00")) << "INS";
    EXPECT_TRUE(has(keys, "key terminal scan=0x10 ch=0x71")) << "q";
    EXPECT_TRUE(has(events(lines, "mode "), "mode start -> today"));
    EXPECT_TRUE(has(events(lines, "mode "), "mode today -> end"));
    // A schedule line is 80 bytes: the file is read with one line and written with two, dentist
    // and the new gym, which makes 160.
    EXPECT_TRUE(has(events(lines, "read "), "read " + home + "/ZKM_SCHE.DAT 80 bytes"));
    EXPECT_TRUE(has(events(lines, "write "), "write " + home + "/ZKM_SCHE.DAT 160 bytes"));
    const std::vector<std::string> probe = events(lines, "probe ");
    // Fatal, because probe[0] is read next and would not exist in an empty list.
    ASSERT_EQ(probe.size(), 1u);
    EXPECT_TRUE(std::regex_match(probe[0],
                                 std::regex("probe ambiguous=(narrow|wide|unanswered) "
                                            "line-set=(narrow|wide) synchronized-output=(yes|no)")))
        << probe[0];
    EXPECT_EQ(events(lines, "colours ").size(), 1u);
}

// The log is written line by line, not when the program ends.
TEST(DebugLog, AKilledProgramLeavesWhatHappenedBefore) {
    const std::string home = temp_home();
    const std::string log = home + "/run.log";
    TermSession t = start_manager(home, "", {"ZK_LOG=" + log});
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("ver1.84"); }));
    t.settle();
    t.send("t");
    open_today(t);
    // The kill gives the program no chance to flush anything at its end, so what the log holds now
    // was written while it ran.
    ASSERT_TRUE(t.kill_group(t.foreground_group()));

    const std::vector<std::string> lines = log_lines(log);
    SCOPED_TRACE(joined(lines));
    EXPECT_TRUE(has(events(lines, "key "), "key terminal scan=0x14 ch=0x74"));
    EXPECT_TRUE(has(events(lines, "mode "), "mode start -> menu"));
    EXPECT_TRUE(has(events(lines, "mode "), "mode menu -> today"));
}

// Whether the log holds the event within timeout_ms.
bool logged_soon(const std::string& log, const std::string& kind, const std::string& event,
                 int timeout_ms = 8000) {
    // With the default of 8000 this makes 400 tries, 20 ms apart. Only the sleeps are counted, so
    // the real wait is somewhat longer. A log that does not exist yet reads as empty and is tried
    // again.
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (has(events(log_lines(log), kind), event)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(DebugLog, NamesTheKeysOfTheWindow) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    XServer x(1366, 768);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const std::string home = temp_home();
    const std::string log = home + "/run.log";
    TermSession t =
        start_manager(home, "/T",
                      {"ZK_DISPLAY=sdl", "DISPLAY=" + x.name(),
                       "ZK_SCALE=", "SDL_AUDIODRIVER=dummy", "ZK_WINDOW=", "ZK_LOG=" + log});
    // The manager draws in an X window here, so the log, not the terminal's screen, tells when it
    // has reached today.
    ASSERT_TRUE(logged_soon(log, "mode ", "mode start -> today"));
    std::vector<XWindowSeen> windows;
    // The mode line may be logged before the window is mapped, so the window gets a wait of its
    // own, about 8 seconds at most.
    for (int tries = 0; tries < 400 && windows.empty(); ++tries) {
        windows = x.mapped_windows();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(windows.size(), 1u);
    x.press(windows[0].id, XK_q);
    EXPECT_EQ(t.wait_exit(), 0);
    const std::vector<std::string> lines = log_lines(log);
    SCOPED_TRACE(joined(lines));
    EXPECT_TRUE(has(events(lines, "key "), "key window scan=0x10 ch=0x71"));
    EXPECT_TRUE(has(events(lines, "mode "), "mode today -> end"));
    EXPECT_TRUE(events(lines, "probe ").empty()) << "the window asks no terminal";
}

// The descriptors of the running manager and its loader that are open for appending: the
// log is one, and nothing else the programs open appends.
int appending_descriptors(pid_t pid) {
    int count = 0;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fdinfo";
    DIR* dir = opendir(fds.c_str());
    // Differs from both expected counts, 0 and 1, so a process that cannot be inspected fails the
    // check instead of passing as one without a log.
    if (!dir) return -1;
    while (const dirent* e = readdir(dir)) {
        std::ifstream info(fds + "/" + e->d_name);
        std::string word;
        // The kernel prints the flags in octal, and 02000 is O_APPEND: 0102001 has that bit and
        // counts, 0100002 does not. The entries . and .. are directories and yield no words.
        while (info >> word)
            if (word == "flags:" && info >> word && (std::strtol(word.c_str(), nullptr, 8) & 02000))
                ++count;
    }
    closedir(dir);
    return count;
}

std::vector<pid_t> group_members(pid_t group) {
    std::vector<pid_t> found;
    DIR* dir = opendir("/proc");
    while (const dirent* e = dir ? readdir(dir) : nullptr) {
        // atoi gives 0 for names such as self or meminfo, which pid > 0 rules out. For a process
        // that has ended meanwhile getpgid returns -1, which matches no group.
        const pid_t pid = std::atoi(e->d_name);
        if (pid > 0 && getpgid(pid) == group) found.push_back(pid);
    }
    if (dir) closedir(dir);
    return found;
}

TEST(DebugLog, IsOpenedOnlyWhenZkLogIsSet) {
    for (const bool set : {true, false}) {
        SCOPED_TRACE(set ? "ZK_LOG set" : "ZK_LOG unset");
        const std::string home = temp_home();
        std::vector<std::string> env;
        if (set) env.push_back("ZK_LOG=" + home + "/run.log");
        TermSession t = start_manager(home, "/T", env);
        open_today(t);
        const std::vector<pid_t> programs = group_members(t.foreground_group());
        EXPECT_EQ(programs.size(), 2u) << "the loader and the manager";
        // The loader and the manager each hold the log open once when it is set. The run without
        // ZK_LOG shows that nothing else they open would be counted.
        for (const pid_t pid : programs) EXPECT_EQ(appending_descriptors(pid), set ? 1 : 0);
        t.send("q");
        EXPECT_EQ(t.wait_exit(), 0);
    }
}

}  // namespace
