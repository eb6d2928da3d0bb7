// How the programs grow with the data, beside calcurse (given sorted data) and abook with the
// same entries and cards in the same run: the first screen, a Monthly day move, a view
// switch, Search and the save on quit on a pseudo-terminal; --agenda, --export-ics and
// --import-ics; up to 10,000 items --export-vdir and a sync that changes nothing, beside
// vdirsyncer on the same folder; for the address book its first screen, the sort, the export
// and the import.
//
// Run by hand: build/tests/zk_scalebench [--quick] [--lines N,N...] [--cards N,N...].
// --quick measures 800 and 10,000 lines, 160 and 10,000 cards; the default adds 100,000 and
// 1,000,000 lines and 100,000 cards. Each figure is the median of three runs up to 10,000
// items, one run beyond. A figure the program could not give (the screen did not come, the
// command failed) is "-".
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pty_program.h"

namespace fs = std::filesystem;
namespace chr = std::chrono;

namespace {

constexpr int kSyncedItems = 10000;  // --export-vdir and --sync-vdir up to this size
// calcurse beyond this many entries takes minutes for one agenda (more than four at a million).
constexpr long kCalcurseLines = 100000;

// Gives a record of fixed size, width bytes and CRLF: shorter text is filled with blanks and
// longer text cut, and 78 makes 80 bytes.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text + "\r\n";
}

// The date in UTC, not in local time. make_schedule puts entries on both sides of it, so the days
// next to it are filled too.
chr::year_month_day today() {
    return chr::year_month_day{chr::floor<chr::days>(chr::system_clock::now())};
}

// lines entries, a few a day around today (at most 30 years of days), as the organiser's
// sorted ZKM_SCHE.DAT and as calcurse's apts in the same order.
void make_schedule(const fs::path& home, long lines) {
    fs::create_directories(home / "calcurse");
    // 800 lines give 200 days of 4 entries, starting 100 days back. A million would give 250,000
    // days, is held to 10,950 and comes to 92 a day.
    const long days = std::clamp(lines / 4, 30L, 30L * 365);
    const long per_day = (lines + days - 1) / days;
    const chr::sys_days first = chr::sys_days{today()} - chr::days{days / 2};
    std::ofstream schedule(home / "ZKM_SCHE.DAT", std::ios::binary);
    std::ofstream apts(home / "calcurse" / "apts");
    // Without these calcurse would ask before it quits, and the bench types only q; autosave makes
    // quitting save.
    std::ofstream(home / "calcurse" / "conf") << "general.confirmquit=no\n"
                                                 "general.autosave=yes\n";
    for (long i = 0; i < lines; ++i) {
        const chr::year_month_day d{first + chr::days{i / per_day}};
        const int year = static_cast<int>(d.year()), month = static_cast<unsigned>(d.month()),
                  day = static_cast<unsigned>(d.day());
        const int hour = 8 + static_cast<int>(i % per_day) % 12;
        char text[96];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:00 meeting number %ld in room %ld",
                      year, month, day, hour, i, i % 9);
        schedule << padded(text, 78);
        std::snprintf(text, sizeof text,
                      "%02d/%02d/%04d @ %02d:00 -> %02d/%02d/%04d @ %02d:30 |meeting number %ld\n",
                      month, day, year, hour, month, day, year, hour, i);
        apts << text;
    }
}

