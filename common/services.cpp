// Small services of the machine and the operating system, on the front end and the host
// layer.
#include "services.h"

#include <cstdlib>
#include <cstring>

#include "current_frontend.h"
#include "end_request.h"
#include "host.h"
#include "machine.h"

namespace {

struct ClockBuffers {
    char time[9] = "00:00:00";
    char date[11] = "0000/00/00";
};

// What the input-method calls remember between program start and end.
struct FepState {
    int type = 0;  // 0 until fep_open has looked for the input method
    bool start_mode = false;
    bool kept_mode = false;
};

// The only input method here is the front end's own text input.
constexpr int kFepFrontEnd = 1;

ClockBuffers g_clock;
FepState g_fep;

void put_digits(char* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

void fep_set(bool on) {
    pc98::machine().text_input = on;
    pc98::frontend().text_input(on);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

int prn_status() {
    return host::printer_status();
}

bool prn_write(const void* data, std::size_t len, bool (*stop)()) {
    return host::printer_write(data, len, stop);
}

void date_get(int& year, int& month, int& day, int& weekday) {
    host::DateTime t = host::now();
    year = t.year;
    month = t.month;
    day = t.day;
    weekday = t.weekday;
    put_digits(g_clock.date, year, 4);
    put_digits(g_clock.date + 5, month, 2);
    put_digits(g_clock.date + 8, day, 2);
}

// Whatever reads the time of day before a wait shows it or counts down with it (the clocks,
// the redial countdown), so the next wait wakes when the second turns over.
void time_get(int& hour, int& minute, int& second) {
    pc98::machine().clock_shown = true;
    host::DateTime t = host::now();
    hour = t.hour;
    minute = t.minute;
    second = t.second;
    put_digits(g_clock.time, hour, 2);
    put_digits(g_clock.time + 3, minute, 2);
    put_digits(g_clock.time + 6, second, 2);
}

const char* clock_time_text() {
    return g_clock.time;
}

const char* clock_date_text() {
    return g_clock.date;
}

// The DOS attribute has no meaning for a new file here: new files get mode 0600.
int file_create(const char* name, int /*attribute*/) {
    return host::file_create(name);
}

int file_write_str(int handle, const char* text) {
    std::size_t len = std::strlen(text);
    if (len == 0) return 0;
    long written = host::file_write(handle, text, len);
    return written == static_cast<long>(len) ? static_cast<int>(written) : 0;
}

void file_close(int handle) {
    host::file_close(handle);
}

int file_exists(const char* name) {
    return host::file_readable(name) ? 1 : 0;
}

// DOS hands out whole paragraphs, bytes / 16 + 1 of them: callers may use the slack.
uint8_t* mem_alloc(std::size_t bytes) {
    return static_cast<uint8_t*>(std::calloc(bytes / 16 + 1, 16));
}

void mem_free(uint8_t* block) {
    std::free(block);
}

void far_move(std::size_t first, std::size_t last, std::size_t destination, uint8_t* block) {
    if (last < first) return;
    std::memmove(block + destination, block + first, last - first + 1);
}

void far_put_line(std::size_t destination, const char* source, uint8_t* block) {
    uint8_t* out = block + destination;
    for (; *source; ++source) {
        *out++ = static_cast<uint8_t>(*source);
        if (*source == '\n') return;
    }
}

int env_get(const char* name, char* out, std::size_t out_size) {
    const std::size_t name_len = std::strlen(name);
    for (char** entry = host::environment(); entry && *entry; ++entry) {
        if (std::strncmp(*entry, name, name_len) != 0) continue;
        // The whole name only: an unrelated ZKDEFX= must not be taken for ZKDEF.
        if ((*entry)[name_len] != '=') continue;
        const char* value = *entry + name_len;
        while (*value == '=' || is_blank(*value)) ++value;
        std::size_t n = 0;
        while (n + 1 < out_size && value[n] && value[n] != '\r' &&
               static_cast<uint8_t>(value[n]) != 0xFF) {
            out[n] = value[n];
            ++n;
        }
        if (out_size > 0) out[n] = '\0';
        return 1;
    }
    return 0;
}

const char* prog_path() {
    return host::program_path().c_str();
}

int dir_change(const char* path) {
    return host::change_dir(path) ? 1 : 0;
}

void zero_fill(void* buffer, std::size_t count) {
    std::memset(buffer, 0, count);
}

void copy_trimmed(std::size_t count, const char* source, char* destination) {
    while (is_blank(*source)) ++source;
    for (std::size_t i = 0; i < count; ++i) {
        destination[i] = source[i];
        if (source[i] == '\0') return;
    }
}

void path_strip_slash(char* path) {
    std::size_t len = std::strlen(path);
    if (len > 0 && (path[len - 1] == '/' || path[len - 1] == '\\')) path[len - 1] = '\0';
}

const char* home_directory() {
    return host::home_dir().c_str();
}

bool make_home_directory() {
    return host::folder_make(host::home_dir());
}

// A path that does not fit gives an empty text, which opens nothing, rather than a cut one
// that could name another file.
void home_path(const char* name, char* out, std::size_t out_size) {
    if (out_size == 0) return;
    const std::string& home = host::home_dir();
    const std::size_t name_len = std::strlen(name);
    if (home.size() + 1 + name_len + 1 > out_size) {
        out[0] = '\0';
        return;
    }
    std::memcpy(out, home.data(), home.size());
    out[home.size()] = '/';
    std::memcpy(out + home.size() + 1, name, name_len + 1);
}

int write_file_safely(const char* path, const void* data, std::size_t len) {
    return host::file_write_atomic(path, data, len) ? 1 : 0;
}

void set_end_rescue(void (*rescue)()) {
    pc98::set_end_rescue(rescue);
}

int fep_open() {
    if (g_fep.type == 0) g_fep.type = kFepFrontEnd;
    g_fep.start_mode = pc98::machine().text_input;
    fep_set(false);
    return g_fep.type;
}

void fep_close() {
    fep_set(g_fep.start_mode);
}

void fep_on() {
    fep_set(true);
}

void fep_off() {
    fep_set(false);
}

// The second remembered mode is kept as the input-method kit kept it; no caller asks for it.
void fep_off_keep() {
    g_fep.kept_mode = pc98::machine().text_input;
    fep_set(false);
}

void fep_reset() {
    g_fep = FepState{};
}
