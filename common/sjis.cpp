#include "sjis.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "encoding.h"

bool sjis_is_lead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

std::size_t sjis_char_length(const char* text) {
    return sjis_is_lead(static_cast<unsigned char>(text[0])) && text[1] ? 2 : 1;
}

void sjis_to_jis(uint8_t lead, uint8_t trail, uint8_t& row, uint8_t& column) {
    pc98::sjis_to_jis(lead, trail, row, column);
}

void sjis_cut(char* text, int n) {
    if (text == nullptr) return;
    int budget = n;
    for (char* p = text;;) {
        if (budget <= 0) {
            *p = '\0';
            return;
        }
        auto byte = static_cast<unsigned char>(*p);
        if (byte == '\0') return;
        if (sjis_is_lead(byte)) {
            // A lead byte right before the terminator has no second byte to keep: stepping
            // over the pair would walk past the end of the string.
            if (budget < 2 || p[1] == '\0') {
                *p = '\0';
                return;
            }
            p += 2;
            budget -= 2;
            continue;
        }
        ++p;
        --budget;
        if (byte == '\r') return;
    }
}

const char* sj(Utf8Literal utf8) {
    // Nodes of an unordered_map never move, so the returned pointers stay valid.
    static std::unordered_map<const char*, std::string> cache;
    auto [it, fresh] = cache.try_emplace(utf8.text);
    if (fresh) it->second = pc98::utf8_to_sjis(utf8.text);
    return it->second.c_str();
}

std::string sjis_text(std::string_view utf8) {
    return pc98::utf8_to_sjis(utf8);
}

void sjis_copy(char* out, std::size_t out_size, const char* text, std::size_t text_size) {
    if (out_size == 0) return;
    const std::size_t limit = out_size - 1 < text_size ? out_size - 1 : text_size;
    std::size_t n = 0;
    while (n < limit && text[n] != '\0') {
        const bool lead = sjis_is_lead(static_cast<unsigned char>(text[n]));
        // A lead byte whose second byte is cut off or missing would pair with whatever
        // follows it later.
        if (lead && (n + 1 >= limit || text[n + 1] == '\0')) break;
        n += lead ? 2 : 1;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
}

void sjis_copy(char* out, std::size_t out_size, const char* text) {
    sjis_copy(out, out_size, text, std::strlen(text));
}

std::string sjis_from_argument(const char* text) {
    const std::string_view bytes(text);
    return pc98::is_utf8(bytes) ? pc98::utf8_to_sjis(bytes) : std::string(bytes);
}
