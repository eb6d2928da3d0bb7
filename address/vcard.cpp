#include "vcard.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "content_lines.h"

namespace {

// A content line folded: no physical line over 75 bytes, never inside a character.
std::string folded(const std::string& line) {
    return folded_line(line, "\r\n");
}

constexpr char kWideBlank[] = "\xE3\x80\x80";  // the ideographic space

// The blanks between words: ASCII's and the ideographic space.
std::size_t blank_size(const std::string& text, std::size_t at) {
    if (text[at] == ' ') return 1;
    return text.compare(at, std::strlen(kWideBlank), kWideBlank) == 0 ? std::strlen(kWideBlank) : 0;
}

// Kana and kanji (halfwidth katakana among them): what a name written in Japanese holds.
bool japanese_letter(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F);
}

// The street, locality and region of an address as an import joins ADR's parts: in Japanese,
// region and locality are its first two words; otherwise it is all street.
std::array<std::string, 3> address_parts(const std::string& address) {
    if (!written_in_japanese(address)) return {address, "", ""};
    const std::size_t first = address.find(' ');
    const std::size_t second = first == std::string::npos ? first : address.find(' ', first + 1);
    if (second == std::string::npos) return {address, "", ""};
    std::array<std::string, 3> parts = {address.substr(second + 1),
                                        address.substr(first + 1, second - first - 1),
                                        address.substr(0, first)};
    // The import joins the parts that are not empty with one blank: an address that this
    // would change (blanks side by side, at its start or end) stays whole in the street.
    for (const std::string& part : parts)
        if (part.empty()) return {address, "", ""};
    return parts;
}

}  // namespace

bool written_in_japanese(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (japanese_letter(c)) return true;
        i += length;
    }
    return false;
}

std::pair<std::string, std::string> family_and_given(const std::string& name) {
    if (const std::size_t comma = name.find(','); comma != std::string::npos) {
        const std::size_t given = name.find_first_not_of(' ', comma + 1);
        return {name.substr(0, comma), given == std::string::npos ? "" : name.substr(given)};
    }
    const bool family_first = written_in_japanese(name);
    std::size_t cut = std::string::npos, size = 0;
    for (std::size_t at = 0; at < name.size(); ++at) {
        const std::size_t blank = blank_size(name, at);
        if (blank == 0) continue;
        cut = at;
        size = blank;
        if (family_first) break;
    }
    if (cut == std::string::npos) return {name, ""};
    const std::string before = name.substr(0, cut), after = name.substr(cut + size);
    return family_first ? std::pair{before, after} : std::pair{after, before};
}

namespace {

std::string structured_address(const CardFields& card) {
    const auto [street, locality, region] = address_parts(card[kAddr]);
    return "ADR:;;" + escaped_text_value(street) + ";" + escaped_text_value(locality) + ";" +
           escaped_text_value(region) + ";" + escaped_text_value(card[kPost]) + ";";
}

}  // namespace

std::string write_vcard(const CardFields& card, const std::string& uid) {
    const auto [family, given] = family_and_given(card[kName]);
    // The reading is kept family first, as an import makes it of the phonetic names.
    const std::size_t blank = card[kRead].find(' ');
    const std::string read_family = card[kRead].substr(0, blank);
    const std::string read_given = blank == std::string::npos ? "" : card[kRead].substr(blank + 1);
    std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    out += folded("UID:" + escaped_text_value(uid));
    // A card must have a formatted name; one without a name is known by its reading.
    out += folded("FN:" + escaped_text_value(card[kName].empty() ? card[kRead] : card[kName]));
    out += folded("N:" + escaped_text_value(family) + ";" + escaped_text_value(given) + ";;;");
    if (!read_family.empty())
        out += folded("X-PHONETIC-LAST-NAME:" + escaped_text_value(read_family));
    if (!read_given.empty())
        out += folded("X-PHONETIC-FIRST-NAME:" + escaped_text_value(read_given));
    for (const int tel : {kTel1, kTel2})
        if (!card[tel].empty()) out += folded("TEL;TYPE=VOICE:" + escaped_text_value(card[tel]));
    if (!card[kPost].empty() || !card[kAddr].empty()) out += folded(structured_address(card));
    if (!card[kNote].empty()) out += folded("NOTE:" + escaped_text_value(card[kNote]));
    return out + "END:VCARD\r\n";
}
