// Saves cut short by SIGKILL, 200 times for each program: afterwards every data file is byte
// for byte what it held before or what the save meant to write, and the next start clears
// away the temporary files the killed saves left behind.
//
// The kill lands inside the save: the home folder is watched for the temporary file, and the
// whole process group is killed a random 0-3 ms after it appears. The data files are large,
// so that writing and syncing them takes long enough for some kills to catch a save midway.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host.h"
#include "programs.h"
#include "term_session.h"

namespace {

constexpr int kKills = 200;
constexpr char kTempMark[] = ".zktmp.";
constexpr int kTempTimeoutMs = 3000;
constexpr int kMaxDelayMicroseconds = 3000;

bool is_temporary(const std::string& name) {
    return name.find(kTempMark) != std::string::npos;
}

std::vector<std::string> temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : host::folder_entries(folder))
        if (is_temporary(name)) found.push_back(name);
    return found;
}

// The instant a save's temporary file is created in the folder.
class TempWatch {
  public:
    explicit TempWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~TempWatch() {
        if (fd_ >= 0) close(fd_);
    }
    TempWatch(const TempWatch&) = delete;
    TempWatch& operator=(const TempWatch&) = delete;

    bool watching() const { return fd_ >= 0; }

    // Forgets what was created so far (the data files the test itself wrote).
    void forget() { take_temporary(); }

    // Whether a temporary file was created within timeout_ms.
    bool wait_for_temporary(int timeout_ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (take_temporary()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd p = {fd_, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left));
        }
    }

  private:
    // Reads every queued event; true when one of them created a temporary file.
    bool take_temporary() {
        alignas(inotify_event) char buffer[16384];
        bool seen = false;
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return seen;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && is_temporary(event->name)) seen = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd_;
};

// Processes whose parents the kill took first come back to the test to be reaped, so that
// nothing of one run is still alive when the next begins.
class Subreaper {
  public:
    Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    Subreaper(const Subreaper&) = delete;
    Subreaper& operator=(const Subreaper&) = delete;
};

struct DataFile {
    std::string name;
    std::string old_bytes;
    std::string new_bytes;  // what an uninterrupted save writes
};

// Keys are sent only once the screen shows the program waiting for them: a program drops
// whatever was typed ahead of a key it accepted.
struct Step {
    std::function<bool(const TermSession&)> ready;
    std::string keys;
};

std::function<bool(const TermSession&)> showing(std::string text) {
    return [text = std::move(text)](const TermSession& t) { return t.screen_contains(text); };
}

struct Program {
    std::function<std::unique_ptr<TermSession>(const std::string& home)> start;
    std::vector<DataFile> files;
    bool read_only = false;     // the files are kept without write bits between saves
    std::vector<Step> to_save;  // the last step's keys start the save
    std::vector<Step> to_quit;  // leaves at once, changing nothing
    // Takes away what the killed processes would have removed on their way out.
    std::function<void(pid_t first)> after_kill = [](pid_t) {};
};

void put_old_files(const std::string& home, const Program& program) {
    for (const DataFile& f : program.files) {
        const std::string path = home + "/" + f.name;
        unlink(path.c_str());
        write_file(path, f.old_bytes);
        if (program.read_only) chmod(path.c_str(), 0444);
    }
}

// Sends each step's keys once it is ready; before_last runs just before the last keys go.
::testing::AssertionResult drive(
    TermSession& t, const std::vector<Step>& steps,
    const std::function<void()>& before_last = [] {}) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!t.wait_until([&] { return steps[i].ready(t); }, 10000)) {
            std::string screen;
            for (int line = 0; line < 25; ++line) screen += t.row(line) + "\n";
            return ::testing::AssertionFailure() << "step " << i << " never ready:\n" << screen;
        }
        if (i + 1 == steps.size()) before_last();
        t.send(steps[i].keys);
    }
    return ::testing::AssertionSuccess();
}

enum class Content { Old, New, Other, Missing };

Content content_of(const std::string& home, const DataFile& f) {
    const std::string path = home + "/" + f.name;
    if (access(path.c_str(), F_OK) != 0) return Content::Missing;
    const std::string bytes = read_file(path);
    if (bytes == f.old_bytes) return Content::Old;
    if (bytes == f.new_bytes) return Content::New;
    return Content::Other;
}

// Every file is whole, old or new, and keeps its read-only bits when it should.
::testing::AssertionResult old_or_new(const std::string& home, const Program& program,
                                      std::vector<Content>& contents) {
    contents.clear();
    for (const DataFile& f : program.files) {
        const Content c = content_of(home, f);
        contents.push_back(c);
        if (c == Content::Missing) return ::testing::AssertionFailure() << f.name << " is missing";
        if (c == Content::Other)
            return ::testing::AssertionFailure()
                   << f.name << " is neither old nor new (" << read_file(home + "/" + f.name).size()
                   << " bytes)";
        struct stat st {};
        if (program.read_only &&
            (stat((home + "/" + f.name).c_str(), &st) != 0 || (st.st_mode & 0222) != 0))
            return ::testing::AssertionFailure() << f.name << " was left writable";
    }
    return ::testing::AssertionSuccess();
}

// Runs the program once to its save without a kill and keeps what it wrote as the new content.
void learn_new_content(const std::string& home, Program& program) {
    put_old_files(home, program);
    std::unique_ptr<TermSession> t = program.start(home);
    ASSERT_TRUE(drive(*t, program.to_save));
    ASSERT_EQ(t->wait_exit(10000), 0);
    bool any_changed = false;
    for (DataFile& f : program.files) {
        f.new_bytes = read_file(home + "/" + f.name);
        any_changed = any_changed || f.new_bytes != f.old_bytes;
    }
    ASSERT_TRUE(any_changed) << "the save changed nothing";
    EXPECT_TRUE(temporaries(home).empty());
}

