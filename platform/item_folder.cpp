#include "item_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host_fs.h"
#include "log.h"

namespace host {
namespace {

// A write's temporary file: hidden, and without the items' extension, so that a syncer
// reading the folder meanwhile passes over it.
constexpr char kTempPrefix[] = ".zktmp.";

bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

ItemFolder::Kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return ItemFolder::Kind::kFile;
    if (S_ISLNK(mode)) return ItemFolder::Kind::kLink;
    if (S_ISDIR(mode)) return ItemFolder::Kind::kFolder;
    return ItemFolder::Kind::kOther;
}

bool fail(std::string& reason, const char* text = nullptr) {
    reason = text ? text : error_text(errno);
    return false;
}

// What stands under the name now: kFile also when nothing does. false when it cannot be told.
bool lookup(int fd, const std::string& name, ItemFolder::Kind& kind, bool& exists) {
    struct stat st;
    exists = fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return false;
    kind = exists ? kind_of(st.st_mode) : ItemFolder::Kind::kFile;
    return true;
}

// The writer of a temporary file ".zktmp.PID.XXXXXX", or 0.
long temp_writer(const std::string& name) {
    if (name.compare(0, std::strlen(kTempPrefix), kTempPrefix) != 0) return 0;
    const char* p = name.c_str() + std::strlen(kTempPrefix);
    char* end = nullptr;
    const long pid = std::strtol(p, &end, 10);
    return end != p && *end == '.' ? pid : 0;
}

bool writer_gone(long pid) {
    return pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

const char* item_kind_text(ItemFolder::Kind kind) {
    switch (kind) {
        case ItemFolder::Kind::kFile:
            return "is a file";
        case ItemFolder::Kind::kLink:
            return "is a symbolic link";
        case ItemFolder::Kind::kFolder:
            return "is a folder";
        case ItemFolder::Kind::kOther:
            break;
    }
    return "is a FIFO, a device or a socket";
}

ItemFolder::~ItemFolder() {
    for (const Staged& s : staged_) unlinkat(fd_, s.temp.c_str(), 0);
    if (fd_ >= 0) close(fd_);
}

bool ItemFolder::open(const std::string& path, std::string& reason) {
    if (fd_ >= 0) close(fd_);
    if (!folder_make(path)) return fail(reason);
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return fail(reason);
    // What a killed write left behind.
    const int dup_fd = dup(fd_);
    if (DIR* dir = dup_fd >= 0 ? fdopendir(dup_fd) : nullptr) {
        while (const dirent* e = readdir(dir)) {
            const long writer = temp_writer(e->d_name);
            if (writer > 0 && writer_gone(writer)) unlinkat(fd_, e->d_name, 0);
        }
        closedir(dir);
    } else if (dup_fd >= 0) {
        close(dup_fd);
    }
    return true;
}

std::vector<ItemFolder::Entry> ItemFolder::entries() const {
    std::vector<Entry> found;
    const int dup_fd = fd_ >= 0 ? dup(fd_) : -1;
    DIR* dir = dup_fd >= 0 ? fdopendir(dup_fd) : nullptr;
    if (!dir) {
        if (dup_fd >= 0) close(dup_fd);
        return found;
    }
    rewinddir(dir);
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || temp_writer(name) > 0) continue;
        // The kind the folder's listing gives spares a stat per item; not every file system
        // gives one.
        struct stat st;
        if (e->d_type != DT_UNKNOWN)
            st.st_mode = DTTOIF(e->d_type);
        else if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        found.push_back({name, kind_of(st.st_mode)});
    }
    closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return found;
}

WholeRead ItemFolder::read(const std::string& name, std::size_t limit) const {
    WholeRead r;
    r.found = WholeRead::kRefused;
    if (!plain_name(name)) {
        r.reason = "is no name of a file in the folder";
        return r;
    }
    const int fd =
        openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) r.found = WholeRead::kMissing;
        r.reason = errno == ELOOP ? item_kind_text(Kind::kLink) : error_text(errno);
        return r;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.reason = fstat(fd, &st) == 0 ? item_kind_text(kind_of(st.st_mode)) : error_text(errno);
        close(fd);
        return r;
    }
    WholeRead read = read_whole_from(fd, limit);
    log_file_read(name.c_str(), read);
    return read;
}

bool ItemFolder::stage(const std::string& name, std::string_view bytes, std::string& reason) {
    if (!plain_name(name)) return fail(reason, "is no name of a file in the folder");
    Kind kind;
    bool exists;
    if (!lookup(fd_, name, kind, exists)) return fail(reason);
    if (kind != Kind::kFile) return fail(reason, item_kind_text(kind));
    static unsigned made = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = kTempPrefix + std::to_string(getpid()) + "." + std::to_string(++made);
        fd = openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return fail(reason);
    }
    if (fd < 0) return fail(reason);
    bool ok = write_all(fd, bytes.data(), bytes.size());
    ok = close(fd) == 0 && ok;
    if (!ok) {
        const int error = errno;
        unlinkat(fd_, temp.c_str(), 0);
        errno = error;
        return fail(reason);
    }
    staged_.push_back({temp, name});
    log_file_written(name.c_str(), bytes.size());
    return true;
}

std::vector<ItemFolder::Failed> ItemFolder::commit() {
    std::vector<Failed> failed;
    // Every staged file's bytes reach the disk before any name changes, in one pass rather
    // than one wait per file; a file system that cannot sync as a whole is synced file by file.
    if (!staged_.empty() && syncfs(fd_) != 0) {
        for (const Staged& s : staged_) {
            const int fd = openat(fd_, s.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                fsync(fd);
                close(fd);
            }
        }
    }
    for (const Staged& s : staged_) {
        // A rename replaces whatever took the name meanwhile, a link included, and never
        // writes through it.
        if (renameat(fd_, s.temp.c_str(), fd_, s.name.c_str()) == 0) continue;
        failed.push_back({s.name, error_text(errno)});
        unlinkat(fd_, s.temp.c_str(), 0);
    }
    staged_.clear();
    fsync(fd_);
    return failed;
}

bool ItemFolder::remove(const std::string& name, std::string& reason) const {
    if (!plain_name(name)) return fail(reason, "is no name of a file in the folder");
    Kind kind;
    bool exists;
    if (!lookup(fd_, name, kind, exists)) return fail(reason);
    if (!exists) return true;
    if (kind != Kind::kFile) return fail(reason, item_kind_text(kind));
    return unlinkat(fd_, name.c_str(), 0) == 0 || fail(reason);
}

}  // namespace host
