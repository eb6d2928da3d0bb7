/*
 * Finds the configuration lines that have no effect, or more effect than their key suggests, and
 * prints them as a report. check_config_text splits a text into Line records, notes on each which
 * keys a prefix search lands on, then walks the lines again and compares the notes with the
 * longest key each line begins with. The notes must be complete before a line is judged, because a
 * key can be taken by an earlier line and a list counts only once its end is found.
 * check_config_files runs this over both texts and turns the outcome into the program's result.
 */
#include "config_check.h"

#include <algorithm>
#include <cstring>

#include "config.h"
#include "long_options.h"
#include "utf8_text.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kWordShown = 40;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// text is a view into the string given to lines_of, so that string must outlive the records.
struct Line {
    std::string_view text;             // after its leading blanks and tabs, up to CR or LF
    std::vector<std::string> readers;  // the keys whose first line it is
    bool in_list = false;
    std::vector<std::string> messages;  // said of the line's key
};

// Split as the readers walk the data: a line ends after its LF.
std::vector<Line> lines_of(std::string_view text) {
    std::vector<Line> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t lf = text.find('\n', pos);
        // A last line without LF runs to the end of the text; pos then becomes size + 1 and ends
        // the loop. A text that does end in LF gets no extra empty line.
        if (lf == npos) lf = text.size();
        std::string_view line = text.substr(pos, lf - pos);
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        // Without a CR, find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('\r'));
        lines.push_back({line, {}, false, {}});
        pos = lf + 1;
    }
    return lines;
}

// A match is by prefix, so a search for SETHOLIDAY1 also stops at a SETHOLIDAY12 line. from may be
// one past the last line, which gives npos.
std::size_t first_line_with(const std::vector<Line>& lines, std::string_view key,
                            std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].text.starts_with(key)) return i;
    return npos;
}

std::vector<std::string> keys_of(ConfigFile file) {
    std::vector<std::string> keys;
    for (const ConfigKey& key : config_keys())
        if (key.file == file)
            for (int v = 0; v < key_variants(key); ++v) keys.push_back(key_variant(key, v));
    return keys;
}

// The longest key the text begins with: the key its writer meant.
std::string own_key(std::string_view text, const std::vector<std::string>& keys) {
    // Keys of equal length that both begin the text are the same key, so the order of keys does
    // not matter. The result is empty when none fits.
    std::string own;
    for (const std::string& key : keys)
        if (text.starts_with(key) && key.size() > own.size()) own = key;
    return own;
}

// The first word of a line of no key, up to a blank, a ";" or a ":" (a switch keeps its ":+"
// or ":-").
std::string first_word(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end]) && text[end] != ';' && text[end] != ':') ++end;
    // For "FOO:+" the loop stops at 3, the sign stands at 4 and end becomes 5. The length test
    // comes first so that a ":" ending the line is not read past.
    if (end + 1 < text.size() && text[end] == ':' && (text[end + 1] == '+' || text[end + 1] == '-'))
        end += 2;
    // The limit counts bytes before the conversion, not characters.
    return sjis_to_utf8(text.substr(0, std::min(end, kWordShown)));
}

std::string line_number(std::size_t index) {
    return std::to_string(index + 1);
}

// Gives both the top and the end line their reader, which is why mark_readers passes over the end
// keys.
void mark_list(std::vector<Line>& lines, const ConfigKey& top, std::size_t top_line) {
    const ConfigKey& end = config_key(top.partner);
    // The search starts below the top, so an end line further up does not close the list.
    const std::size_t end_line = first_line_with(lines, end.text, top_line + 1);
    if (end_line == npos) {
        lines[top_line].messages.push_back(std::string("no ") + end.text +
                                           " after it: the list is not read");
        return;
    }
    lines[top_line].readers.push_back(top.text);
    lines[end_line].readers.push_back(end.text);
    for (std::size_t i = top_line + 1; i < end_line; ++i) {
        Line& line = lines[i];
        line.in_list = true;
        // The distance from the top is the entry's number from 1: with 3 entries and the top at
        // index 4, index 7 is the third and still read, index 8 gives 4 and is marked. Blank lines
        // use up a number as well.
        if (i - top_line > static_cast<std::size_t>(top.entries))
            line.messages.push_back("after the " + std::to_string(top.entries) +
                                    " lines of the list that are read");
    }
}