// cards cards as ZKMADD.DAT and as abook's addressbook.
void make_book(const fs::path& home, long cards) {
    std::ofstream book(home / "ZKMADD.DAT", std::ios::binary);
    std::ofstream abook(home / "addressbook");
    abook << "[format]\nprogram=abook\nversion=0.6.1\n\n";
    for (long i = 0; i < cards; ++i) {
        // With 160 cards the modulus is 1607 and the readings begin 0, 1491, 1375.
        char name[32], reading[32], phone[32];
        // Readings in no order, so that the sort has work to do.
        std::snprintf(reading, sizeof reading, "yomi %06ld", (i * 7919) % (cards * 10 + 7));
        std::snprintf(name, sizeof name, "person %06ld", i);
        std::snprintf(phone, sizeof phone, "03-%04ld-%04ld", i % 10000, i * 7 % 10000);
        // Seven records of 50 bytes make a card: reading, name, postcode, two numbers, address and
        // note, 350 bytes in all.
        book << padded(reading, 48) << padded(name, 48) << padded("150-0001", 48)
             << padded(phone, 48) << padded("", 48) << padded("Tokyo, Shibuya 1-2-3", 48)
             << padded("", 48);
        // abook gets the reading as its name, so that its sort by name has the same keys to put in
        // order as the sort by reading.
        abook << "[" << i << "]\nname=" << reading << "\nphone=" << phone
              << "\naddress=Tokyo, Shibuya 1-2-3\n\n";
    }
    book << "ADDRES_DAT_END:\r\n";
}

struct Row {
    std::string action;
    // Empty when the program is not installed, has no such function or failed; print_table then
    // shows a dash and no ratio.
    std::optional<double> ours, peer;
};

// Takes a copy, as it sorts. One negative value spoils the result: 12, 9, 10 gives 10, while 12,
// -1, 10 gives -1 rather than a figure from the two good runs. For an even count it is the upper
// of the middle two.
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    if (std::any_of(values.begin(), values.end(), [](double v) { return v < 0; })) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of runs of measure; nothing when a run could not measure.
std::optional<double> measured(int runs, const std::function<double()>& measure) {
    std::vector<double> values;
    for (int i = 0; i < runs; ++i) values.push_back(measure());
    const double m = median(values);
    return m < 0 ? std::nullopt : std::optional<double>(m);
}

std::string figure(const std::optional<double>& ms) {
    if (!ms) return "-";
    char text[32];
    // Two decimals below 10, whole milliseconds from there: 3.14159 prints as 3.14 and 250.4 as
    // 250.
    std::snprintf(text, sizeof text, *ms < 10 ? "%.2f" : "%.0f", *ms);
    return text;
}

void print_table(const std::string& title, const char* peer, const std::vector<Row>& rows) {
    std::printf("\n%s\n\n| action | ZK (ms) | %s (ms) | ZK / %s |\n|---|---|---|---|\n",
                title.c_str(), peer, peer);
    for (const Row& r : rows) {
        std::string ratio = "-";
        // A ratio above 1 means that ZK took longer; the check on the divisor keeps a peer's 0 ms
        // from being divided by.
        if (r.ours && r.peer && *r.peer > 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", *r.ours / *r.peer);
            ratio = text;
        }
        std::printf("| %s | %s | %s | %s |\n", r.action.c_str(), figure(r.ours).c_str(),
                    figure(r.peer).c_str(), ratio.c_str());
    }
}

std::vector<long> sizes(const std::string& list) {
    std::vector<long> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) out.push_back(std::atol(item.c_str()));
    return out;
}

// schedule and book each build their data in a fresh folder, run ZK and the installed peers on it
// and print one table. The folders all lie under root_ and stay until the destructor removes them
// together, so later rows can use the files that earlier rows wrote.
class Bench {
  public:
    explicit Bench(const fs::path& bin) : bin_(bin) {
        calcurse_ = installed("calcurse");
        abook_ = installed("abook");
        vdirsyncer_ = installed("vdirsyncer");
    }

    void schedule(long lines) {
        const bool calcurse_there = calcurse_;
        // calcurse_ is what the peer helpers look at, so it is switched off for this size and put
        // back at the end, or a smaller size after it would lose its figures.
        calcurse_ = calcurse_ && lines <= kCalcurseLines;
        schedule_rows(lines);
        if (calcurse_there && !calcurse_)
            std::printf("\n(calcurse not run beyond %ld entries.)\n", kCalcurseLines);
        calcurse_ = calcurse_there;
    }

