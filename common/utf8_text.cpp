#include "utf8_text.h"

#include "encoding.h"

std::string sjis_to_utf8(std::string_view sjis) {
    return pc98::sjis_to_utf8(sjis);
}

std::string utf8_to_sjis(std::string_view utf8, std::string_view replacement, int& replaced) {
    return pc98::utf8_to_sjis(utf8, replacement, replaced);
}

bool utf8_to_sjis_exact(std::string_view utf8, std::string& out, std::size_t& bad) {
    return pc98::utf8_to_sjis_exact(utf8, out, bad);
}

bool is_utf8(std::string_view text) {
    return pc98::is_utf8(text);
}

bool sjis_to_utf8_exact(std::string_view sjis, std::string& out) {
    return pc98::sjis_to_utf8_exact(sjis, out);
}

bool iso2022jp_to_utf8(std::string_view jis, std::string& out) {
    return pc98::iso2022jp_to_utf8(jis, out);
}
