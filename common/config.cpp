// The configuration files: line lookup over a block bounded by its length and its first zero
// byte, and the readers that fill the Config of both programs from ZK.DEF and ZKMENU.DAT.
#include "config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "config_keys.h"
#include "host.h"
#include "services.h"
#include "sjis.h"

namespace {

constexpr int kZkDefBlock = 31000;
constexpr int kMenuBlock = 32768;
// Paths built from the home directory are not bound by the programs' 128-byte buffers.
constexpr int kHolidayValueBytes = 80;
constexpr int kNumberCap = 32767;

constexpr std::size_t npos = std::string_view::npos;

// What the readers keep besides the values.
struct ConfigFiles {
    std::string zk_def_path;
    std::string menu_path;
};

Config g_config;
ConfigFiles g_files;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The data of a block: up to its first zero byte, at most len bytes.
std::string_view data_of(const char* block, int len) {
    if (!block || len <= 0) return {};
    const void* zero = std::memchr(block, 0, static_cast<std::size_t>(len));
    const auto size = zero ? static_cast<const char*>(zero) - block : len;
    return {block, static_cast<std::size_t>(size)};
}

// The offset after the LF that ends the line holding pos, or the end of data.
std::size_t next_line(std::string_view data, std::size_t pos) {
    const std::size_t lf = data.find('\n', pos);
    return lf == npos ? data.size() : lf + 1;
}

struct KeyLine {
    std::size_t line = npos;  // npos: no line has the key
    std::string_view value;   // up to CR, LF, ";" or the end of data, tabs still in
    std::size_t after = 0;    // past the ";", else the next line
};

KeyLine lookup(std::string_view data, int start, const char* key) {
    if (start < 0 || !key) return {};
    const std::string_view wanted(key);
    for (std::size_t pos = static_cast<std::size_t>(start); pos < data.size();
         pos = next_line(data, pos)) {
        std::size_t p = pos;
        while (p < data.size() && is_blank(data[p])) ++p;
        if (!data.substr(p).starts_with(wanted)) continue;
        const std::size_t from = p + wanted.size();
        std::size_t end = data.find_first_of("\r\n;", from);
        if (end == npos) end = data.size();
        const std::size_t after =
            end < data.size() && data[end] == ';' ? end + 1 : next_line(data, end);
        return {pos, data.substr(from, end - from), after};
    }
    return {};
}

// Copies text into out (out_size bytes with the terminator), without its tabs when asked, and
// stops before a two-byte character that does not fit whole or lost its second byte. The tabs
// go before the bytes are paired: a tab after a lead byte is no second byte to keep.
void copy_text(std::string_view text, char* out, int out_size, bool drop_tabs) {
    if (!out || out_size <= 0) return;
    std::string untabbed;
    if (drop_tabs) {
        untabbed.reserve(text.size());
        std::remove_copy(text.begin(), text.end(), std::back_inserter(untabbed), '\t');
        text = untabbed;
    }
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pair = sjis_is_lead(static_cast<unsigned char>(text[i]));
        const int width = pair ? 2 : 1;
        if (n + width > out_size - 1 || (pair && i + 1 >= text.size())) break;
        out[n++] = text[i];
        if (pair) out[n++] = text[++i];
    }
    out[n] = '\0';
}

std::string_view skip_blanks(std::string_view text) {
    std::size_t p = 0;
    while (p < text.size() && is_blank(text[p])) ++p;
    return text.substr(p);
}

// The decimal digits at the start of text, after blanks; growing no further beyond the cap.
int leading_number(std::string_view text, std::size_t max_chars = npos) {
    text = skip_blanks(text).substr(0, max_chars);
    int n = 0;
    for (std::size_t i = 0; i < text.size() && is_digit(text[i]); ++i)
        n = std::min(n * 10 + (text[i] - '0'), kNumberCap);
    return n;
}

int colour_value(std::string_view value) {
    value = skip_blanks(value);
    const unsigned char first = value.empty() ? 0 : static_cast<unsigned char>(value[0]);
    if (first >= 'A' && first <= 0x7F) return first - 55;
    return leading_number(value, 2);
}

bool has_key(std::string_view data, const char* key) {
    return lookup(data, 0, key).line != npos;
}

