// Screenshots as 8-bit RGB PNG files. A screenshot never replaces a file: the name is taken
// with O_EXCL, so two pictures in the same second get -2, -3 and no existing file is lost.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host.h"
#include "module.h"
#include "png/png_module.h"
#include "raster.h"

namespace pc98 {
namespace {

enum class WriteResult { Written, NameTaken, Failed };

// Writes the picture into a new file; a partly written file is removed. why says what failed,
// with the file's name (its folder is the home one).
WriteResult write_new_png(const std::vector<uint8_t>& rgb, const std::string& path,
                          std::string& why) {
    const auto write_png = reinterpret_cast<decltype(&zk_write_png)>(
        host::module_symbol(kPngModule, kWritePngSymbol, why));
    if (write_png == nullptr) return WriteResult::Failed;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) return WriteResult::NameTaken;
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!file) {
        why = path.substr(path.find_last_of('/') + 1) + ": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
            unlink(path.c_str());
        }
        return WriteResult::Failed;
    }
    errno = 0;
    bool ok = write_png(file, rgb.data(), kWidth, kHeight);
    int error = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        if (error == 0) error = errno;
        why = path.substr(path.find_last_of('/') + 1) + ": " +
              (error != 0 ? std::strerror(error) : "cannot be written");
        unlink(path.c_str());
    }
    return ok ? WriteResult::Written : WriteResult::Failed;
}

// "zk-YYYYMMDD-HHMMSS" for the clock's present time.
std::string time_stamp_name() {
    host::DateTime t = host::now();
    char name[48];
    std::snprintf(name, sizeof name, "zk-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return name;
}

}  // namespace

bool write_screenshot(const Machine& m, const std::string& path) {
    std::vector<uint8_t> rgb;
    compose_screen(m, rgb);
    std::string why;
    return write_new_png(rgb, path, why) == WriteResult::Written;
}

std::string write_screenshot_to_home(const Machine& m, std::string& why) {
    const std::string& home = host::home_dir();
    if (home.empty()) {
        why = "no home folder";
        return {};
    }
    std::vector<uint8_t> rgb;
    compose_screen(m, rgb);
    const std::string base = home + "/" + time_stamp_name();
    // Bounded, so that a folder full of same-second screenshots cannot keep us looping.
    constexpr int kMaxSuffix = 1000;
    for (int n = 1; n <= kMaxSuffix; ++n) {
        std::string path = n == 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png";
        WriteResult r = write_new_png(rgb, path, why);
        if (r == WriteResult::Written) return path;
        if (r == WriteResult::Failed) return {};
    }
    why = base + "-" + std::to_string(kMaxSuffix) + ".png is taken too";
    return {};
}

}  // namespace pc98
