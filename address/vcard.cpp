#include "vcard.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t kFoldAt = 75;

// TEXT values of 3.0: backslash, comma, semicolon and line breaks escaped.
std::string escaped(const std::string& text) {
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

bool continues_utf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A content line folded: no physical line over 75 bytes, never inside a character.
std::string folded(const std::string& line) {
    std::string out;
    std::size_t start = 0, limit = kFoldAt;
    while (line.size() - start > limit) {
        std::size_t cut = start + limit;
        while (cut > start && continues_utf8(line[cut])) --cut;
        // Bytes that are no UTF-8 are cut where the line is full.
        if (cut == start) cut = start + limit;
        out += line.substr(start, cut - start) + "\r\n ";
        start = cut;
        limit = kFoldAt - 1;  // the blank that starts a continuation counts
    }
    return out + line.substr(start) + "\r\n";
}

// "family given" at the first blank.
std::pair<std::string, std::string> split_name(const std::string& name) {
    const std::size_t blank = name.find(' ');
    if (blank == std::string::npos) return {name, ""};
    return {name.substr(0, blank), name.substr(blank + 1)};
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Joins continuation lines and makes every line end at its LF without CR.
std::vector<std::string> unfolded_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
            lines.back() += line.substr(1);
        else
            lines.emplace_back(line);
        pos = end + 1;
    }
    return lines;
}

// The value's components at unescaped ";", each unescaped.
std::vector<std::string> components(std::string_view value) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ';') {
            parts.emplace_back();
        } else if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            parts.back() += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::string joined(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

std::string part(const std::vector<std::string>& parts, std::size_t index) {
    return index < parts.size() ? parts[index] : "";
}

// What one card's lines give, before it is made into fields.
struct CardLines {
    std::string fn, n_family, n_given, phonetic_last, phonetic_first;
    std::vector<std::string> tels;
    std::string post, addr, note, uid;
};

void take_line(const std::string& line, CardLines& card) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    std::string name = upper(line.substr(0, std::min(colon, line.find(';'))));
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.erase(0, dot + 1);
    const std::vector<std::string> v = components(std::string_view(line).substr(colon + 1));
    if (name == "FN") card.fn = part(v, 0);
    if (name == "N") {
        card.n_family = part(v, 0);
        card.n_given = part(v, 1);
    }
    if (name == "X-PHONETIC-LAST-NAME") card.phonetic_last = part(v, 0);
    if (name == "X-PHONETIC-FIRST-NAME") card.phonetic_first = part(v, 0);
    if (name == "TEL") {
        std::string number = part(v, 0);
        if (number.rfind("tel:", 0) == 0) number.erase(0, 4);
        card.tels.push_back(number);
    }
    if (name == "ADR" && card.addr.empty() && card.post.empty()) {
        card.post = part(v, 5);
        card.addr = joined({part(v, 4), part(v, 3), part(v, 2)});
    }
    if (name == "NOTE") card.note = part(v, 0);
    if (name == "UID") card.uid = part(v, 0);
}

CardFields fields_of(const CardLines& c) {
    CardFields f;
    f[kRead] = joined({c.phonetic_last, c.phonetic_first});
    f[kName] = c.fn.empty() ? joined({c.n_family, c.n_given}) : c.fn;
    f[kPost] = c.post;
    f[kTel1] = c.tels.size() > 0 ? c.tels[0] : "";
    f[kTel2] = c.tels.size() > 1 ? c.tels[1] : "";
    f[kAddr] = c.addr;
    f[kNote] = c.note;
    return f;
}

}  // namespace

std::string write_vcard(const CardFields& card, const std::string& uid) {
    const auto [family, given] = split_name(card[kName]);
    const auto [read_family, read_given] = split_name(card[kRead]);
    std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    out += folded("UID:" + escaped(uid));
    // A card must have a formatted name; one without a name is known by its reading.
    out += folded("FN:" + escaped(card[kName].empty() ? card[kRead] : card[kName]));
    out += folded("N:" + escaped(family) + ";" + escaped(given) + ";;;");
    if (!read_family.empty()) out += folded("X-PHONETIC-LAST-NAME:" + escaped(read_family));
    if (!read_given.empty()) out += folded("X-PHONETIC-FIRST-NAME:" + escaped(read_given));
    for (const int tel : {kTel1, kTel2})
        if (!card[tel].empty()) out += folded("TEL;TYPE=VOICE:" + escaped(card[tel]));
    if (!card[kPost].empty() || !card[kAddr].empty())
        out += folded("ADR:;;" + escaped(card[kAddr]) + ";;;" + escaped(card[kPost]) + ";");
    if (!card[kNote].empty()) out += folded("NOTE:" + escaped(card[kNote]));
    return out + "END:VCARD\r\n";
}

std::vector<CardFields> read_vcards(std::string_view text, std::vector<std::string>* uids) {
    std::vector<CardFields> cards;
    CardLines card;
    bool inside = false;
    for (const std::string& line : unfolded_lines(text)) {
        const std::string key = upper(line);
        if (key == "BEGIN:VCARD") {
            card = CardLines{};
            inside = true;
        } else if (key == "END:VCARD" && inside) {
            cards.push_back(fields_of(card));
            if (uids) uids->push_back(card.uid);
            inside = false;
        } else if (inside) {
            take_line(line, card);
        }
    }
    return cards;
}
