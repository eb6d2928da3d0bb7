// The lines of an image sorted by their text after the leading blanks and tabs, so that the
// lines a lookup by key can match lie together and a binary search finds them, whatever the
// order of the lines themselves: the event file is in no order, and an edited line keeps its
// place in the others. Built again when the image changed; the lines found for the last few
// keys are kept.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LineIndex {
  public:
    // Takes the image's data as the lookups see it (up to its first zero byte, at most used
    // bytes) and indexes it when block, used or version differ from the last call's.
    void refresh(const uint8_t* block, int used, std::uint64_t version);
    // The size of the data the lookups see.
    int size() const { return static_cast<int>(data_.size()); }

    // The bytes a configuration lookup from start needs to find its first match for key, as
    // it would over the whole data: from is where the span begins, start where the lookup
    // begins within it, to where the span ends. from is -1 when nothing matches.
    struct Span {
        int from = -1;
        int start = 0;
        int to = 0;
    };
    Span lookup_span(int start, std::string_view key);
    // The offsets of the lines whose text after blanks begins with prefix, in file order.
    const std::vector<int>& lines_starting(std::string_view prefix);
    // Where the line holding offset ends: after its LF, or at the end of the data.
    int line_end(int offset) const;

  private:
    struct Line {
        int start;  // of the line
        int text;   // after its leading blanks
        int end;    // after its LF
    };
    struct Found {
        bool valid = false;
        std::string prefix;
        std::vector<int> starts;
    };

    std::string_view text_of(const Line& line) const;
    bool matches_at(int offset, std::string_view key) const;
    void index_lines();

    const uint8_t* block_ = nullptr;
    int used_ = -1;
    std::uint64_t version_ = 0;
    std::string_view data_;
    std::vector<Line> lines_;
    std::array<Found, 4> found_;
    std::size_t next_found_ = 0;
};
