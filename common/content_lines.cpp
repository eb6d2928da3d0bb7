/*
 * Splits calendar or contact text into logical lines, edits them and writes them back. The
 * constructor joins folded pieces into text for matching while raw keeps the original bytes, and
 * text() just concatenates the raws, so only replaced or inserted lines pass through folded_line.
 * The property functions all rest on head_end and head_pieces, which honour quotes, and they
 * expect unfolded lines. ComponentNesting must be given the lines one by one in file order, since
 * each step depends on the components still open.
 */
#include "content_lines.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t kLineOctets = 75;

// The cast matters: toupper is undefined for negative values, which the bytes of UTF-8 text can be
// where char is signed.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Where the head ends: the first colon outside a quoted parameter value.
std::size_t head_end(std::string_view line) {
    // In CN="a:b":mailto:x the colon inside the quotes is passed over and the head ends at the one
    // after them.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    // With no colon outside quotes, the whole line is head and property_value gives an empty
    // value.
    return line.size();
}

// The head's pieces at the semicolons outside quotes: the name, then each parameter.
std::vector<std::string_view> head_pieces(std::string_view line) {
    const std::string_view head = line.substr(0, head_end(line));
    std::vector<std::string_view> pieces;
    bool quoted = false;
    std::size_t start = 0;
    // Runs one step past the end so that the last piece is pushed too. Even an empty head
    // therefore yields one piece, which lets callers take front() without a test.
    for (std::size_t i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == '"') quoted = !quoted;
        if (i == head.size() || (head[i] == ';' && !quoted)) {
            pieces.push_back(head.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

// A 2.1 parameter written as its value alone names its parameter by that value.
std::string parameter_name(std::string_view piece) {
    const std::size_t equals = piece.find('=');
    if (equals != std::string_view::npos) return upper(piece.substr(0, equals));
    const std::string value = upper(piece);
    // So a bare "base64" answers to ENCODING, while a bare "CELL" falls through to TYPE.
    for (const char* encoding : {"QUOTED-PRINTABLE", "BASE64", "8BIT", "7BIT", "B"})
        if (value == encoding) return "ENCODING";
    return "TYPE";
}

bool quoted_printable(std::string_view line) {
    const std::optional<std::string> encoding = property_parameter(line, "ENCODING");
    return encoding && upper(*encoding) == "QUOTED-PRINTABLE";
}

bool continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Quoted-printable values break with "=" at the end of a line and no blank after it, never
// inside an "=XX".
std::string soft_broken_line(std::string_view text, std::string_view newline) {
    std::string out;
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        // An "=XX" counts as one unit of three octets, so the width test below can't cut it.
        const std::size_t take = text[i] == '=' && i + 2 < text.size() ? 3 : 1;
        // One octet is held back for the "=" itself: 100 plain characters become 74 and "=", then
        // 26.
        if (width + take > kLineOctets - 1) {
            out += "=";
            out += newline;
            width = 0;
        }
        out.append(text.substr(i, take));
        width += take;
        i += take;
    }
    return out + std::string(newline);
}

}  // namespace

ContentLines::ContentLines(std::string_view text) {
    // The first line end decides for the whole text, and new lines are then written with it.
    const std::size_t first_end = text.find('\n');
    newline_ = first_end != std::string_view::npos && first_end > 0 && text[first_end - 1] == '\r'
                   ? "\r\n"
               : first_end != std::string_view::npos ? "\n"
                                                     : "\r\n";
    std::vector<std::string_view> physical;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        physical.push_back(text.substr(start, next - start));
        start = next;
    }
    const auto bare = [](std::string_view piece) {
        while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r'))
            piece.remove_suffix(1);
        return piece;
    };
    for (std::size_t i = 0; i < physical.size();) {
        ContentLine line{std::string(physical[i]), std::string(bare(physical[i]))};
        ++i;
        // Tested again after each join, because a value may run over many physical lines and the
        // piece just added decides whether another follows.
        for (;;) {
            if (i < physical.size() && !physical[i].empty() &&
                (physical[i][0] == ' ' || physical[i][0] == '\t')) {
                line.raw += physical[i];
                line.text += bare(physical[i]).substr(1);
            } else if (i < physical.size() && !line.text.empty() && line.text.back() == '=' &&
                       quoted_printable(line.text)) {
                line.raw += physical[i];
                // The "=" is only the break mark, so it leaves text but stays in raw.
                line.text.pop_back();
                line.text += bare(physical[i]);
            } else {
                break;
            }
            ++i;
        }
        lines_.push_back(std::move(line));
    }
}