    void schedule_rows(long lines) {
        const fs::path home = fresh("schedule");
        make_schedule(home, lines);
        const int runs = lines <= kSyncedItems ? 3 : 1;
        // Both show today's meetings on their first screen.
        const BenchProgram manager{
            "zkmanag", {(bin_ / "zkmanag").string()}, zk_env(home), "meeting"};
        // Hides the function today() for the rest of this method. It is the program that the save
        // row starts.
        const BenchProgram today{
            "zkmanag /T", {(bin_ / "zkmanag").string(), "/T"}, zk_env(home), "meeting"};
        const BenchProgram calcurse{"calcurse",
                                    {"calcurse", "-D", (home / "calcurse").string()},
                                    {"TERM=xterm-256color", "HOME=" + home.string()},
                                    "meeting"};
        std::vector<Row> rows;
        rows.push_back(
            {"first screen", screen(runs, manager, {}), peer_screen(runs, calcurse, {})});
        // Only the last key is timed: m brings the Monthly view first, untimed, and ESC [ C is the
        // right arrow.
        rows.push_back({"Monthly: next day", screen(runs, manager, {"m", "\x1b[C"}),
                        peer_screen(runs, calcurse, {"l"})});
        rows.push_back({"Monthly to Weekly", screen(runs, manager, {"m", "w"}),
                        peer_screen(runs, calcurse, {"\t"})});
        // The typed text lacks the word meeting, so an echo of it cannot pass for the mark. Entry
        // 42 needs a size of at least 43, as the count starts at 0.
        rows.push_back(
            {"Search", screen(runs, manager, {"s", "number 42", "\r"}, "meeting number 42"), {}});
        // An edit, as a full file takes no new entry.
        rows.push_back({"an entry edited, then quit (save)",
                        measured(runs,
                                 [&] {
                                     // Both the copying and the two screens of the edit stay out
                                     // of the figure, which is that of keys_to_exit alone.
                                     copy_schedule(home);
                                     PtyProgram p(today);
                                     p.keys_to_screen("e");
                                     p.keys_to_screen(" edited\r");
                                     return p.keys_to_exit("q");
                                 }),
                        calcurse_ ? measured(runs,
                                             [&] {
                                                 // No edit is typed here, so calcurse's figure is for
                                                 // quitting with its data as it was.
                                                 PtyProgram p(calcurse);
                                                 return p.keys_to_exit("q");
                                             })
                                  : std::nullopt});
        const std::string zk = zk_command(home);
        const std::string cal = "calcurse -D " + (home / "calcurse").string();
        rows.push_back({"--agenda (7 days)", command(runs, zk + " --agenda"),
                        peer_command(runs, calcurse_, cal + " -r7")});
        const fs::path ics = home / "export.ics";
        // The import row reads the files written here, each program its own, so this row must come
        // first.
        rows.push_back(
            {"--export-ics", command(runs, zk + " --export-ics " + ics.string()),
             peer_command(runs, calcurse_, cal + " -xical > " + home.string() + "/calcurse.ics")});
        rows.push_back(
            {"--import-ics (into an empty home)",
             measured(runs,
                      [&] {
                          // A new folder for each run, as a second import into the same one would
                          // meet the entries of the first.
                          const fs::path empty = fresh("import");
                          return time_command(zk_command(empty) + " --import-ics " + ics.string());
                      }),
             calcurse_ ? measured(runs,
                                  [&] {
                                      const fs::path empty = fresh("import");
                                      return time_command("calcurse -q -D " + empty.string() +
                                                          " -i " + home.string() + "/calcurse.ics");
                                  })
                       : std::nullopt});
        std::string peer = "calcurse";
        if (lines <= kSyncedItems) sync_rows(home, zk, runs, rows, peer);
        print_table(std::to_string(lines) + " schedule lines", peer.c_str(), rows);
    }

