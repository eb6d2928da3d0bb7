/*
 * Runs a program on a pseudo-terminal and mirrors its output in a libvterm screen. Output enters
 * only through pump, which the waiting methods call in a loop, so row, cell and screen_contains
 * show the state as of the last wait, not of the moment. Keys go the other way through send, which
 * also notes how many reads the program and its descendants have made. Later asleep compares those
 * counts with /proc to tell a program that has dealt with its input from one that has not woken
 * yet. The end of the program is recorded once, in exited_ and status_, by wait_exit or
 * kill_group.
 */
#include "term_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "encoding.h"
#include "support/files.h"
#include "support/scratch.h"

namespace {

// Serves send and, as libvterm's output callback, the terminal's own replies to the program. A
// short write is continued; an error drops the rest silently. The descriptor is read through the
// pointer at each call, so after hang_up it is -1 and the write fails.
void write_back(const char* bytes, size_t len, void* user) {
    int fd = *static_cast<int*>(user);
    while (len > 0) {
        ssize_t n = ::write(fd, bytes, len);
        if (n <= 0) return;
        bytes += n;
        len -= static_cast<size_t>(n);
    }
}

// A thread as /proc tells it: its state and the call it is in with its arguments ("running",
// or "-1 ..." outside a call).
struct ThreadSeen {
    // Stays '?' when the stat file cannot be read, which sleeps_long takes as awake.
    char state = '?';
    std::string syscall;
};

// A process the program is or started, with each of its threads.
struct ProcessSeen {
    pid_t pid;
    std::vector<ThreadSeen> threads;
    // Stays -1 when /proc gives no count, so it can never look like progress since a send.
    long reads = -1;  // read calls so far
};

// The name in parentheses may itself hold spaces and parentheses, so the last ')' counts: "12 (a)
// b) S 1" gives 'S', two characters after it.
char state_in(const std::string& stat) {
    const std::size_t name_end = stat.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= stat.size() ? '?' : stat[name_end + 2];
}

// The program and its descendants.
std::vector<ProcessSeen> processes_of(pid_t program) {
    std::vector<ProcessSeen> found;
    // A stack of pids still to visit. A process that ended since it was listed has no task folder
    // to open and is left out.
    for (std::vector<pid_t> next = {program}; !next.empty();) {
        const std::string dir = "/proc/" + std::to_string(next.back());
        ProcessSeen p{next.back()};
        next.pop_back();
        DIR* tasks = opendir((dir + "/task").c_str());
        if (!tasks) continue;
        while (const dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.') continue;
            const std::string thread = dir + "/task/" + task->d_name;
            p.threads.push_back(
                {state_in(read_file(thread + "/stat")), read_file(thread + "/syscall")});
            // Children are listed under the thread that started them, so every thread's list is
            // read.
            std::istringstream children(read_file(thread + "/children"));
            for (pid_t child; children >> child;) next.push_back(child);
        }
        closedir(tasks);
        const std::string io = read_file(dir + "/io");
        // The number starts 7 characters on, after "syscr: ": "syscr: 42" gives 42.
        if (const std::size_t at = io.find("syscr: "); at != std::string::npos)
            p.reads = std::atol(io.c_str() + at + 7);
        found.push_back(p);
    }
    return found;
}

// Whether the thread sleeps in a wait that only input, a child or at least quiet_ms end.
bool sleeps_long(const ThreadSeen& t, int quiet_ms) {
    // A thread inside a call shows its number and six arguments, seven values in all. "running"
    // converts none and "-1" with the two addresses after it only three, so both count as awake.
    unsigned long number = 0, args[6] = {};
    if (t.state != 'S' ||
        std::sscanf(t.syscall.c_str(), "%lu %lx %lx %lx %lx %lx %lx", &number, &args[0], &args[1],
                    &args[2], &args[3], &args[4], &args[5]) != 7)
        return false;
    // The third argument is the timeout of poll and epoll_wait, an int shown as unsigned hex:
    // 0xffffffff must become -1, which is no time limit.
    const int timeout = static_cast<int32_t>(args[2]);
    switch (number) {
#ifdef SYS_poll
        case SYS_poll:
#endif
        case SYS_epoll_wait:
        case SYS_epoll_pwait:
            return timeout < 0 || timeout >= quiet_ms;
        // Here the argument is a pointer to a time in the other process's memory, which is not
        // read: only a null pointer, a wait without end, counts as long.
        case SYS_ppoll:
            return args[2] == 0;
        case SYS_pselect6:
            return args[4] == 0;
        // The awaited child is in the list of processes too, so its own threads decide whether it
        // may end soon.
        case SYS_wait4:
        case SYS_waitid:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string bin_path(const char* name) {
    return std::string(ZK_BIN_DIR) + "/" + name;
}

std::string bin_path_for_others(const char* name) {
    // Copied at the first call only; the static folder keeps the copy in place for later calls.
    static const std::string bin = [] {
        static TempDir copy;
        namespace fs = std::filesystem;
        const fs::path built(ZK_BIN_DIR);
        fs::copy(built, copy.path() + "/bin", fs::copy_options::recursive);
        fs::create_directories(copy.path() + "/lib");
        if (fs::exists(built.parent_path() / "lib/zk"))
            fs::copy(built.parent_path() / "lib/zk", copy.path() + "/lib/zk",
                     fs::copy_options::recursive);
        constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec;
        // The iterator below does not visit the top folder itself, so it is opened here. Only
        // folders are changed; files keep the mode they were copied with.
        fs::permissions(copy.path(), kOpen);
        for (const auto& entry : fs::recursive_directory_iterator(copy.path()))
            if (entry.is_directory()) fs::permissions(entry.path(), kOpen);
        return copy.path() + "/bin";
    }();
    return bin + "/" + name;
}

std::string temp_home() {
    // Holding the folders here keeps every home until the test program ends, even after the test
    // that asked for it.
    static std::vector<std::unique_ptr<TempDir>> homes;
    homes.push_back(std::make_unique<TempDir>());
    return homes.back()->path();
}

void remove_faketime_objects(pid_t first) {
    const std::string pid = std::to_string(first);
    // Unlinking a name that does not exist just fails, and the result is ignored, so this may be
    // called for a pid that left nothing.
    sem_unlink(("/faketime_sem_" + pid).c_str());
    shm_unlink(("/faketime_shm_" + pid).c_str());
}

namespace {

// xterm's defaults (libvterm's own are others): its sixteen colours, black on white.
void use_xterm_colours(VTerm* vt) {
    static constexpr uint8_t kXterm[16][3] = {
        {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},  {0, 0, 238}, {205, 0, 205},
        {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
        {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    VTermState* state = vterm_obtain_state(vt);
    // Only the first sixteen palette entries are replaced; the higher ones of the 256 stay
    // libvterm's.
    for (int i = 0; i < 16; ++i) {
        VTermColor c;
        vterm_color_rgb(&c, kXterm[i][0], kXterm[i][1], kXterm[i][2]);
        vterm_state_set_palette_color(state, i, &c);
    }
    VTermColor ink, paper;
    vterm_color_rgb(&ink, 0, 0, 0);
    vterm_color_rgb(&paper, 255, 255, 255);
    vterm_state_set_default_colors(state, &ink, &paper);
}

}  // namespace

TermSession::TermSession(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extra_env, int columns, int lines)
    : columns_(columns), lines_(lines) {
    // The size is given to forkpty so that the program finds it right from its first look at the
    // terminal.
    struct winsize ws = {};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(lines);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        setenv("TERM", "xterm-256color", 1);
        // putenv keeps the pointer it is given, hence the copies. These come after TERM and in
        // order, so a later entry replaces an earlier one of the same name.
        for (const std::string& e : extra_env) putenv(strdup(e.c_str()));
        // What a killed program of an earlier test left under this pid.
        remove_faketime_objects(getpid());
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit leaves the test's exit handlers and buffered output, which the fork copied, alone.
        // wait_exit then reports 127 for a program that could not be started.
        _exit(127);
    }
    vt_ = vterm_new(lines, columns);
    vterm_set_utf8(vt_, 1);
    // libvterm keeps the address of master_, so the session must stay where it was built.
    vterm_output_set_callback(vt_, write_back, &master_);
    screen_ = vterm_obtain_screen(vt_);
    // Without this libvterm ignores a program's switch to the alternate screen.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    use_xterm_colours(vt_);
}

// The program is reaped before its faketime objects go: until then its pid cannot pass to another
// process, whose objects would bear the same names. A killed program cannot remove them itself.
TermSession::~TermSession() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (pid_ > 0) remove_faketime_objects(pid_);
    if (master_ >= 0) close(master_);
    if (vt_) vterm_free(vt_);
}

void TermSession::send(std::string_view bytes) {
    // Counted before the write: a program quick enough to read the bytes and sleep again before
    // the count would otherwise never seem to have woken.
    reads_at_send_.clear();
    for (const ProcessSeen& p : processes_of(pid_)) reads_at_send_[p.pid] = p.reads;
    write_back(bytes.data(), bytes.size(), &master_);
}

void TermSession::paste(std::string_view utf8) {
    // The brackets, when the program asked for them, leave through write_back on the same
    // descriptor, so they stand around the text in the order of these calls.
    vterm_keyboard_start_paste(vt_);
    send(utf8);
    vterm_keyboard_end_paste(vt_);
}

void TermSession::pump(int timeout_ms) {
    // With the terminal closed this only passes the time, so that the loops calling it do not
    // spin.
    if (master_ < 0) {
        poll(nullptr, 0, timeout_ms);
        return;
    }
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char buf[8192];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
        received_ += static_cast<size_t>(n);
        // libvterm turns a UTF-8 character cut between two writes into U+FFFD when text
        // came before it in the first write: the cut character waits for the next read.
        unwritten_.append(buf, static_cast<size_t>(n));
        size_t whole = unwritten_.size();
        // Looks back for the last character's first byte; a cut character has at most 3 bytes
        // here. For 61 E3 81 the byte 81 is passed over, E3 at back 2 announces 3 bytes, so whole
        // is 1: "a" is written and E3 81 waits.
        for (size_t back = 1; back <= 3 && back <= unwritten_.size(); ++back) {
            const auto b = static_cast<unsigned char>(unwritten_[unwritten_.size() - back]);
            if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (length > back) whole = unwritten_.size() - back;
            break;
        }
        vterm_input_write(vt_, unwritten_.data(), whole);
        unwritten_.erase(0, whole);
    }
}

bool TermSession::wait_until(const std::function<bool()>& pred, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // pred is tried before anything is read, so a timeout of 0 is a single check. Waits are cut to
    // 50 ms so that a pred about something other than output is also tried again soon.
    while (!pred()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return false;
        pump(static_cast<int>(std::min<long>(left, 50)));
    }
    return true;
}

bool TermSession::asleep(int quiet_ms) const {
    if (master_ < 0 || exited_) return false;
    pollfd output = {master_, POLLIN, 0};
    if (poll(&output, 1, 0) != 0) return false;  // more to read, or the terminal is gone
    char name[64];
    if (ptsname_r(master_, name, sizeof name) != 0) return false;
    // The program's side of the terminal is opened because its input queue is asked for there:
    // bytes sent but not yet read. O_NOCTTY keeps it from becoming the test's controlling
    // terminal.
    const int terminal = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal < 0) return false;
    int unread = -1;
    const bool asked = ioctl(terminal, TIOCINQ, &unread) == 0;
    close(terminal);
    if (!asked || unread != 0) return false;
    const std::vector<ProcessSeen> processes = processes_of(pid_);
    // Nothing sent yet means there is no reaction to wait for.
    bool woke = reads_at_send_.empty();
    for (const ProcessSeen& p : processes) {
        for (const ThreadSeen& t : p.threads)
            if (!sleeps_long(t, quiet_ms)) return false;
        const auto sent = reads_at_send_.find(p.pid);
        // A process unknown at the send was started since, which is a reaction too. A known one
        // must have read more: 40 then and 41 now will do, 40 and 40 will not.
        woke = woke || sent == reads_at_send_.end() || p.reads > sent->second;
    }
    return !processes.empty() && woke;
}

// Ends in one of three ways: asleep on both sides of a silent pause, no output for quiet_ms, or
// the timeout. The caller is not told which.
void TermSession::settle(int quiet_ms, int timeout_ms) {
    const auto start = std::chrono::steady_clock::now();
    auto quiet_since = start;
    for (std::size_t seen = received_;;) {
        // Asleep before and after a pause in which nothing came: a process that ends or starts
        // between two reads of /proc, or input still on its way, cannot hide a change twice.
        const bool was_asleep = asleep(quiet_ms);
        pump(20);
        const auto now = std::chrono::steady_clock::now();
        if (received_ != seen) {
            seen = received_;
            quiet_since = now;
        } else if ((was_asleep && asleep(quiet_ms)) ||
                   now - quiet_since >= std::chrono::milliseconds(quiet_ms)) {
            return;
        }
        if (now - start >= std::chrono::milliseconds(timeout_ms)) return;
    }
}

void TermSession::settle_apart_from(int clock_row, int quiet_ms, int timeout_ms) {
    // Compares text, not bytes received, since the clock keeps bytes coming. A change of colour
    // alone goes unnoticed, as row gives only characters.
    const auto screen = [&] {
        std::string rows;
        for (int line = 0; line < lines_; ++line)
            if (line != clock_row) rows += row(line) + "\n";
        return rows;
    };
    const auto start = std::chrono::steady_clock::now();
    auto quiet_since = start;
    for (std::string before = screen();;) {
        pump(20);
        const auto now = std::chrono::steady_clock::now();
        if (std::string seen = screen(); seen != before) {
            before = std::move(seen);
            quiet_since = now;
        }
        if (now - quiet_since >= std::chrono::milliseconds(quiet_ms) ||
            now - start >= std::chrono::milliseconds(timeout_ms))
            return;
    }
}

ScreenCell TermSession::cell(int line, int column) const {
    VTermScreenCell c;
    VTermPos pos = {line, column};
    vterm_screen_get_cell(screen_, pos, &c);
    ScreenCell out;
    // libvterm marks the right half of a wide character with ~0 and an erased cell with 0.
    if (c.chars[0] == 0) {
        out.text.push_back(' ');
    } else if (c.chars[0] != ~uint32_t{0}) {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i)
            pc98::append_utf8(out.text, c.chars[i]);
    }
    out.width = c.width;
    VTermColor fg = c.fg, bg = c.bg;
    // A colour may be a palette index or the default; the rgb fields read below hold only after
    // this conversion.
    vterm_screen_convert_color_to_rgb(screen_, &fg);
    vterm_screen_convert_color_to_rgb(screen_, &bg);
    out.fg[0] = fg.rgb.red, out.fg[1] = fg.rgb.green, out.fg[2] = fg.rgb.blue;
    out.bg[0] = bg.rgb.red, out.bg[1] = bg.rgb.green, out.bg[2] = bg.rgb.blue;
    // Reverse is passed on as a flag; fg and bg are not swapped.
    out.reverse = c.attrs.reverse;
    out.underline = c.attrs.underline != 0;
    out.blink = c.attrs.blink;
    out.bold = c.attrs.bold;
    return out;
}

std::string TermSession::row(int line) const {
    std::string out;
    // Blanks at the end are kept, so an empty row of 80 columns gives 80 spaces. After a wide
    // character, offsets in the text no longer match columns.
    for (int col = 0; col < columns_; ++col) {
        VTermScreenCell c;
        VTermPos pos = {line, col};
        vterm_screen_get_cell(screen_, pos, &c);
        if (c.chars[0] == ~uint32_t{0}) continue;
        if (c.chars[0] == 0) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i)
            pc98::append_utf8(out, c.chars[i]);
        if (c.width == 2) ++col;
    }
    return out;
}

