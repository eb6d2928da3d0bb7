#include "events_edit.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data_file.h"
#include "files.h"
#include "programs.h"
#include "shell_quote.h"
#include "store.h"
#include "utf8_text.h"

namespace {

constexpr std::size_t kEventFileLimit = kLargestFile;
// The copy in UTF-8 takes up to three bytes for a character of two.
constexpr std::size_t kEditedCopyLimit = 2 * kEventFileLimit;

// The lines of a file without their line ends; a last line without one counts as well.
std::vector<std::string> split_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (lf == std::string_view::npos) break;
        bytes.remove_prefix(lf + 1);
    }
    return lines;
}

bool split_for_merge(std::string_view bytes, Units& units) {
    units.clear();
    for (std::string& line : split_lines(bytes)) units.push_back(line + "\r\n");
    return true;
}

std::string join_merged(const Units& units) {
    std::string out;
    for (const std::string& u : units) out += u;
    return out;
}

const FileKind kEventLines{split_for_merge, join_merged, kEventFileLimit, false};

const char* editor_command() {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "vi";
}

std::string temporary_path() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/zk-events-" +
           std::to_string(process_id()) + ".txt";
}

int fail(const std::string& message) {
    std::fprintf(stderr, "zkmanag: %s\n", message.c_str());
    return 1;
}

// The edited copy as Shift-JIS lines with CR LF: a line that was in the file keeps its old
// bytes, a new one is converted; false (with the line named) when a character has no
// Shift-JIS form.
bool back_to_sjis(std::string_view edited, const std::map<std::string, std::string>& old_lines,
                  std::string& out, std::string& problem) {
    int number = 0;
    for (const std::string& line : split_lines(edited)) {
        ++number;
        const auto old = old_lines.find(line);
        std::string sjis;
        std::size_t bad = 0;
        if (old != old_lines.end()) {
            sjis = old->second;
        } else if (!utf8_to_sjis_exact(line, sjis, bad)) {
            problem = "line " + std::to_string(number) +
                      " holds a character that Shift-JIS lacks (\"" + line.substr(bad, 4) +
                      "\" ...)";
            return false;
        }
        out += sjis + "\r\n";
    }
    return true;
}

}  // namespace

int edit_events_in_utf8() {
    load_schedule_files();
    const std::string path = file_image(kImageEvent).path;
    release_images();
    if (path.empty()) return fail("the event file's path does not fit");

    DataFile file;
    std::string bytes;
    if (!data_file_load(file, path.c_str(), kEventLines, bytes))
        return fail("cannot use " + path + ": it " + file.reason);
    std::map<std::string, std::string> old_lines;
    std::string copy;
    for (const std::string& line : split_lines(bytes)) {
        const std::string utf8 = sjis_to_utf8(line);
        old_lines.emplace(utf8, line);
        copy += utf8 + "\n";
    }
    const std::string temp = temporary_path();
    file_remove(temp);
    if (!file_write_new(temp, copy)) return fail("cannot make " + temp);

    const std::string command = std::string(editor_command()) + " " + shell_quoted(temp);
    const int status = run_shell_command(command.c_str());
    if (status != 0) {
        file_remove(temp);
        return status < 0 ? 1 : status;
    }
    const WholeFile edited = read_whole_file(temp, kEditedCopyLimit);
    if (edited.found != WholeFile::kWhole) return fail("cannot read the edited copy " + temp);
    if (edited.bytes == copy) {
        file_remove(temp);
        return 0;
    }
    std::string out, problem;
    if (!back_to_sjis(edited.bytes, old_lines, out, problem))
        return fail(problem + "; the event file is unchanged, the edit is kept in " + temp);
    const SaveResult saved = data_file_save(file, out, kEventLines);
    if (!saved.ok)
        return fail("cannot write " + path + ": " + saved.reason + "; the edit is kept in " + temp);
    file_remove(temp);
    return 0;
}
