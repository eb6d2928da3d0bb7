// Files for the console library: handles, whole-file reads, the case-insensitive lookup of
// data files copied from DOS disks, the read-only attribute.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host.h"
#include "host_fs.h"
#include "log.h"

namespace host {
namespace {

// DOS handles are never 0, but descriptor 0 is free when stdin was closed: move it up.
int handle_from_fd(int fd) {
    if (fd != 0) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    return moved;
}

}  // namespace

// Without O_NONBLOCK a FIFO would stall the open until a writer came, and a device is never a
// data file: only a regular file is opened.
int open_regular(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool write_all(int fd, const char* data, std::size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int file_create(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    int handle = handle_from_fd(fd);
    return handle < 0 ? 0 : handle;
}

long file_write(int handle, const void* data, std::size_t len) {
    if (handle <= 0) return -1;
    return write_all(handle, static_cast<const char*>(data), len) ? static_cast<long>(len) : -1;
}

void file_close(int handle) {
    if (handle > 0) close(handle);
}

bool file_readable(const char* path) {
    const int fd = open_regular(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}

long file_read(const char* path, char* buf, std::size_t max) {
    const int fd = open_regular(path);
    if (fd < 0) return -1;
    std::size_t got = 0;
    while (got < max) {
        ssize_t n = read(fd, buf + got, max - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    log_line("read %s %zu bytes", path, got);
    return static_cast<long>(got);
}

std::string find_file(std::string_view path) {
    const std::string exact(path);
    struct stat st;
    if (exact.empty() || lstat(exact.c_str(), &st) == 0) return exact;

    std::size_t slash = exact.rfind('/');
    const std::string folder = folder_of(exact);
    const std::string prefix = slash == std::string::npos ? "" : exact.substr(0, slash + 1);
    const std::string name = exact.substr(prefix.size());
    if (name.empty()) return exact;

    DIR* dir = opendir(folder.c_str());
    if (!dir) return exact;
    std::string found = exact;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = prefix + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool file_set_read_only(const char* path, bool read_only) {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    // Clearing the attribute gives write access to the owner only, as a new file has.
    mode = read_only ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    return chmod(path, mode) == 0;
}

bool file_is_read_only(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && (st.st_mode & 0222) == 0;
}

}  // namespace host
