#include "event_lines.h"

#include <vector>

namespace {

constexpr char kEndOfFile = 0x1A;

std::string_view without_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

bool has_line_end(std::string_view line) {
    return !line.empty() && line.back() == '\n';
}

// Puts line in date order among lines; a line without a date goes to the end.
void insert_in_order(std::vector<std::string>& lines, std::string line) {
    auto at = lines.end();
    if (!lines.empty() && lines.back().front() == kEndOfFile) --at;
    if (const std::optional<int> day = event_line_day(line)) {
        for (auto it = lines.begin(); it != at; ++it) {
            const std::optional<int> there = event_line_day(*it);
            if (there && *there > *day) {
                at = it;
                break;
            }
        }
    }
    // The line before the new one ends, as the new one does.
    if (at != lines.begin() && !has_line_end(*(at - 1))) *(at - 1) += "\r\n";
    if (at != lines.end() && !has_line_end(line)) line += "\r\n";
    lines.insert(at, std::move(line));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line;
    return out;
}

std::vector<std::string> lines_of(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::size_t length = lf == std::string_view::npos ? bytes.size() : lf + 1;
        lines.emplace_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return lines;
}

}  // namespace

std::optional<int> event_line_day(std::string_view line) {
    int month = 0, day = 0;
    std::size_t at = 0;
    for (int* part : {&month, &day}) {
        const std::size_t from = at;
        while (at < line.size() && at - from < 2 && line[at] >= '0' && line[at] <= '9')
            *part = *part * 10 + (line[at++] - '0');
        if (at == from) return std::nullopt;
        if (part == &month && (at >= line.size() || line[at++] != '/')) return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return month * 100 + day;
}

std::string with_event_line(std::string_view file, const std::string& line) {
    std::vector<std::string> lines = lines_of(file);
    insert_in_order(lines, line);
    return joined(lines);
}

bool has_event_line(std::string_view file, std::string_view line) {
    const std::string_view wanted = without_end(line);
    for (const std::string& there : lines_of(file))
        if (without_end(there) == wanted) return true;
    return false;
}

bool split_event_lines(std::string_view bytes, Units& units) {
    for (std::string& line : lines_of(bytes)) units.push_back(std::move(line));
    return true;
}

std::string join_event_lines(const Units& units) {
    std::vector<std::string> lines;
    std::optional<int> latest;
    for (const std::string& unit : units) {
        const std::optional<int> day = event_line_day(unit);
        if (day && latest && *day < *latest) {
            insert_in_order(lines, unit);
            continue;
        }
        if (day) latest = day;
        if (!lines.empty() && !has_line_end(lines.back())) lines.back() += "\r\n";
        lines.push_back(unit);
    }
    return joined(lines);
}
