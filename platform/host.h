// What the console library takes from the host: files, environment, directories, the clock
// and the printer. Everything above platform/ reaches the operating system only through here.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// ---- Files. Paths use "/". ----

// Creates or truncates a file for writing (new files get mode 0600). Returns a handle that is
// never 0, or 0 on failure.
int file_create(const char* path);

// Writes len bytes; returns the number written, or -1 on failure.
long file_write(int handle, const void* data, std::size_t len);

void file_close(int handle);

// True when the file can be opened for reading.
bool file_readable(const char* path);

// Reads at most max bytes of the file into buf. Returns the number read, or -1 when the file
// cannot be opened.
long file_read(const char* path, char* buf, std::size_t max);

// Writes the file whole, as save_prepare and save_commit do; false (errno set) on failure,
// the old file then as it was.
bool file_write_atomic(const char* path, const void* data, std::size_t len);

// ---- Data files. ----

// What a read of a data file found. A file that exists but cannot be read, or is no regular
// file (a folder, a FIFO, a device), is refused with the reason; it must never be written.
struct WholeRead {
    enum Found { kMissing, kRead, kRefused } found = kMissing;
    std::string bytes;
    bool whole = true;  // false: the file goes on beyond the limit
    std::string reason;
};
WholeRead file_read_whole(const char* path, std::size_t limit);
// Standard input read whole up to limit, as file_read_whole reads a file.
WholeRead standard_input_read_whole(std::size_t limit);

// A save made ready but not yet in place. Normally the new bytes wait in a temporary file
// beside the target, with the target's mode, owner and group, for a rename over it. A file
// with other hard links, or in a folder we may not write, or whose owner a new file could not
// keep, is instead rewritten in place by the commit (in_place), which the caller should back
// with a rescue copy first. Destroying it discards what was not committed.
class PendingSave {
  public:
    PendingSave() = default;
    ~PendingSave();
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;

    bool in_place() const { return in_place_; }
    const std::string& target() const { return target_; }

  private:
    friend bool save_prepare(const char*, std::string_view, bool, PendingSave&, std::string&);
    friend bool save_commit(PendingSave&, std::string&);
    void discard();

    std::string target_;  // the file written: a symbolic link's target, not the link
    std::string temp_;
    std::string bytes_;  // kept for an in-place rewrite
    std::size_t size_ = 0;
    bool in_place_ = false;
    bool read_only_ = false;
};

// Prepares writing bytes as the whole file path. read_only clears the write bits of the kept
// mode (the address book's DOS attribute). false with the reason on failure.
bool save_prepare(const char* path, std::string_view bytes, bool read_only, PendingSave& save,
                  std::string& reason);
// Puts the prepared bytes in place: the rename, or the in-place rewrite with fsync.
bool save_commit(PendingSave& save, std::string& reason);

// Creates path with bytes, mode 0600, flushed, never replacing a file that exists (false with
// errno EEXIST then); the file appears whole or not at all.
bool file_write_new(const std::string& path, std::string_view bytes);
// Gives the file at from the name to, never replacing a file that exists (false with errno
// EEXIST then); false with the file still at from on failure.
bool file_move_new(const std::string& from, const std::string& to);
// True when anything has the name: a file, a folder, a symbolic link (even a dangling one).
bool name_taken(const std::string& path);

// The names in a folder (no "." or ".."); empty when it cannot be read.
std::vector<std::string> folder_entries(const std::string& folder);
// Makes the folder and the folders missing above it (mode 0700 for each made) unless it is
// there; false (errno set) when no folder is there after.
bool folder_make(const std::string& folder);
// True when a folder (or a link to one) is at path; false with the system's reason.
bool folder_exists(const std::string& path, std::string& reason);
bool file_remove(const std::string& path);
// True when path is a regular file of the user running the program.
bool file_is_own(const std::string& path);
// The size of path when it is a regular file (a symbolic link is not followed), else -1.
long long file_size(const std::string& path);
// True when a new file can be made in the folder.
bool folder_writable(const std::string& folder);

