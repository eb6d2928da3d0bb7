// A .hex line is "CODE:DIGITS": the code point in hex, then 32 hex digits for an 8 x 16 glyph
// or 64 for a 16 x 16 one, row after row, the leftmost pixel in the highest bit (the format
// of GNU Unifont's hex files).
//
// The files are 3.7 MB each and a screen shows a few hundred of their 57,000 glyphs, so
// nothing is read whole: Unifont keeps its lines sorted by code point, and a glyph is found
// by a binary search over byte offsets with a few small reads, then kept. Only when the search
// meets lines out of order or lines that are no glyphs (a hand-edited or damaged file) is
// that file read through once, for the places of its lines.
#include "unifont.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pc98 {
namespace {

// Debian's files cover the Basic Multilingual Plane, which holds every Shift-JIS character.
constexpr uint32_t kCodePoints = 0x10000;

// Earlier files win: unifont_jp.hex draws the kanji in their Japanese forms.
constexpr const char* kFontFiles[] = {"unifont_jp.hex", "unifont.hex"};

// The longest glyph line: six code digits, the colon, 64 digits, CR LF.
constexpr std::size_t kLongestLine = 6 + 1 + 64 + 2;

// Below this many bytes the search reads the rest of its range line by line.
constexpr off_t kScanBytes = 1024;

// A line the search looked at from a midpoint: where it starts and its code.
struct Probe {
    off_t start;
    long code;
};

struct HexFile {
    int fd = -1;
    off_t size = 0;
    bool indexed = false;
    std::unordered_map<char32_t, off_t> lines;  // where each code point's line starts
    // Every search starts at the same midpoints: what they showed is kept, so that the
    // next lookups of a screen cost a read or two.
    std::unordered_map<off_t, Probe> probes;
};

struct Font {
    bool opened = false;
    std::vector<HexFile> files;
    std::unordered_map<char32_t, Glyph> glyphs;  // every code point looked up so far
};

Font& font() {
    static Font f;
    return f;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of a run of hex digits, or -1 when one is not a hex digit.
long hex_value(std::string_view digits) {
    long value = 0;
    for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

// The code point a line starts with, or -1 when it does not start like a glyph line.
long line_code(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 6) return -1;
    return hex_value(line.substr(0, colon));
}

// The glyph of a line for code, if the line is one.
std::optional<Glyph> decode_line(std::string_view line, long code) {
    if (line_code(line) != code) return std::nullopt;
    std::string_view digits = line.substr(line.find(':') + 1);
    if (!digits.empty() && digits.back() == '\r') digits.remove_suffix(1);
    const int width = digits.size() == 32 ? 8 : digits.size() == 64 ? 16 : 0;
    if (width == 0) return std::nullopt;
    Glyph g;
    g.width = static_cast<uint8_t>(width);
    const std::size_t per_row = static_cast<std::size_t>(width / 4);
    for (std::size_t r = 0; r < g.rows.size(); ++r) {
        long bits = hex_value(digits.substr(r * per_row, per_row));
        if (bits < 0) return std::nullopt;
        g.rows[r] = static_cast<uint16_t>(width == 8 ? bits << 8 : bits);
    }
    return g;
}

// Up to kLongestLine bytes of the line at start, without its line end; a longer line comes
// back cut, and then is no glyph.
std::string read_line(const HexFile& f, off_t start) {
    char buf[kLongestLine + 1];
    const ssize_t n = pread(f.fd, buf, sizeof buf, start);
    if (n <= 0) return {};
    std::string_view text(buf, static_cast<std::size_t>(n));
    return std::string(text.substr(0, text.find('\n')));
}

// The start of the first line that begins at offset or after it; f.size when none does.
off_t line_start_from(const HexFile& f, off_t offset) {
    if (offset <= 0) return 0;
    char buf[256];
    for (off_t at = offset - 1; at < f.size;) {
        const ssize_t n = pread(f.fd, buf, sizeof buf, at);
        if (n <= 0) break;
        if (const void* nl = std::memchr(buf, '\n', static_cast<std::size_t>(n)))
            return at + (static_cast<const char*>(nl) - buf) + 1;
        at += n;
    }
    return f.size;
}

// What a search as if the file were sorted found: where the line of the code point starts,
// and whether every line it looked at was a glyph line in order, so that a miss can be
// trusted.
struct Search {
    std::optional<off_t> start;
    bool in_order = true;
};

// The lines seen by a search, by place: in a sorted file their codes rise with the place.
struct Seen {
    std::vector<std::pair<off_t, long>> lines;

    void add(off_t start, long code) { lines.emplace_back(start, code); }
    bool in_order() {
        std::sort(lines.begin(), lines.end());
        // The scan of the last range sees again the line the search stopped at.
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].second < 0 || (i > 0 && lines[i].second <= lines[i - 1].second))
                return false;
        return true;
    }
};