// The value of key with its tabs dropped, into out; false when no line has the key.
bool key_value(std::string_view data, const char* key, char* out, int out_size,
               bool skip_leading_blanks) {
    const KeyLine found = lookup(data, 0, key);
    if (found.line == npos) return false;
    copy_text(skip_leading_blanks ? skip_blanks(found.value) : found.value, out, out_size, true);
    return true;
}

// The value with its tabs dropped, so that "1<TAB>2" gives the two characters "12".
int colour_of(std::string_view data, const char* key, int fallback) {
    char two[3];
    return key_value(data, key, two, sizeof two, true) ? colour_value(two) : fallback;
}

const char* text_of(ConfigKeyId id) {
    return config_key(id).text;
}

Rgb triple_of(std::string_view data, ConfigKeyId id, Rgb fallback) {
    const ConfigKey& key = config_key(id);
    auto component = [&](int index, int fallback_level) {
        return colour_of(data, key_variant(key, index).c_str(), fallback_level);
    };
    return {component(0, fallback.red), component(1, fallback.green), component(2, fallback.blue)};
}

int number_of(std::string_view data, const char* key, int fallback) {
    char value[kValueSize];
    return key_value(data, key, value, sizeof value, false) ? leading_number(value) : fallback;
}

// ---- Keys of ZKMENU.DAT, per program. ----

struct SwitchKey {
    ConfigKeyId key;
    bool Config::*field;
};

struct ColourKey {
    ConfigKeyId key;
    int Config::*field;
};

struct TripleKey {
    ConfigKeyId key;
    Rgb Config::*field;
};

using enum ConfigKeyId;

constexpr SwitchKey kManagerSwitches[] = {
    {kBeepChange, &Config::beep_change},
    {kNumoId, &Config::numo_id},
    {kPrModeCkOff, &Config::pr_mode_ck_off},
    {kPrintPdf, &Config::print_pdf},
    {kFepCtrlOff, &Config::fep_ctrl_off},
    {kTodayBlink, &Config::today_blink},
    {kTitleGrOff, &Config::title_gr_off},
    {kCurrentDrive, &Config::current_drive},
    {kHolidayYearCkOff, &Config::holiday_year_ck_off},
    {kOldHolidays, &Config::old_holidays},
    {kBackColorOn, &Config::back_color_on},
    {kDosLimits, &Config::dos_limits},
};

constexpr SwitchKey kAddressSwitches[] = {
    {kBeepChange, &Config::beep_change},   {kCurrentDrive, &Config::current_drive},
    {kNumoId, &Config::numo_id},           {kBackColorOn, &Config::back_color_on},
    {kModemAtdt, &Config::modem_atdt},     {kCsCheckOff, &Config::cs_check_off},
    {kAnExtension, &Config::an_extension}, {kDosLimits, &Config::dos_limits},
};

constexpr ColourKey kManagerColours[] = {
    {kTitleColor, &Config::title_color},       {kSundayColor, &Config::sunday_color},
    {kSaturdayColor, &Config::saturday_color}, {kHolidayColor, &Config::holiday_color},
    {kHoliday2Color, &Config::holiday2_color}, {kPerholiColor, &Config::perholi_color},
    {kInfoColor, &Config::info_color},         {kTimeColor, &Config::time_color},
    {kEventColor, &Config::event_color},
};

constexpr ColourKey kAddressColours[] = {
    {kTimeColor, &Config::time_color},
};

// Read only with "BACK_COLOR:+"; each defaults to the value it holds before.
constexpr TripleKey kBackTriples[] = {
    {kMenuBackColor, &Config::menu_back},     {kSubBackColor, &Config::sub_back},
    {kBarBackColor, &Config::bar_back},       {kLineBlackColor, &Config::line_black},
    {kLineWhiteColor, &Config::line_white},   {kWlineBlackColor, &Config::wline_black},
    {kWlineWhiteColor, &Config::wline_white},
};

template <std::size_t N>
void read_switches(std::string_view data, const SwitchKey (&keys)[N]) {
    for (const SwitchKey& k : keys) config().*k.field = has_key(data, text_of(k.key));
}