// Removes what saves of this data file left when they were killed: temporary files beside its
// target older than this process whose writer is no longer at work.
void remove_stale_temporaries(const char* path);

// The system's text for an error number.
std::string error_text(int error);

// The path under which a data file is found: the exact name when it exists, else a file of
// the same name in any letter case in its folder, else the path as given (for creating).
std::string find_file(std::string_view path);

// Sets or clears the write permission bits (the DOS read-only attribute).
bool file_set_read_only(const char* path, bool read_only);
bool file_is_read_only(const char* path);

// ---- Environment and directories. ----

// The environment as "NAME=value" entries, terminated by nullptr.
char** environment();

// The program's home directory: $ZK_HOME, else $XDG_DATA_HOME/zk, else ~/.local/share/zk.
// No trailing "/". Only what writes into it makes it (folder_make), so that a mistyped
// ZK_HOME given to a command that only reads leaves no folder behind.
const std::string& home_dir();

// $XDG_STATE_HOME/zk (default ~/.local/state/zk), for files the user need not see unless
// something went wrong; made by what writes there.
std::string state_dir();

// The path made absolute against the directory that was current when the program started, so
// that a relative path given by the user names the same file after a change of directory.
std::string absolute_path(const std::string& path);

// Changes the current directory; false when it cannot be entered.
bool change_dir(const char* path);

// The running process's id.
int process_id();

// Full path of the running executable.
const std::string& program_path();

// ---- Child programs. ----

// What a child gets besides what every child gets: all signal dispositions default, an empty
// signal mask, and only descriptors 0-2 open.
struct ChildSetup {
    int input = -1;          // becomes its standard input when not -1
    bool quiet = false;      // its standard output and error go to /dev/null
    bool own_group = false;  // it leads a process group of its own, so it and all it starts
                             // can be ended together
    std::vector<int> keep;   // descriptors it keeps under their own numbers
};

// Starts the program at the path argv[0] (no PATH search) with argv and the environment.
// The child's process id, or -1 when it could not be made; a program that cannot be run ends
// the child with status 127, as the shell reports a command not found.
int child_start(const std::vector<std::string>& argv, const ChildSetup& setup = {});

// Waits for the child to end: its exit status, 128 + the signal that ended it (as the shell
// reports it), or -1.
int child_wait(int pid);

// Writes the bytes to the child's standard input through input (the write end of its pipe,
// closed here) and waits for the child to end, for timeout_ms at most, asking stop between
// rounds of a tenth of a second. A child stopped or out of time is ended with its process
// group: SIGTERM, SIGKILL after a grace of half a second. True when the child took all the
// bytes and ended with status 0.
bool child_feed(int pid, int input, const void* data, std::size_t len, int timeout_ms,
                const std::function<bool()>& stop);

// Runs the command with /bin/sh -c and waits for it, SIGINT and SIGQUIT ignored meanwhile as
// system() does. What child_wait gives, or -1 for a null command.
int run_shell_command(const char* command);

// ---- Clock. ----

struct DateTime {
    int year, month, day, weekday;  // weekday 0 = Sunday
    int hour, minute, second;
};

DateTime now();
// The local time (the system's zone, or $TZ) of a moment in seconds since 1970 UTC.
DateTime local_time(long long seconds);

// Makes now() answer a fixed time until called with nullopt (tests).
void set_clock_for_tests(std::optional<DateTime> fixed);

// ---- Printer ($ZK_PRINTER: a device or file path, or "|command"). ----

// 0 when the printer can be opened for writing, 3 when it cannot, 2 when none is configured.
int printer_status();

// Sends the bytes to the printer: appended to the device or file, or written to the standard
// input of the command (run by /bin/sh -c, its output discarded), which is waited for; a
// command that does not end is ended with all it started when stop, asked now and then,
// says so, or after $ZK_PRINT_TIMEOUT seconds (default 60). False when no printer is
// configured, it cannot be opened, a write fails or the command does not end by itself with
// status 0.
bool printer_write(const void* data, std::size_t len, const std::function<bool()>& stop = {});

}  // namespace host