std::string ContentLines::text() const {
    std::string out;
    for (const ContentLine& line : lines_) out += line.raw;
    return out;
}

// Throws std::out_of_range when index names no line.
void ContentLines::replace(std::size_t index, std::string_view text) {
    ContentLine& line = lines_.at(index);
    // A last line without its line end stays so.
    const bool ended = !line.raw.empty() && line.raw.back() == '\n';
    line.text = text;
    line.raw = folded_line(text, newline_);
    // folded_line always adds a line end, so it is cut off again here.
    if (!ended) line.raw.resize(line.raw.size() - newline_.size());
}

// An index past the end appends.
void ContentLines::insert(std::size_t index, std::string_view text) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(std::min(index, lines_.size())),
                  ContentLine{folded_line(text, newline_), std::string(text)});
}

// The index must be that of an existing line; it is not checked.
void ContentLines::erase(std::size_t index) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string property_name(std::string_view line) {
    std::string_view name = head_pieces(line).front();
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    return upper(name);
}

std::string_view property_head(std::string_view line) {
    return line.substr(0, head_end(line));
}

std::string_view property_value(std::string_view line) {
    const std::size_t end = head_end(line);
    return end < line.size() ? line.substr(end + 1) : std::string_view{};
}

// The first match wins, and the value keeps its case and any quotes, so callers compare it through
// upper().
std::optional<std::string> property_parameter(std::string_view line, std::string_view name) {
    const std::vector<std::string_view> pieces = head_pieces(line);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (parameter_name(pieces[i]) != name) continue;
        const std::size_t equals = pieces[i].find('=');
        return std::string(equals == std::string_view::npos ? pieces[i]
                                                            : pieces[i].substr(equals + 1));
    }
    return std::nullopt;
}

std::string head_without(std::string_view line, const std::vector<std::string_view>& names) {
    const std::vector<std::string_view> pieces = head_pieces(line);
    std::string head(pieces.front());
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (std::find(names.begin(), names.end(), parameter_name(pieces[i])) != names.end())
            continue;
        head += ";";
        head += pieces[i];
    }
    return head;
}

std::string folded_line(std::string_view text, std::string_view newline) {
    if (quoted_printable(text)) return soft_broken_line(text, newline);
    std::string out;
    std::size_t room = kLineOctets;
    while (text.size() > room) {
        // text[cut] would start the next line; while it is a continuation byte, the cut moves back
        // to the character's first byte. Stopping at 1 guarantees progress on malformed input.
        std::size_t cut = room;
        while (cut > 1 && continuation_byte(text[cut])) --cut;
        out.append(text.substr(0, cut));
        out += newline;
        out += ' ';
        text.remove_prefix(cut);
        // Later lines spend one octet on the leading blank: 100 ASCII octets become 75, then a
        // blank and 25.
        room = kLineOctets - 1;
    }
    out.append(text);
    out += newline;
    return out;
}

std::string escaped_text_value(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == ',' || c == ';') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

ComponentNesting::Step ComponentNesting::take(std::string_view line) {
    const std::string name = property_name(line);
    const std::string_view value = property_value(line);
    if (name == "BEGIN" && (!open_.empty() || value == outermost_)) {
        open_.emplace_back(value);
        depth_ = open_.size();
        return Step::kBegin;
    }
    // Searched from the innermost outwards, so an END closes the nearest open component of that
    // name.
    const auto opened = std::find(open_.rbegin(), open_.rend(), value);
    if (name == "END" && opened != open_.rend()) {
        // With VCALENDAR, VEVENT and VALARM open, END:VEVENT gives depth 2 and drops the last two;
        // the next plain line then has depth 1.
        depth_ = static_cast<std::size_t>(open_.rend() - opened);
        open_.erase(opened.base() - 1, open_.end());
        return Step::kEnd;
    }
    depth_ = open_.size();
    return Step::kLine;
}