bool TermSession::screen_contains(std::string_view text) const {
    // Rows are searched one at a time, so text that wraps onto the next row is not found.
    for (int line = 0; line < lines_; ++line)
        if (row(line).find(text) != std::string::npos) return true;
    return false;
}

int TermSession::wait_exit(int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!exited_) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            // A program ended by SIGKILL, signal 9, gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > end) return -1;
        // Output must be read while waiting: a program blocked on a full terminal would never end.
        pump(20);
    }
    return status_;
}

void TermSession::hang_up() {
    if (master_ >= 0) close(master_);
    // From here on pump only waits and asleep is false; a second call does nothing.
    master_ = -1;
}

pid_t TermSession::foreground_group() const {
    return tcgetpgrp(master_);
}

bool TermSession::kill_group(pid_t group, int timeout_ms) {
    // Group 0 would mean the test's own group, and foreground_group gives -1 when it fails.
    if (group <= 0) return false;
    killpg(group, SIGKILL);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(-group, &status, WNOHANG);
        // The status is kept because the pid is now reaped: wait_exit and the destructor must not
        // wait for it again.
        if (r == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (r > 0) continue;
        if (r < 0 && errno == EINTR) continue;
        // Zombies still count as members of the group: none is left once kill finds no one.
        if (r < 0 && kill(-group, 0) != 0 && errno == ESRCH) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void TermSession::resize(int columns, int lines) {
    columns_ = columns;
    lines_ = lines;
    struct winsize ws = {};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(lines);
    // The program is told by SIGWINCH and may redraw at once, but that output is read only by a
    // later pump, when libvterm has the new size too.
    ioctl(master_, TIOCSWINSZ, &ws);
    vterm_set_size(vt_, lines, columns);
}
