// Saving data files so that nothing the user has is lost or changed behind their back: the
// new bytes go into a temporary file beside the old one and are renamed over it, keeping
// the mode, owner and group and any symbolic link; a file with other hard links, or in a
// folder we may not write, is rewritten in place instead of failing. Also the reads that
// refuse what must never be written over, and the exclusive creation of rescue files.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"
#include "host_fs.h"
#include "log.h"

namespace host {
namespace {

// Temporary files are named NAME.zktmp.PID.XXXXXX, so that what a killed save left can be
// told from everything else.
constexpr char kTempMark[] = ".zktmp.";
// A save takes milliseconds: a temporary file this old has no writer any more.
constexpr long kStaleSeconds = 60;
constexpr int kMaxLinks = 40;

const timespec g_started = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}();

std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save writes: the target of a symbolic link (followed through chains, and also
// when it does not exist yet, so that a dangling link gets its file), else path itself.
std::string save_target(const char* path) {
    std::string p = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string link(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = readlink(p.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return p;
        link.resize(static_cast<std::size_t>(n));
        p = link.front() == '/' ? link : folder_of(p) + "/" + link;
    }
    return p;
}

const char* kind_refused(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

void sync_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool fail(std::string& reason) {
    reason = error_text(errno);
    return false;
}

// The new file takes the old one's owner and group (possible for root, or for a group we are
// in) and then its mode; false when the owner cannot be kept, so that the caller rewrites
// in place rather than hand the user's file to someone else.
bool keep_owner_and_mode(int fd, const struct stat* old, bool read_only) {
    mode_t mode = old ? old->st_mode & 07777 : 0600;
    if (read_only) mode &= ~static_cast<mode_t>(0222);
    if (old && (old->st_uid != geteuid() || old->st_gid != getegid()) &&
        fchown(fd, old->st_uid, old->st_gid) != 0) {
        return false;
    }
    return fchmod(fd, mode) == 0;
}

// Writes bytes over the file's own blocks: space for them is reserved first, so that a full
// disk fails before any old byte is touched.
bool rewrite_in_place(const std::string& target, const std::string& bytes, bool read_only,
                      std::string& reason) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return fail(reason);
    const mode_t mode = st.st_mode & 07777;
    const bool opened_up = (mode & S_IWUSR) == 0 && st.st_uid == geteuid();
    if (opened_up) chmod(target.c_str(), mode | S_IWUSR);
    const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    bool ok = fd >= 0;
    if (ok && !bytes.empty()) {
        const int r = posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        // Some file systems cannot reserve; the write itself then tells.
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL) {
            errno = r;
            ok = false;
        }
    }
    ok = ok && lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, bytes.data(), bytes.size()) &&
         ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) close(fd);
    const mode_t final_mode = read_only ? mode & ~static_cast<mode_t>(0222) : mode;
    if (opened_up || final_mode != mode) chmod(target.c_str(), final_mode);
    errno = error;
    return ok || fail(reason);
}

bool pid_running(long pid) {
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The writer's process id from NAME.zktmp.PID.XXXXXX (the data file's own temporary file) or
// NAME.rescue[.N].zktmp.PID.XXXXXX (one of its rescue files), or 0 when the name is not one
// of ours.
long temp_writer(const std::string& entry, const std::string& name) {
    if (entry.compare(0, name.size(), name) != 0) return 0;
    const std::size_t mark = entry.find(kTempMark, name.size());
    if (mark == std::string::npos) return 0;
    const std::string between = entry.substr(name.size(), mark - name.size());
    if (!between.empty() && between.compare(0, 7, ".rescue") != 0) return 0;
    const char* p = entry.c_str() + mark + std::strlen(kTempMark);
    char* end = nullptr;
    const long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '.' || std::strlen(end + 1) != 6) return 0;
    return pid;
}

bool older_than(const struct stat& st, const timespec& when) {
    return st.st_mtim.tv_sec < when.tv_sec ||
           (st.st_mtim.tv_sec == when.tv_sec && st.st_mtim.tv_nsec < when.tv_nsec);
}

}  // namespace

std::string error_text(int error) {
    return std::strerror(error);
}

namespace {

WholeRead read_regular_whole(const char* path, std::size_t limit) {
    WholeRead r;
    struct stat st;
    if (stat(path, &st) != 0) {
        if (errno == ENOENT) return r;
        r.found = WholeRead::kRefused;
        r.reason = error_text(errno);
        return r;
    }
    r.found = WholeRead::kRefused;
    if (!S_ISREG(st.st_mode)) {
        r.reason = kind_refused(st.st_mode);
        return r;
    }
    const int fd = open_regular(path);
    if (fd < 0) {
        r.reason = error_text(errno);
        return r;
    }
    return read_whole_from(fd, limit);
}

}  // namespace

WholeRead file_read_whole(const char* path, std::size_t limit) {
    WholeRead r = read_regular_whole(path, limit);
    log_file_read(path, r);
    return r;
}

WholeRead standard_input_read_whole(std::size_t limit) {
    // A copy of the descriptor, as the read closes what it reads.
    const int fd = dup(STDIN_FILENO);
    WholeRead r;
    if (fd < 0) {
        r.found = WholeRead::kRefused;
        r.reason = error_text(errno);
    } else {
        r = read_whole_from(fd, limit);
    }
    log_file_read("standard input", r);
    return r;
}

