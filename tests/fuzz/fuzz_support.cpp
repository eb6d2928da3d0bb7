/*
 * Gives the process one temporary home directory and reads and writes files in it by bare name.
 * start_headless_home must run first, since the file helpers build their paths from the directory
 * it stores. The text functions share no state: ends_whole repeats char_length's step.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontend_start.h"
#include "headless.h"
#include "keymap.h"
#include "machine.h"
#include "sjis.h"

namespace fuzz {
namespace {

std::string g_home;

void remove_home() {
    // With an error code, a failed removal at exit does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(g_home, ignored);
}

}  // namespace

void start_headless_home() {
    if (!g_home.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "zk-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place, so g_home takes the name only afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    g_home = pattern;
    std::atexit(remove_home);
    for (const char* name :
         {"ZKDEF", "ZKM_DAT", "ZKM_SCH", "ZKM_PEV", "ZKM_PLA", "ZKM_EVE", "ZKM_ADD"})
        unsetenv(name);
    setenv("ZK_HOME", g_home.c_str(), 1);
    setenv("ZK_DISPLAY", "headless", 1);
    if (!pc98::frontend_start()) std::abort();
    pc98::headless_set_idle([](pc98::Machine&) { pc98::machine_push_key(kScanEsc, 0x1B); });
}

std::string home_file(const char* name) {
    return g_home + "/" + name;
}

void write_home_file(const char* name, std::string_view bytes) {
    // A save leaves the address file read-only; the next input replaces it all the same.
    std::remove(home_file(name).c_str());
    std::ofstream(home_file(name), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_home_file(const char* name) {
    std::ifstream in(home_file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t char_length(std::string_view text, std::size_t i) {
    if (!sjis_is_lead(static_cast<unsigned char>(text[i]))) return 1;
    return i + 1 < text.size() ? 2 : 0;
}

bool ends_whole(std::string_view text, std::size_t length) {
    std::size_t i = 0;
    // Needs length <= text.size(). With two two-byte characters and length 3, i goes 0, 2, 4 and
    // misses 3, so the result is false.
    for (std::size_t n; i < length && (n = char_length(text, i)) != 0;) i += n;
    return i == length;
}

}  // namespace fuzz