    void book(long cards) {
        const fs::path home = fresh("book");
        make_book(home, cards);
        const int runs = cards <= kSyncedItems ? 3 : 1;
        // No mark is given, so the first quiet spell after the start ends the wait.
        const BenchProgram address{"zkmadd", {(bin_ / "zkmadd").string()}, zk_env(home)};
        const BenchProgram abook{"abook",
                                 {"abook", "--datafile", (home / "addressbook").string()},
                                 {"TERM=xterm-256color", "HOME=" + home.string()}};
        const std::string zk =
            "env ZK_HOME=" + home.string() + " ZKM_ADD= " + (bin_ / "zkmadd").string();
        std::vector<Row> rows;
        rows.push_back({"first screen", screen(runs, address, {}), peer_screen(runs, abook, {})});
        // l opens the list untimed and s is timed; for abook it is S on the first screen.
        rows.push_back({"list, then sort by reading", screen(runs, address, {"l", "s"}),
                        abook_ ? screen(runs, abook, {"S"}) : std::nullopt});
        const fs::path vcf = home / "export.vcf";
        // The rm is timed along with abook's conversion. The import row needs both files made
        // here.
        rows.push_back(
            {"--export-vcf", command(runs, zk + " --export-vcf " + vcf.string()),
             // abook writes no file that is there already.
             peer_command(runs, abook_,
                          "rm -f " + home.string() +
                              "/abook.vcf; abook --convert --informat abook --infile " +
                              (home / "addressbook").string() + " --outformat vcard --outfile " +
                              home.string() + "/abook.vcf")});
        rows.push_back({"--import-vcf (into an empty book)",
                        measured(runs,
                                 [&] {
                                     const fs::path empty = fresh("import");
                                     return time_command("env ZK_HOME=" + empty.string() +
                                                         " ZKM_ADD= " + (bin_ / "zkmadd").string() +
                                                         " --import-vcf " + vcf.string());
                                 }),
                        peer_command(runs, abook_,
                                     "rm -f " + home.string() +
                                         "/imported; abook --convert --informat vcard --infile " +
                                         home.string() + "/abook.vcf --outformat abook --outfile " +
                                         home.string() + "/imported")});
        print_table(std::to_string(cards) + " cards", "abook", rows);
    }

    ~Bench() { fs::remove_all(root_); }

  private:
    fs::path fresh(const std::string& what) {
        const fs::path dir = root_ / (what + "-" + std::to_string(++made_));
        fs::create_directories(dir);
        return dir;
    }

    // Used for the programs on the terminal and, through zk_command, for the command lines, so
    // both run under the same settings. The state folder lies under root_ and goes with it.
    std::vector<std::string> zk_env(const fs::path& home) const {
        return {"ZK_HOME=" + home.string(),
                "ZK_DISPLAY=term",
                "TERM=xterm-256color",
                "ZK_AMBIGUOUS_WIDTH=1",
                "ZKM_ADD=",
                "XDG_STATE_HOME=" + (root_ / "state").string()};
    }

    std::string zk_command(const fs::path& home) const {
        std::string line = "env";
        // The quotes keep a value whole in the shell that time_command starts, even one with a
        // blank in it or an empty one.
        for (const std::string& e : zk_env(home)) line += " '" + e + "'";
        return line + " " + (bin_ / "zkmanag").string();
    }

    // The edit of the save row is undone before each run, so that every run saves the same.
    void copy_schedule(const fs::path& home) {
        // The first call finds the data file as make_schedule wrote it and puts a copy aside;
        // later calls bring that copy back over the edited file, which copy_file does only when
        // told to overwrite.
        if (!fs::exists(home / "ZKM_SCHE.ORIG"))
            fs::copy_file(home / "ZKM_SCHE.DAT", home / "ZKM_SCHE.ORIG");
        else
            fs::copy_file(home / "ZKM_SCHE.ORIG", home / "ZKM_SCHE.DAT",
                          fs::copy_options::overwrite_existing);
    }

    // Keys typed one after another into a program just started, each waiting for its
    // screen: the time of the last one (the first screen with no keys).
    // The last key waits for last_mark when one is given.
    static std::optional<double> screen(int runs, const BenchProgram& program,
                                        const std::vector<std::string>& keys,
                                        const std::string& last_mark = "") {
        return measured(runs, [&] {
            // A new program for each run, ended by the destructor, so no run finds the views left
            // open by the one before.
            PtyProgram p(program);
            double last = p.first_screen_ms();
            // Earlier keys wait for quiet alone, as the mark is meant for the last screen. A
            // negative time from the last key makes measured give no figure.
            for (std::size_t i = 0; i < keys.size(); ++i)
                last = p.keys_to_screen(keys[i], i + 1 == keys.size() ? last_mark : "");
            return last;
        });
    }

