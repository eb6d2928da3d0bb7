// What a start and an idle screen cost, beside abook and calcurse when they are installed:
// the time from the start to the first complete screen (each program on a pseudo-terminal,
// until its output has been quiet for a while), then, while it sits idle, its wake-ups and CPU
// time a second (main screens with a clock tick once a second; Today mode has none), its
// peak memory and the shared objects it has mapped.
//
// Run by hand: build/tests/zk_startbench [runs]. Every program gets the same full-size data,
// made here: 799 schedule lines and 161 address cards.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pty_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScheduleLines = 799;
constexpr int kCards = 161;
constexpr int kIdleSeconds = 3;

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text + "\r\n";
}

// The organiser's files and the peers' own, with the same entries.
void make_data(const fs::path& home) {
    fs::create_directories(home / "calcurse");
    std::ofstream schedule(home / "ZKM_SCHE.DAT", std::ios::binary);
    std::ofstream apts(home / "calcurse" / "apts");
    std::vector<std::string> lines;
    for (int i = 0; i < kScheduleLines; ++i) {
        const int month = 1 + i % 12, day = 1 + i % 28, year = 2026 + (i / 400);
        char text[80];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d meeting number %03d in room %d", year,
                      month, day, i, i % 9);
        lines.push_back(padded(text, 78));
        std::snprintf(text, sizeof text,
                      "%02d/%02d/%04d @ 10:00 -> %02d/%02d/%04d @ 11:00 |"
                      "meeting number %03d\n",
                      month, day, year, month, day, year, i);
        apts << text;
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) schedule << line;

    std::ofstream book(home / "ZKMADD.DAT", std::ios::binary);
    std::ofstream abook(home / "addressbook");
    abook << "[format]\nprogram=abook\nversion=0.6.1\n\n";
    for (int i = 0; i < kCards; ++i) {
        char name[32], phone[32];
        std::snprintf(name, sizeof name, "person %03d", i);
        std::snprintf(phone, sizeof phone, "03-%04d-%04d", i, i * 7 % 10000);
        book << ";" << std::string(47, '-') << "\r\n"
             << padded(name, 48) << padded(name, 48) << padded("150-0001", 48) << padded(phone, 48)
             << padded("", 48) << padded("Tokyo, Shibuya 1-2-3", 48) << padded("", 48);
        abook << "[" << i << "]\nname=" << name << "\nphone=" << phone
              << "\naddress=Tokyo, Shibuya 1-2-3\n\n";
    }
    book << "ADDRES_DAT_END:\r\n";
}

struct Figures {
    double start_ms = 0;
    double round_trip_ms = 0;  // manager -> address book -> manager, when asked for
    double wakeups_per_s = 0;
    double cpu_ms_per_s = 0;
    long peak_kb = 0;
    int objects = 0;
};

long status_field(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

// Time on the processor in nanoseconds (the scheduler's own count, finer than the clock
// ticks of /proc/<pid>/stat).
long long cpu_ns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = 0;
    in >> ns;
    return ns;
}

int mapped_objects(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> objects;
    for (std::string line; std::getline(in, line);) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            objects.insert(line.substr(slash));
    }
    return static_cast<int>(objects.size());
}

// The process that draws: the newest one in the terminal's foreground group (the manager,
// not its loader).
pid_t drawing_process(int master, pid_t fallback) {
    const pid_t group = tcgetpgrp(master);
    pid_t newest = fallback;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::atoi(name.c_str());
        std::ifstream in(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::size_t name_end = text.rfind(')');
        if (name_end == std::string::npos) continue;  // gone meanwhile
        std::istringstream fields(text.substr(name_end + 2));
        std::string state, ppid, pgrp;
        if (fields >> state >> ppid >> pgrp && std::atoi(pgrp.c_str()) == group && pid > newest)
            newest = pid;
    }
    return newest;
}

