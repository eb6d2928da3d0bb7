#include "line_index.h"

#include <algorithm>
#include <cstring>

#include "run_merge_sort.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A key with a line end in it may match across lines, which no line's text shows.
bool spans_lines(std::string_view key) {
    return key.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

void LineIndex::refresh(const uint8_t* block, int used, std::uint64_t version) {
    if (block == block_ && used == used_ && version == version_) return;
    block_ = block;
    used_ = used;
    version_ = version;
    data_ = {};
    if (block && used > 0) {
        const char* text = reinterpret_cast<const char*>(block);
        const void* zero = std::memchr(text, 0, static_cast<std::size_t>(used));
        data_ = {text, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                            : static_cast<std::size_t>(used)};
    }
    index_lines();
}

int LineIndex::line_end(int offset) const {
    const std::size_t lf = data_.find('\n', static_cast<std::size_t>(offset));
    return static_cast<int>(lf == std::string_view::npos ? data_.size() : lf + 1);
}

std::string_view LineIndex::text_of(const Line& line) const {
    return data_.substr(static_cast<std::size_t>(line.text),
                        static_cast<std::size_t>(line.end - line.text));
}

// As the configuration lookup tries a line: blanks skipped, then the key.
bool LineIndex::matches_at(int offset, std::string_view key) const {
    std::size_t p = static_cast<std::size_t>(offset);
    while (p < data_.size() && is_blank(data_[p])) ++p;
    return data_.substr(p).starts_with(key);
}

void LineIndex::index_lines() {
    lines_.clear();
    for (Found& found : found_) found.valid = false;
    const int size = this->size();
    for (int start = 0; start < size;) {
        const int end = line_end(start);
        int text = start;
        while (text < end && is_blank(data_[static_cast<std::size_t>(text)])) ++text;
        lines_.push_back({start, text, end});
        start = end;
    }
    // The images of lines are in order but for their blank-led lines and edited ones: a few
    // runs to merge.
    run_merge_sort(lines_.begin(), lines_.end(),
                   [this](const Line& a, const Line& b) { return text_of(a) < text_of(b); });
}

const std::vector<int>& LineIndex::lines_starting(std::string_view prefix) {
    for (const Found& found : found_)
        if (found.valid && found.prefix == prefix) return found.starts;
    const auto head = [&](const Line& line) { return text_of(line).substr(0, prefix.size()); };
    const auto first = std::partition_point(lines_.begin(), lines_.end(),
                                            [&](const Line& line) { return head(line) < prefix; });
    const auto last = std::partition_point(first, lines_.end(),
                                           [&](const Line& line) { return head(line) == prefix; });
    Found& found = found_[next_found_];
    next_found_ = (next_found_ + 1) % found_.size();
    found.valid = true;
    found.prefix = prefix;
    found.starts.clear();
    for (auto line = first; line != last; ++line) found.starts.push_back(line->start);
    std::sort(found.starts.begin(), found.starts.end());
    return found.starts;
}

LineIndex::Span LineIndex::lookup_span(int start, std::string_view key) {
    if (start < 0 || start >= size()) return {};
    if (spans_lines(key)) return {0, start, size()};
    // The lookup tries the rest of the line it starts in (after a ";", say), then whole lines.
    if (matches_at(start, key)) return {start, 0, line_end(start)};
    const std::vector<int>& starts = lines_starting(key);
    const auto next = std::lower_bound(starts.begin(), starts.end(), line_end(start));
    if (next == starts.end()) return {};
    return {*next, 0, line_end(*next)};
}
