// The configuration reader on any file content: the lookups over the bytes as a block of
// exactly their length (a read past it is caught), then the same bytes as ZK.DEF and
// ZKMENU.DAT read by both programs.
//
// What must hold: a lookup either finds nothing or moves on, so a walk over the file ends; a
// value fits its buffer, has no line end, ";" or tab in it and no half character; a line
// found starts a line; every text of the configuration is terminated in its field and every
// number stays in the range its reader gives.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config.h"
#include "fuzz_support.h"

namespace {

// Keys of both programs' files, and the forms that stress the lookup: nothing, a separator.
constexpr const char* kKeys[] = {
    "B+",
    "NT+",
    "BACK_COLOR_R",
    "TITLE_COLOR",
    "BACK_COLOR:+",
    "SCH_DELETE:",
    "EDITOR:",
    "PR_EXECUTE:",
    "APLLI_LIST_TOP",
    "APLLI_LIST_END",
    "SETHOLIDAY1",
    "MODEM_INIT:",
    "REDIAL_TIME:",
    "PK_LIST_TOP",
    "ADD_LIST_END",
    "",
    ";",
    ":",
};

[[noreturn]] void fail(const char* what, const char* key) {
    std::fprintf(stderr, "config: %s (key \"%s\")\n", what, key);
    std::abort();
}

// A value or line text: terminated within size, whole characters, none of the given bytes.
bool clean_text(const char* text, std::size_t size, const char* banned) {
    const std::size_t length = strnlen(text, size);
    if (length == size) return false;
    const std::string_view view(text, length);
    return fuzz::ends_whole(view, length) && view.find_first_of(banned) == std::string_view::npos;
}

// Every match of key from the start on, as the list readers walk them.
void walk_key(const char* block, int len, int data_size, const char* key, int value_size) {
    const auto value = std::make_unique<char[]>(static_cast<std::size_t>(value_size));
    for (int start = 0;;) {
        const int line = find_key_line(block, len, start, key);
        const int next = find_key(block, len, start, key, value.get(), value_size);
        if (next == 0) {
            if (line != 0) fail("find_key_line found a line that find_key does not", key);
            return;
        }
        if (next <= start || next > data_size) fail("find_key went nowhere or past the data", key);
        if (line != 0 && line != start && block[line - 1] != '\n')
            fail("find_key_line gave an offset that starts no line", key);
        if (line > next) fail("find_key_line gave a line after the value", key);
        if (!clean_text(value.get(), static_cast<std::size_t>(value_size), "\r\n;\t"))
            fail("find_key gave a value that is not clean", key);
        start = next;
    }
}

void walk_lines(const char* block, int len, int data_size, int line_size) {
    const auto line = std::make_unique<char[]>(static_cast<std::size_t>(line_size));
    const int lines = static_cast<int>(std::count(block, block + data_size, '\n')) + 1;
    int offset = 0;
    for (int steps = 0; offset < data_size; ++steps) {
        const int next = read_line(block, len, offset, line.get(), line_size);
        if (next <= offset || next > data_size) fail("read_line went nowhere or past the data", "");
        if (steps >= lines) fail("read_line read more lines than the data has", "");
        if (!clean_text(line.get(), static_cast<std::size_t>(std::min(line_size, kValueSize)),
                        "\r\n"))
            fail("read_line gave a line that is not clean", "");
        offset = next;
    }
    if (read_line(block, len, data_size, line.get(), line_size) != data_size || line[0] != '\0')
        fail("read_line at the end of the data read something", "");
}

void check_primitives(const std::string_view bytes) {
    // The block has exactly the file's length and no terminator after it.
    const std::vector<char> block(bytes.begin(), bytes.end());
    const int len = static_cast<int>(block.size());
    const int data_size = static_cast<int>(std::min(bytes.find('\0'), bytes.size()));
    for (const char* key : kKeys) {
        for (int value_size : {1, 2, 3, kValueSize})
            walk_key(block.data(), len, data_size, key, value_size);
        const int colour = read_colour(block.data(), len, -1, key);
        const bool found = find_key(block.data(), len, 0, key, nullptr, 0) != 0;
        if (found ? colour < 0 || colour > 99 : colour != -1)
            fail("read_colour gave another value", key);
    }
    for (int line_size : {1, 2, 3, kValueSize, kValueSize + 40})
        walk_lines(block.data(), len, data_size, line_size);
}

bool terminated(const char* text, std::size_t size) {
    const std::size_t length = strnlen(text, size);
    return length < size && fuzz::ends_whole(std::string_view(text, length), length);
}

template <std::size_t N>
bool terminated(const char (&text)[N]) {
    return terminated(text, N);
}

bool colour_in_range(int value) {
    return value >= 0 && value <= 99;
}

bool rgb_in_range(const Rgb& rgb) {
    return colour_in_range(rgb.red) && colour_in_range(rgb.green) && colour_in_range(rgb.blue);
}

void check_config(const Config& c, bool read) {
    if (c.zk_def_read != read || c.menu_read != read)
        fail("a file was read or not read wrongly", "");
    for (const char* text :
         {c.pr_execute, c.editor, c.execute_command, c.modem_init, c.dial_command})
        if (!terminated(text, kValueSize)) fail("a command is not terminated", "");
    for (const ListEntry& e : c.applications)
        if (!terminated(e.label) || !terminated(e.data)) fail("an application entry", "");
    for (const ListEntry& e : c.dials)
        if (!terminated(e.label) || !terminated(e.data)) fail("a dial entry", "");
    for (const FileListEntry& e : c.files)
        if (!terminated(e.label) || !terminated(e.path)) fail("a data-file entry", "");
    for (const PagerList* list : {&c.pager_numbers, &c.pager_messages}) {
        if (list->count < 0 || list->count > kPagerEntries) fail("a pager list count", "");
        for (int i = 0; i < kPagerEntries; ++i)
            if (!terminated(list->first[i]) || !terminated(list->second[i]))
                fail("a pager entry", "");
    }
    for (int value : {c.title_color, c.sunday_color, c.saturday_color, c.holiday_color,
                      c.holiday2_color, c.perholi_color, c.info_color, c.time_color, c.event_color})
        if (!colour_in_range(value)) fail("a colour out of range", "");
    for (const Rgb* rgb : {&c.back, &c.menu_back, &c.sub_back, &c.bar_back, &c.line_black,
                           &c.line_white, &c.wline_black, &c.wline_white})
        if (!rgb_in_range(*rgb)) fail("a colour level out of range", "");
    if (c.sch_delete < 0 || c.sch_delete > 12) fail("SCH_DELETE out of range", "");
    for (const auto& month : c.holidays)
        for (int day : month)
            if (day < 0 || day > 32767) fail("a holiday out of range", "");
    if (c.redial_time < 0 || c.redial_time > 32767 || c.mas_wait < 0 || c.mas_wait > 32767)
        fail("a modem time out of range", "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_primitives(bytes);

    fuzz::write_home_file("ZK.DEF", bytes);
    fuzz::write_home_file("ZKMENU.DAT", bytes);
    const bool read = size > 0 && data[0] != 0;
    config_reset();
    read_zk_def();
    read_manager_menu(nullptr);
    check_config(config(), read);
    config_reset();
    read_zk_def();
    read_address_menu();
    check_config(config(), read);
    return 0;
}