    std::optional<double> peer_screen(int runs, const BenchProgram& program,
                                      const std::vector<std::string>& keys) const {
        // The label picks the flag, so a peer labelled other than calcurse counts as abook.
        const bool there = program.label == "calcurse" ? calcurse_ : abook_;
        return there ? screen(runs, program, keys) : std::nullopt;
    }

    static std::optional<double> command(int runs, const std::string& line) {
        return measured(runs, [&] { return time_command(line); });
    }

    static std::optional<double> peer_command(int runs, bool there, const std::string& line) {
        return there ? command(runs, line) : std::nullopt;
    }

    // --export-vdir, and a sync that changes nothing beside vdirsyncer's between the folder
    // and a copy of it.
    void sync_rows(const fs::path& home, const std::string& zk, int runs, std::vector<Row>& rows,
                   std::string& peer) {
        const fs::path vdir = home / "vdir", copy = home / "copy";
        rows.push_back(
            {"--export-vdir", command(runs, zk + " --export-vdir " + vdir.string()), {}});
        // Not timed: it brings folder and schedule into step, so that the timed sync at the end is
        // one without changes.
        time_command(zk + " --sync-vdir " + vdir.string());
        std::optional<double> theirs;
        if (vdirsyncer_) {
            // One pair of two plain folders, with collections null so that the folders themselves
            // are synced and not subfolders.
            const fs::path config = home / "vdirsyncer.conf";
            std::ofstream(config) << "[general]\nstatus_path = \"" << (home / "status").string()
                                  << "\"\n[pair bench]\na = \"here\"\nb = \"there\"\n"
                                     "collections = null\n"
                                     "[storage here]\ntype = \"filesystem\"\npath = \""
                                  << vdir.string()
                                  << "\"\nfileext = \".ics\"\n"
                                     "[storage there]\ntype = \"filesystem\"\npath = \""
                                  << copy.string() << "\"\nfileext = \".ics\"\n";
            fs::create_directories(copy);
            const std::string sync = "vdirsyncer -c " + config.string() + " sync";
            // vdirsyncer wants discover before its first sync, and yes answers the questions it
            // asks. The untimed sync then fills the copy, so that the timed one has nothing to
            // carry over.
            time_command("yes | vdirsyncer -c " + config.string() + " discover");
            time_command(sync);
            theirs = command(runs, sync);
            peer = "calcurse / vdirsyncer";
        }
        rows.push_back({"--sync-vdir, nothing changed",
                        command(runs, zk + " --sync-vdir " + vdir.string()), theirs});
    }

    fs::path bin_;
    // The pid in the name keeps two benches that run at once apart.
    fs::path root_ = fs::temp_directory_path() / ("zk-scalebench-" + std::to_string(getpid()));
    int made_ = 0;
    bool calcurse_ = false, abook_ = false, vdirsyncer_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> lines = {800, 10000, 100000, 1000000};
    std::vector<long> cards = {160, 10000, 100000};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            lines = {800, 10000};
            cards = {160, 10000};
        } else if (arg == "--lines" && i + 1 < argc) {
            lines = sizes(argv[++i]);
        } else if (arg == "--cards" && i + 1 < argc) {
            cards = sizes(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: zk_scalebench [--quick] [--lines N,...] [--cards N,...]\n");
            return 2;
        }
    }
    // Line by line, so that a table sent to a file or pipe can be read while the next size is
    // still running.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // Found from the bench's own path, not the current folder: build/tests/zk_scalebench leads to
    // build/bin.
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
    Bench bench(bin);
    for (const long n : lines) bench.schedule(n);
    for (const long n : cards) bench.book(n);
    return 0;
}