template <std::size_t N>
void read_colours(std::string_view data, const ColourKey (&keys)[N]) {
    for (const ColourKey& k : keys)
        config().*k.field = colour_of(data, text_of(k.key), config().*k.field);
}

// After the switches: back_color_on decides whether the triples are read at all.
void read_back_colours(std::string_view data) {
    Config& c = config();
    if (!c.back_color_on) return;
    c.sub_back = {6, 6, 6};
    for (const TripleKey& t : kBackTriples) c.*t.field = triple_of(data, t.key, c.*t.field);
}

// ---- List sections. ----

// How a section line becomes two fields. A line without ";" longer than first_limit loses
// the byte at first_limit, and the bytes after it become the second field.
struct SplitRule {
    std::size_t first_limit;   // bytes looked at before the ";"
    int first_keep;            // bytes the first field keeps of them
    std::size_t second_limit;  // bytes looked at after the ";"
    bool drop_tabs;
};

constexpr SplitRule kApplicationRule{20, 14, 49, false};
constexpr SplitRule kFileListRule{20, 14, 127, false};
constexpr SplitRule kDialRule{30, 29, 30, false};
constexpr SplitRule kPagerRule{30, 30, 30, true};

template <std::size_t F, std::size_t S>
void split_entry(std::string_view line, const SplitRule& rule, char (&first)[F],
                 char (&second)[S]) {
    const std::size_t semicolon = line.find(';');
    std::string_view tail;
    if (semicolon != npos)
        tail = line.substr(semicolon + 1);
    else if (line.size() > rule.first_limit)
        tail = line.substr(rule.first_limit + 1);
    const std::string_view head = line.substr(0, std::min(semicolon, rule.first_limit));
    copy_text(head, first, std::min(static_cast<int>(F), rule.first_keep + 1), rule.drop_tabs);
    copy_text(tail.substr(0, rule.second_limit), second, static_cast<int>(S), rule.drop_tabs);
}

// Calls take(index, line, raw) for the lines between the TOP line and the END line, at most
// limit of them: line as read into the line buffer, raw the whole line of the file. False when the
// list is absent: no TOP line, no END line after it, or END right after TOP.
template <typename Take>
bool read_section(std::string_view data, ConfigKeyId top, int limit, Take take) {
    const ConfigKey& list = config_key(top);
    const KeyLine top_line = lookup(data, 0, list.text);
    if (top_line.line == npos) return false;
    // The line after TOP, also when a comment follows the TOP key.
    const std::size_t start = next_line(data, top_line.line);
    const KeyLine end_line = lookup(data, static_cast<int>(start), text_of(list.partner));
    if (end_line.line == npos || end_line.line == start) return false;
    int offset = static_cast<int>(start);
    const int stop = static_cast<int>(end_line.line);
    char line[kValueSize];
    for (int i = 0; i < limit && offset < stop; ++i) {
        const std::size_t from = static_cast<std::size_t>(offset);
        const std::string_view raw =
            data.substr(from, std::min(data.find_first_of("\r\n", from), data.size()) - from);
        offset = read_line(data.data(), static_cast<int>(data.size()), offset, line, sizeof line);
        take(i, std::string_view(line), raw);
    }
    return true;
}

// The application, data-file and dial lists: a valid flag, a label and a second field.
template <typename Entry, std::size_t N, std::size_t S>
bool read_entries(std::string_view data, ConfigKeyId top, const SplitRule& rule,
                  Entry (&entries)[N], char (Entry::*second)[S]) {
    return read_section(data, top, static_cast<int>(N),
                        [&](int i, std::string_view line, std::string_view) {
                            entries[i].valid = true;
                            split_entry(line, rule, entries[i].label, entries[i].*second);
                        });
}

// The line buffer keeps 127 bytes of a line, and the path is the end of the line: a longer line
// lost the end of its path, and the entry is marked so that it is refused rather than opened
// as another file.
bool read_file_list(std::string_view data, FileListEntry (&entries)[kFileListEntries]) {
    return read_section(data, kFileListTop, kFileListEntries,
                        [&](int i, std::string_view line, std::string_view raw) {
                            FileListEntry& e = entries[i];
                            e.valid = true;
                            split_entry(line, kFileListRule, e.label, e.path);
                            e.cut = raw.size() >= static_cast<std::size_t>(kValueSize);
                        });
}

