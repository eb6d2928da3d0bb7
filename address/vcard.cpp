#include "vcard.h"

#include <string>
#include <utility>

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