struct Tally {
    int all_old = 0, all_new = 0, partly_new = 0;
    int with_leftover = 0, old_with_leftover = 0, no_temporary_seen = 0;
};

void kill_during_saves(Program& program) {
    const Subreaper subreaper;
    const std::string home = temp_home();
    learn_new_content(home, program);
    if (::testing::Test::HasFatalFailure()) return;

    TempWatch watch(home);
    ASSERT_TRUE(watch.watching());
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);
    Tally tally;
    std::vector<std::string> left_before;
    std::vector<Content> contents;
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        put_old_files(home, program);
        std::unique_ptr<TermSession> t = program.start(home);
        pid_t group = -1;
        ASSERT_TRUE(drive(*t, program.to_save, [&] {
            group = t->foreground_group();
            // The files are loaded by now, and loading took away what the last kill left.
            EXPECT_EQ(temporaries(home), std::vector<std::string>{})
                << "left by the run before: " << left_before.size();
            watch.forget();
        }));
        if (!watch.wait_for_temporary(kTempTimeoutMs)) ++tally.no_temporary_seen;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_GT(group, 0);
        ASSERT_TRUE(t->kill_group(group)) << "a process of the group outlived the kill";
        program.after_kill(t->pid());

        left_before = temporaries(home);
        ASSERT_TRUE(old_or_new(home, program, contents));
        const auto all = [&](Content c) {
            return std::all_of(contents.begin(), contents.end(), [c](Content x) { return x == c; });
        };
        const bool all_old = all(Content::Old);
        const bool all_new = all(Content::New);
        tally.all_old += all_old;
        tally.all_new += all_new;
        tally.partly_new += !all_old && !all_new;
        tally.with_leftover += !left_before.empty();
        tally.old_with_leftover += all_old && !left_before.empty();
    }
    std::printf(
        "%d kills: %d left the old content, %d the new, %d partly new; %d left a temporary file "
        "(%d of them with the old content); %d saw no temporary file\n",
        kKills, tally.all_old, tally.all_new, tally.partly_new, tally.with_leftover,
        tally.old_with_leftover, tally.no_temporary_seen);
    // Kills after the temporary file was made and before it took the data file's place:
    // unless some came then, the kills missed the saves.
    EXPECT_GE(tally.old_with_leftover, 3);

    // A plain start and quit clears away what the last kill left and keeps the files whole.
    const std::size_t left_at_end = left_before.size();
    std::unique_ptr<TermSession> t = program.start(home);
    ASSERT_TRUE(drive(*t, program.to_quit));
    EXPECT_EQ(t->wait_exit(10000), 0);
    EXPECT_EQ(temporaries(home), std::vector<std::string>{}) << "left before: " << left_at_end;
    EXPECT_TRUE(old_or_new(home, program, contents));
}

// 797 schedule lines in order (the most that leave room for one more entry), none of them
// today's; personal events and plans out of order, so that leaving writes all three files,
// one after another.
Program manager() {
    std::vector<std::string> lines;
    for (int i = 0; i < 797; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "2025/%02d/%02d entry %03d of a full file", 1 + i % 12,
                      1 + i % 28, i);
        lines.push_back(schedule_line(text));
    }
    std::sort(lines.begin(), lines.end());
    std::string schedule;
    for (const std::string& line : lines) schedule += line;
    Program p;
    p.start = [](const std::string& home) {
        return std::make_unique<TermSession>(manager_argv("/T"), manager_env(home));
    };
    p.files = {{"ZKM_SCHE.DAT", schedule, ""},
               {"ZKM_PEVT.DAT", schedule_line("M/25 payday") + schedule_line("M/01 rent"), ""},
               {"ZKM_PLAN.DAT", schedule_line("2027/02 move") + schedule_line("2027/01 trip"), ""}};
    const auto today = [](const TermSession& t) {
        return t.row(1).find("12/ 21 MON") != std::string::npos;
    };
    p.to_save = {
        {today, "\x1b[2~"},  // INS
        {showing("Input Mode"), "crash-proof\r"},
        {[](const TermSession& t) { return t.row(4).find("crash-proof") != std::string::npos; },
         "q"}};  // from the start view Q writes without asking
    p.to_quit = {{today, "q"}};
    p.after_kill = remove_faketime_objects;
    return p;
}

// 162 records, the most the book holds; D and Y delete the first, Q and Y write the rest.
Program address_book() {
    std::string book;
    for (int i = 0; i < 162; ++i) {
        book += address_field(";" + std::string(47, '-'));
        const std::string n = std::to_string(1000 + i);
        for (const std::string& field : {"yomi " + n, "Name " + n, "100-" + n, "03-1234-" + n,
                                         std::string(), "Tokyo " + n, "note " + n})
            book += address_field(field);
    }
    Program p;
    p.start = [](const std::string& home) {
        return std::make_unique<TermSession>(std::vector<std::string>{bin_path("zkmadd")},
                                             address_env(home));
    };
    p.files = {{"ZKMADD.DAT", book + "ADDRES_DAT_END:\r\n", ""}};
    p.read_only = true;
    p.to_save = {{showing("DA:  1/162"), "d"},
                 {showing("削除します"), "y"},
                 {showing("DA:  1/161"), "q"},
                 {showing("データーを書き込みます"), "y"}};
    p.to_quit = {{showing("DA:  1/"), "q"}};
    return p;
}

TEST(Crash, ManagerKilledDuringItsSavesLeavesEachFileOldOrNew) {
    Program p = manager();
    kill_during_saves(p);
}

TEST(Crash, AddressBookKilledDuringItsSaveLeavesTheFileOldOrNew) {
    Program p = address_book();
    kill_during_saves(p);
}

}  // namespace