// Notes on each line the keys that read it, and what keeps a key's line from being read.
void mark_readers(std::vector<Line>& lines, ConfigFile file) {
    for (const ConfigKey& key : config_keys()) {
        if (key.file != file || key.shape == KeyShape::kListEnd) continue;
        for (int v = 0; v < key_variants(key); ++v) {
            const std::string text = key_variant(key, v);
            // List lines are searched too, and one line can be the first for several keys.
            const std::size_t at = first_line_with(lines, text);
            if (at == npos) continue;
            if (key.shape == KeyShape::kListTop) {
                mark_list(lines, key, at);
            } else if (key.needs != ConfigKeyId::kNone &&
                       first_line_with(lines, config_key(key.needs).text) == npos) {
                // This goes into messages and not readers, so judge_keyed_line sees that the line
                // is already explained.
                lines[at].messages.push_back(std::string("read only with a line of ") +
                                             config_key(key.needs).text);
            } else {
                lines[at].readers.push_back(text);
            }
        }
    }
}

// What is said of a line that has a key of the file.
void judge_keyed_line(const std::vector<Line>& lines, std::size_t index, const std::string& own,
                      const std::vector<std::string>& keys, std::vector<std::string>& messages) {
    const Line& line = lines[index];
    for (const std::string& reader : line.readers)
        if (reader != own) messages.push_back("read as " + reader + " too, as it begins with it");
    // Tests line.messages, not the messages being built, so that a "read as" note from the loop
    // above does not hide that the line's own key went unread.
    if (!line.messages.empty() ||
        std::find(line.readers.begin(), line.readers.end(), own) != line.readers.end())
        return;
    // Cannot be npos, since the line at index itself begins with own.
    const std::size_t first = first_line_with(lines, own);
    const std::string other = own_key(lines[first].text, keys);
    if (other == own)
        messages.push_back("not read: line " + line_number(first) + " has the key first");
    else
        messages.push_back("not read: line " + line_number(first) + " (" + other +
                           ") begins with it and comes first");
}

std::string file_label(ConfigFile file) {
    return file == ConfigFile::kMenu ? "ZKMENU.DAT" : "ZK.DEF";
}

std::string base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

std::vector<ConfigFinding> check_config_text(ConfigFile file, std::string_view text) {
    std::vector<Line> lines = lines_of(text);
    mark_readers(lines, file);
    const std::vector<std::string> keys = keys_of(file);
    const ConfigFile other_file =
        file == ConfigFile::kMenu ? ConfigFile::kZkDef : ConfigFile::kMenu;
    const std::vector<std::string> other_keys = keys_of(other_file);
    std::vector<ConfigFinding> findings;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.text.empty() || line.text.front() == ';') continue;
        const std::string own = own_key(line.text, keys);
        // Starts from a copy of what mark_readers noted; for a line inside a list nothing is
        // added, even when it begins with a key.
        std::vector<std::string> messages = line.messages;
        if (!own.empty() && !line.in_list) {
            judge_keyed_line(lines, i, own, keys, messages);
        } else if (!line.in_list) {
            messages.push_back(own_key(line.text, other_keys).empty()
                                   ? "no such key"
                                   : "a key of " + file_label(other_file) + ", not of " +
                                         file_label(file));
        }
        const std::string key = own.empty() ? first_word(line.text) : own;
        for (const std::string& message : messages)
            findings.push_back({static_cast<int>(i + 1), key, message});
    }
    return findings;
}

int check_config_files(const char* program) {
    struct Checked {
        ConfigFile file;
        const char* path;
    };
    std::string report;
    bool named = false;
    for (const Checked& c : {Checked{ConfigFile::kZkDef, zk_def_file_path()},
                             Checked{ConfigFile::kMenu, menu_file_path()}}) {
        const std::string text = config_file_text(c.file);
        if (text.empty()) {
            // A missing file is reported but leaves named false, so it does not by itself make the
            // result 1.
            report += file_label(c.file) + ": none read at " + c.path + ", the defaults hold\n";
            continue;
        }
        // The name comes from the path tried, which may differ from the usual file name.
        const std::string name = base_name(c.path);
        for (const ConfigFinding& f : check_config_text(c.file, text)) {
            report += name + ":" + std::to_string(f.line) + ": " + f.key + ": " + f.message + "\n";
            named = true;
        }
    }
    const int printed = print_text(program, report.c_str());
    // A named line decides the result even when printing succeeded; otherwise the result of
    // print_text is passed on.
    return named ? 1 : printed;
}