Search search_sorted(HexFile& f, long code) {
    Seen seen;
    // Every line that starts before lo has a smaller code; none from hi on has it.
    off_t lo = 0, hi = f.size;
    while (hi - lo > kScanBytes) {
        const off_t mid = lo + (hi - lo) / 2;
        auto [it, added] = f.probes.try_emplace(mid);
        if (added) {
            const off_t at = line_start_from(f, mid);
            it->second = {at, at < f.size ? line_code(read_line(f, at)) : -1};
        }
        const auto [start, found] = it->second;
        if (start >= hi) {
            hi = mid;
            continue;
        }
        seen.add(start, found);
        if (found == code) return {std::optional<off_t>(start), true};
        if (found >= 0 && found < code)
            lo = start;
        else
            hi = start;
    }
    // The lines that start in [lo, hi), in one read.
    std::string chunk(static_cast<std::size_t>(hi - lo) + kLongestLine, '\0');
    const ssize_t n = pread(f.fd, chunk.data(), chunk.size(), lo);
    chunk.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::string_view text = chunk;
    for (std::size_t at = 0; at < static_cast<std::size_t>(hi - lo) && at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const long found =
            line_code(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (found == code) return {lo + static_cast<off_t>(at), true};
        seen.add(lo + static_cast<off_t>(at), found);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return {std::nullopt, seen.in_order()};
}

// Notes where every glyph line of the file starts (the first good one of a code point's).
void index_lines(HexFile& f) {
    f.indexed = true;
    std::string text(static_cast<std::size_t>(f.size), '\0');
    const ssize_t n = pread(f.fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        const long code = line_code(line);
        if (code >= 0 && decode_line(line, code))
            f.lines.emplace(static_cast<char32_t>(code), static_cast<off_t>(start));
        start = end + 1;
    }
}

std::optional<Glyph> glyph_in(HexFile& f, char32_t c) {
    const long code = static_cast<long>(c);
    const Search search = search_sorted(f, code);
    if (search.start)
        if (auto g = decode_line(read_line(f, *search.start), code)) return g;
    if (!search.start && search.in_order && !f.indexed) return std::nullopt;
    if (!f.indexed) index_lines(f);
    auto it = f.lines.find(c);
    if (it == f.lines.end()) return std::nullopt;
    return decode_line(read_line(f, it->second), code);
}

std::string font_dir() {
    const char* dir = std::getenv("ZK_UNIFONT_DIR");
    return dir && *dir ? dir : ZK_UNIFONT_DIR;
}

void open_files(Font& f) {
    f.opened = true;
    const std::string dir = font_dir();
    for (const char* name : kFontFiles) {
        const int fd = open((dir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const off_t size = lseek(fd, 0, SEEK_END);
        if (size <= 0) {
            close(fd);
            continue;
        }
        f.files.push_back(HexFile{fd, size});
    }
    if (f.files.empty()) {
        std::fprintf(stderr,
                     "zk: no GNU Unifont glyphs in %s (unifont_jp.hex, unifont.hex); the "
                     "picture of the screen shows no text\n",
                     dir.c_str());
    }
}

}  // namespace

const Glyph& unifont_glyph(char32_t c) {
    static const Glyph kNone;
    if (c >= kCodePoints) return kNone;
    Font& f = font();
    if (!f.opened) open_files(f);
    auto [it, added] = f.glyphs.try_emplace(c);
    if (added) {
        for (HexFile& file : f.files) {
            if (auto g = glyph_in(file, c)) {
                it->second = *g;
                break;
            }
        }
    }
    return it->second;
}

int unifont_files_read_whole() {
    int count = 0;
    for (const HexFile& file : font().files) count += file.indexed ? 1 : 0;
    return count;
}

void unifont_reset() {
    Font& f = font();
    for (const HexFile& file : f.files) close(file.fd);
    f = Font{};
}

}  // namespace pc98
