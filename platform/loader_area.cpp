#include "loader_area.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

bool parse_number(const char* text, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *end == '\0' && out >= 0;
}

uint8_t* map_area() {
    long fd = -1, pid = -1;
    if (!parse_number(std::getenv(kLoaderFdVariable), fd)) return nullptr;
    if (!parse_number(std::getenv(kLoaderPidVariable), pid)) return nullptr;
    // Only the process the loader started itself may write to the area.
    if (pid != static_cast<long>(getppid())) return nullptr;
    struct stat st;
    if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(kLoaderAreaSize) || st.st_uid != geteuid())
        return nullptr;
    void* p =
        mmap(nullptr, kLoaderAreaSize, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(fd), 0);
    if (p == MAP_FAILED) return nullptr;
    close(static_cast<int>(fd));  // the mapping stays; programs we hand commands to get none
    return static_cast<uint8_t*>(p);
}

}  // namespace

uint8_t* loader_area() {
    static uint8_t* area = map_area();
    return area;
}

}  // namespace host