bool read_pager_list(std::string_view data, ConfigKeyId top, PagerList& list) {
    return read_section(data, top, kPagerEntries,
                        [&](int i, std::string_view line, std::string_view) {
                            list.count = i + 1;
                            split_entry(line, kPagerRule, list.first[i], list.second[i]);
                        });
}

// Month m's row from "SETHOLIDAY<m>": pieces split at runs of ":", the twentieth taking the
// rest of the value.
void read_month_holidays(std::string_view data, int month) {
    const std::string key = key_variant(config_key(kSetHoliday), month - 1);
    char value[kHolidayValueBytes + 1];
    if (!key_value(data, key.c_str(), value, sizeof value, true)) return;
    int(&row)[kHolidaysPerMonth] = config().holidays[month - 1];
    std::string_view rest(value);
    for (int i = 0; i < kHolidaysPerMonth && !rest.empty(); ++i) {
        row[i] = leading_number(rest);
        const std::size_t colon = rest.find(':');
        if (colon == npos) break;
        rest.remove_prefix(colon);
        while (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    }
}

void read_modem_commands(std::string_view data) {
    Config& c = config();
    char init[kValueSize];
    char dial[kValueSize];
    if (!key_value(data, text_of(kModemInit), init, sizeof init, true) ||
        !key_value(data, text_of(kDialCommand), dial, sizeof dial, true))
        return;
    std::memcpy(c.modem_init, init, sizeof init);
    std::memcpy(c.dial_command, dial, sizeof dial);
    c.modem_atdt = false;
    c.an_extension = false;
}

// ---- Files. ----

struct BlockFree {
    void operator()(uint8_t* block) const { mem_free(block); }
};

// A configuration file read whole; data is empty when it is missing, empty or unreadable.
struct LoadedFile {
    std::unique_ptr<uint8_t, BlockFree> block;
    std::string_view data;
};

LoadedFile load(const std::string& path, int size) {
    LoadedFile file;
    if (path.empty()) return file;
    file.block.reset(mem_alloc(static_cast<std::size_t>(size)));
    if (!file.block) return file;
    char* text = reinterpret_cast<char*>(file.block.get());
    file.data = data_of(text, load_config_file(path.c_str(), text, size));
    return file;
}

// The path named by the option or the environment variable, else the home directory's file.
std::string config_path(const char* option, const char* variable, const char* name) {
    char value[kPathBufferSize];
    const char* named = option && *option ? option : nullptr;
    if (!named && env_get(variable, value, sizeof value) && value[0]) named = value;
    if (named) return named;
    char home[kPathBufferSize];
    home_path(name, home, sizeof home);
    return home;
}

LoadedFile load_menu(const char* option) {
    g_files.menu_path = config_path(option, "ZKM_DAT", "ZKMENU.DAT");
    LoadedFile file = load(g_files.menu_path, kMenuBlock);
    config().menu_read = !file.data.empty();
    return file;
}

}  // namespace

int load_config_file(const char* path, char* block, int size) {
    if (!block || size <= 0) return 0;
    block[0] = '\0';
    if (!path || !*path || size < 2) return 0;
    const std::string found = host::find_file(path);
    const long n = host::file_read(found.c_str(), block, static_cast<std::size_t>(size - 1));
    if (n <= 0) return 0;
    block[n] = '\0';
    return static_cast<int>(n);
}

int find_key(const char* block, int len, int start, const char* key, char* value, int value_size) {
    const KeyLine found = lookup(data_of(block, len), start, key);
    if (found.line == npos) return 0;
    copy_text(found.value, value, value_size, true);
    return static_cast<int>(found.after);
}

int find_entry(const char* block, int len, int start, const char* key, char* value,
               int value_size) {
    const std::string_view data = data_of(block, len);
    const KeyLine found = lookup(data, start, key);
    if (found.line == npos) return 0;
    const std::size_t from = static_cast<std::size_t>(found.value.data() - data.data());
    std::size_t end = data.find_first_of("\r\n", from);
    if (end == npos) end = data.size();
    copy_text(data.substr(from, end - from), value, value_size, false);
    return static_cast<int>(next_line(data, end));
}

