#include "utf8_text.h"

#include "encoding.h"

std::string sjis_to_utf8(std::string_view sjis) {
    return pc98::sjis_to_utf8(sjis);
}

namespace {

// U+E000-U+F8FF in UTF-8 (EE 80 80 to EF A3 BF).
bool private_use_at(std::string_view utf8, std::size_t at) {
    if (at + 2 >= utf8.size()) return false;
    const auto a = static_cast<unsigned char>(utf8[at]),
               b = static_cast<unsigned char>(utf8[at + 1]);
    return (a == 0xEE && b >= 0x80 && b <= 0xBF) || (a == 0xEF && b >= 0x80 && b <= 0xA3);
}

}  // namespace

std::string utf8_to_sjis(std::string_view utf8, std::string_view replacement, int& replaced) {
    // CP932 writes private use characters in its user-defined rows (F0h-F9h), which the PC-98
    // has not and the console library takes for one-byte codes: text from elsewhere gets none.
    std::string out, run;
    std::size_t from = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if (!private_use_at(utf8, at)) continue;
        out += pc98::utf8_to_sjis(utf8.substr(from, at - from), replacement, replaced);
        out += replacement;
        ++replaced;
        at += 2;
        from = at + 1;
    }
    return out + pc98::utf8_to_sjis(utf8.substr(from), replacement, replaced);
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