Figures run(const BenchProgram& p, bool idle_figures, bool round_trip = false) {
    PtyProgram program(p);
    Figures f;
    f.start_ms = program.first_screen_ms();
    // A on the main menu starts the address book through the loader; Q brings the manager
    // back.
    if (round_trip) {
        const double there = program.keys_to_screen("a", "DA:");
        const double back = program.keys_to_screen("q", "ver");
        f.round_trip_ms = there < 0 || back < 0 ? -1 : there + back;
    }
    if (idle_figures) {
        const pid_t drawer = drawing_process(program.master(), program.pid());
        const long long ns = cpu_ns(drawer);
        const long switches = status_field(drawer, "voluntary_ctxt_switches");
        program.read_for(kIdleSeconds * 1000);
        f.cpu_ms_per_s = static_cast<double>(cpu_ns(drawer) - ns) / 1e6 / kIdleSeconds;
        f.wakeups_per_s =
            static_cast<double>(status_field(drawer, "voluntary_ctxt_switches") - switches) /
            kIdleSeconds;
        f.peak_kb = status_field(drawer, "VmHWM");
        f.objects = mapped_objects(drawer);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
    const fs::path home = fs::temp_directory_path() / ("zk-startbench-" + std::to_string(getpid()));
    make_data(home);

    const std::string zk_home = "ZK_HOME=" + home.string();
    const std::vector<std::string> zk_env = {zk_home, "ZK_DISPLAY=term", "TERM=xterm-256color",
                                             "ZK_AMBIGUOUS_WIDTH=1", "ZKM_ADD="};
    std::vector<BenchProgram> programs = {
        {"zkmadd", {(bin / "zkmadd").string()}, zk_env},
        {"zkmanag (loader)", {(bin / "zkmanag").string()}, zk_env},
        // Today mode shows no clock: its idle screen should not wake at all.
        {"zkmanag /T, no clock", {(bin / "zkmanag").string(), "/T"}, zk_env},
    };
    if (installed("abook"))
        programs.push_back({"abook",
                            {"abook", "--datafile", (home / "addressbook").string()},
                            {"TERM=xterm-256color", "HOME=" + home.string()}});
    if (installed("calcurse"))
        programs.push_back({"calcurse",
                            {"calcurse", "-D", (home / "calcurse").string()},
                            {"TERM=xterm-256color", "HOME=" + home.string()}});

    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("%d schedule lines, %d cards; start: median of %d runs, idle: %d s\n\n",
                kScheduleLines, kCards, runs, kIdleSeconds);
    std::printf(
        "| program | start (ms) | wake-ups/s | CPU ms/s | peak memory (MB) | shared objects |\n");
    std::printf("|---|---|---|---|---|---|\n");
    std::vector<std::pair<std::string, Figures>> results;
    for (const BenchProgram& p : programs) {
        std::vector<double> starts;
        Figures idle = run(p, true);
        starts.push_back(idle.start_ms);
        for (int i = 1; i < runs; ++i) starts.push_back(run(p, false).start_ms);
        std::sort(starts.begin(), starts.end());
        idle.start_ms = starts[starts.size() / 2];
        results.emplace_back(p.label, idle);
        std::printf("| %s | %.1f | %.1f | %.2f | %.1f | %d |\n", p.label.c_str(), idle.start_ms,
                    idle.wakeups_per_s, idle.cpu_ms_per_s, idle.peak_kb / 1024.0, idle.objects);
    }
    std::vector<double> trips;
    for (int i = 0; i < runs; ++i) trips.push_back(run(programs[1], false, true).round_trip_ms);
    std::sort(trips.begin(), trips.end());
    if (trips.front() < 0)
        std::printf("\nzkmanag -> zkmadd -> zkmanag: a screen did not come\n");
    else
        std::printf("\nzkmanag -> zkmadd -> zkmanag (A, then Q): %.1f ms\n",
                    trips[trips.size() / 2]);

    const auto abook = std::find_if(results.begin(), results.end(),
                                    [](const auto& r) { return r.first == "abook"; });
    if (abook != results.end()) {
        std::printf("\nAgainst abook (start, peak memory):\n");
        for (const auto& [label, f] : results)
            std::printf("  %-18s %.2f x  %.2f x\n", label.c_str(),
                        f.start_ms / abook->second.start_ms,
                        static_cast<double>(f.peak_kb) / abook->second.peak_kb);
    }
    fs::remove_all(home);
    return 0;
}