int find_key_line(const char* block, int len, int start, const char* key) {
    const KeyLine found = lookup(data_of(block, len), start, key);
    return found.line == npos ? 0 : static_cast<int>(found.line);
}

int read_line(const char* block, int len, int offset, char* line, int line_size) {
    const std::string_view data = data_of(block, len);
    const std::size_t from =
        offset < 0 ? data.size() : std::min(static_cast<std::size_t>(offset), data.size());
    std::size_t end = data.find_first_of("\r\n", from);
    if (end == npos) end = data.size();
    copy_text(data.substr(from, end - from), line, std::min(line_size, kValueSize), false);
    return static_cast<int>(next_line(data, end));
}

int read_colour(const char* block, int len, int fallback, const char* key) {
    return colour_of(data_of(block, len), key, fallback);
}

Config& config() {
    return g_config;
}

void config_reset() {
    g_config = Config{};
    g_files = ConfigFiles{};
}

void set_flat_frames() {
    config().flat_frames = true;
    config().back = {0, 0, 0};
}

void read_zk_def() {
    Config& c = config();
    g_files.zk_def_path = config_path(nullptr, "ZKDEF", "ZK.DEF");
    const LoadedFile file = load(g_files.zk_def_path, kZkDefBlock);
    if (file.data.empty()) return;
    c.zk_def_read = true;
    c.back = triple_of(file.data, kBackColor, c.back);
    c.beeps_on = has_key(file.data, text_of(kBeeps));
    if (has_key(file.data, text_of(kFlatFrames))) set_flat_frames();
}

void read_manager_menu(const char* menu_path) {
    Config& c = config();
    c.menu_back = c.back;
    const LoadedFile file = load_menu(menu_path);
    const std::string_view data = file.data;
    if (data.empty()) return;
    read_colours(data, kManagerColours);
    read_switches(data, kManagerSwitches);
    read_back_colours(data);
    c.has_pr_execute = key_value(data, text_of(kPrExecute), c.pr_execute, kValueSize, false);
    key_value(data, text_of(kEditor), c.editor, kValueSize, true);
    c.has_execute_command =
        key_value(data, text_of(kExecuteCommand), c.execute_command, kValueSize, true);
    char months[3];
    if (key_value(data, text_of(kSchDelete), months, sizeof months, true)) {
        const int value = colour_value(months);
        c.sch_delete = value == 0 ? 0 : std::clamp(value, 1, 12);
    }
    c.has_application_list =
        read_entries(data, kApplicationsTop, kApplicationRule, c.applications, &ListEntry::data);
    for (int month = 1; month <= 12; ++month) read_month_holidays(data, month);
}

void read_address_menu() {
    Config& c = config();
    if (!c.zk_def_read) c.back = {0, 0, 0};
    c.menu_back = c.back;
    const LoadedFile file = load_menu(nullptr);
    const std::string_view data = file.data;
    if (data.empty()) return;
    read_colours(data, kAddressColours);
    read_switches(data, kAddressSwitches);
    read_back_colours(data);
    c.ntt = !has_key(data, text_of(kNttOff));
    c.redial_time = number_of(data, text_of(kRedialTime), c.redial_time);
    c.mas_wait = number_of(data, text_of(kMasWait), c.mas_wait);
    read_modem_commands(data);
    c.has_pager_list = read_pager_list(data, kPagerListTop, c.pager_numbers);
    c.has_pager_messages = read_pager_list(data, kPagerMessagesTop, c.pager_messages);
    c.has_file_list = read_file_list(data, c.files);
    c.has_dial_list = read_entries(data, kDialListTop, kDialRule, c.dials, &ListEntry::data);
}

const char* menu_file_path() {
    return g_files.menu_path.c_str();
}

const char* zk_def_file_path() {
    return g_files.zk_def_path.c_str();
}

std::string config_file_text(ConfigFile file) {
    const bool menu = file == ConfigFile::kMenu;
    const LoadedFile loaded =
        load(menu ? g_files.menu_path : g_files.zk_def_path, menu ? kMenuBlock : kZkDefBlock);
    return std::string(loaded.data);
}
