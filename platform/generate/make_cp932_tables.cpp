// Writes the C library's CP932 conversion as two tables for encoding.cpp, at build time, so
// that the programs convert Shift-JIS without opening iconv (and its CP932 module) at all:
// every two-byte code to its one character, and every character CP932 can hold to its bytes,
// with the PC-98's codes for what CP932 writes in its IBM extension rows.
// usage: make_cp932_tables OUTPUT
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Converts in with cd; false when iconv refuses it.
bool convert(iconv_t cd, const std::string& in, std::string& out) {
    char buf[16];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0) return false;
    out.assign(buf, static_cast<size_t>(dst - buf));
    return true;
}

std::string utf8_of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The one character of a UTF-8 text of one character, else 0.
char32_t only_character(const std::string& utf8) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(utf8[i]); };
    if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0) return (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
    if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0)
        return (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    if (utf8.size() == 1 && b(0) < 0x80) return b(0);
    return 0;
}

// The IBM extension rows of CP932 (FA40h-FC4Bh), which the PC-98 has not. Every character
// there is also in NEC row 13 (8740h-879Ch) or in the NEC-selected IBM extension rows
// (ED40h-EEFCh), which the PC-98 has.
constexpr unsigned kIbmFirst = 0xFA40, kIbmLast = 0xFC4B;
constexpr unsigned kRow13First = 0x8740, kRow13Last = 0x879C;
constexpr unsigned kNecIbmFirst = 0xED40, kNecIbmLast = 0xEEFC;

bool is_pair(int lead, int trail) {
    return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && trail >= 0x40 &&
           trail <= 0xFC && trail != 0x7F;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cp932_tables OUTPUT\n");
        return 2;
    }
    iconv_t to_utf8 = iconv_open("UTF-8", "CP932");
    iconv_t to_cp932 = iconv_open("CP932", "UTF-8");
    if (to_utf8 == reinterpret_cast<iconv_t>(-1) || to_cp932 == reinterpret_cast<iconv_t>(-1)) {
        std::perror("make_cp932_tables: iconv_open CP932");
        return 1;
    }
    // What the C library decodes each two-byte code to (0 for none), by lead << 8 | trail.
    std::vector<char32_t> decoded(0x10000, 0);
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            std::string utf8;
            const std::string in = {static_cast<char>(lead), static_cast<char>(trail)};
            if (is_pair(lead, trail) && convert(to_utf8, in, utf8))
                decoded[static_cast<unsigned>(lead << 8 | trail)] = only_character(utf8);
        }
    }
    // The code the PC-98 has for a character of the IBM rows, found among the codes that
    // decode to the same character: row 13 first, then the NEC-selected rows; 0 for none.
    const auto pc98_form = [&](char32_t c) -> unsigned {
        for (const auto& [first, last] :
             {std::pair{kRow13First, kRow13Last}, std::pair{kNecIbmFirst, kNecIbmLast}})
            for (unsigned code = first; code <= last; ++code)
                if (decoded[code] == c) return code;
        return 0;
    };
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made at build time from the C library's CP932 by make_cp932_tables.\n");
    std::fprintf(
        out, "// Each two-byte code, leads 81h-9Fh then E0h-FCh, trails 40h-FCh; 0 for none.\n");
    std::fprintf(out, "constexpr char32_t kCp932Pairs[] = {\n");
    int count = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char32_t c = decoded[static_cast<unsigned>(lead << 8 | trail)];
            std::fprintf(out, "0x%X,%s", static_cast<unsigned>(c), ++count % 12 ? "" : "\n");
        }
    }
    std::fprintf(out, "};\n\n");
    std::fprintf(
        out,
        "// Every character above 7Fh that CP932 holds, in order, with its one or two bytes\n");
    std::fprintf(
        out,
        "// (lead << 8 | trail); those that CP932 puts in the IBM rows FA40h-FC4Bh with their\n");
    std::fprintf(out, "// code in NEC row 13 or the NEC-selected rows ED40h-EEFCh instead.\n");
    std::fprintf(out, "constexpr Cp932Form kCp932Forms[] = {\n");
    int failed = 0;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string bytes;
        if (!convert(to_cp932, utf8_of(c), bytes) || bytes.empty() || bytes.size() > 2) continue;
        unsigned value = static_cast<uint8_t>(bytes[0]);
        if (bytes.size() == 2) value = value << 8 | static_cast<uint8_t>(bytes[1]);
        if (value >= kIbmFirst && value <= kIbmLast) {
            const unsigned pc98 = pc98_form(c);
            if (pc98 == 0) {
                std::fprintf(stderr,
                             "make_cp932_tables: U+%04X (CP932 %X) has no code on the PC-98\n",
                             static_cast<unsigned>(c), value);
                ++failed;
                continue;
            }
            value = pc98;
        }
        std::fprintf(out, "{0x%X, 0x%X},\n", static_cast<unsigned>(c), value);
    }
    std::fprintf(out, "};\n");
    iconv_close(to_utf8);
    iconv_close(to_cp932);
    return std::fclose(out) == 0 && failed == 0 ? 0 : 1;
}