WholeRead read_whole_from(int fd, std::size_t limit) {
    WholeRead r;
    r.found = WholeRead::kRefused;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        r.reason = error_text(errno);
        close(fd);
        return r;
    }
    // Room for what the file holds now and one byte more, which tells a file that grew past
    // the limit; a file that grows while it is read gets more room as it goes.
    const std::size_t wanted = std::min(static_cast<std::size_t>(st.st_size), limit) + 1;
    std::string bytes(wanted, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size() && bytes.size() <= limit)
            bytes.resize(std::min(bytes.size() * 2, limit + 1));
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.reason = error_text(errno);
            close(fd);
            return r;
        }
        got += static_cast<std::size_t>(n);
        if (n == 0 || got == limit + 1) break;
    }
    close(fd);
    r.whole = got <= limit;
    bytes.resize(r.whole ? got : limit);
    r.bytes = std::move(bytes);
    r.found = WholeRead::kRead;
    return r;
}

PendingSave::~PendingSave() {
    discard();
}

void PendingSave::discard() {
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

bool save_prepare(const char* path, std::string_view bytes, bool read_only, PendingSave& save,
                  std::string& reason) {
    save.discard();
    save.target_ = save_target(path);
    save.read_only_ = read_only;
    save.in_place_ = false;
    save.size_ = bytes.size();
    const std::string& target = save.target_;
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return fail(reason);
    if (exists && !S_ISREG(old.st_mode)) {
        reason = kind_refused(old.st_mode);
        return false;
    }
    const std::string folder = folder_of(target);
    const bool in_place = exists && (old.st_nlink > 1 || !folder_writable(folder));
    if (!in_place) {
        std::string temp = target + kTempMark + std::to_string(getpid()) + ".XXXXXX";
        const int fd = mkostemp(temp.data(), O_CLOEXEC);  // O_EXCL, mode 0600
        if (fd < 0) return fail(reason);
        save.temp_ = temp;
        if (!keep_owner_and_mode(fd, exists ? &old : nullptr, read_only)) {
            close(fd);
            save.discard();
            if (errno != EPERM) return fail(reason);
        } else {
            bool ok = write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
            int error = errno;
            if (close(fd) != 0 && ok) {
                ok = false;
                error = errno;
            }
            if (ok) return true;
            save.discard();
            errno = error;
            return fail(reason);
        }
    }
    save.in_place_ = true;
    save.bytes_.assign(bytes);
    return true;
}

bool save_commit(PendingSave& save, std::string& reason) {
    if (save.in_place_) {
        if (!rewrite_in_place(save.target_, save.bytes_, save.read_only_, reason)) return false;
        log_file_written(save.target_.c_str(), save.size_);
        return true;
    }
    if (save.temp_.empty()) {
        reason = "nothing prepared";
        return false;
    }
    if (rename(save.temp_.c_str(), save.target_.c_str()) != 0) return fail(reason);
    save.temp_.clear();
    // The new file is in place once the rename succeeded; a folder that cannot be synced
    // (some file systems refuse fsync on folders) does not make the save a failure.
    sync_folder(folder_of(save.target_));
    log_file_written(save.target_.c_str(), save.size_);
    return true;
}

bool file_write_atomic(const char* path, const void* data, std::size_t len) {
    PendingSave save;
    std::string reason;
    const std::string_view bytes(static_cast<const char*>(data), len);
    return save_prepare(path, bytes, false, save, reason) && save_commit(save, reason);
}

bool file_write_new(const std::string& path, std::string_view bytes) {
    std::string temp = path + kTempMark + std::to_string(getpid()) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // link() never replaces: the name is taken whole, or it was someone else's already.
    ok = ok && link(temp.c_str(), path.c_str()) == 0;
    const int error = errno;
    unlink(temp.c_str());
    if (ok) {
        sync_folder(folder_of(path));
        log_file_written(path.c_str(), bytes.size());
    }
    errno = error;
    return ok;
}

bool file_move_new(const std::string& from, const std::string& to) {
    if (link(from.c_str(), to.c_str()) != 0) return false;
    if (unlink(from.c_str()) != 0) {
        const int error = errno;
        unlink(to.c_str());
        errno = error;
        return false;
    }
    sync_folder(folder_of(to));
    return true;
}

bool name_taken(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Each folder made gets exactly 0700, whatever the umask.
bool folder_make(const std::string& folder) {
    std::string reason;
    if (folder_exists(folder, reason)) return true;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) == 0) {
            chmod(part.c_str(), 0700);
        } else if (errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

bool folder_exists(const std::string& path, std::string& reason) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        reason = error_text(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) return true;
    reason = error_text(ENOTDIR);
    return false;
}

bool file_remove(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

bool file_is_own(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

long long file_size(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size)
                                                                : -1;
}

bool folder_writable(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

void remove_stale_temporaries(const char* path) {
    const std::string target = save_target(path);
    const std::string folder = folder_of(target);
    const std::string name = file_name_of(target);
    timespec stale = g_started;
    stale.tv_sec -= kStaleSeconds;
    for (const std::string& entry : folder_entries(folder)) {
        const long writer = temp_writer(entry, name);
        if (writer == 0) continue;
        const std::string full = folder + "/" + entry;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        if (!older_than(st, g_started)) continue;
        if (writer != getpid() && pid_running(writer) && !older_than(st, stale)) continue;
        unlink(full.c_str());
    }
}

}  // namespace host
