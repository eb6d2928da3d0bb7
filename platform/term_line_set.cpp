#include "term_line_set.h"

#include <algorithm>
#include <iterator>

namespace pc98 {
namespace {

struct LineLetter {
    char32_t glyph;
    char letter;
};

// The lines of JIS row 8 (the PC-98's ruled lines) and the frames' own light ones.
constexpr LineLetter kLetters[] = {
    {U'─', 'q'}, {U'━', 'q'}, {U'│', 'x'}, {U'┃', 'x'}, {U'┌', 'l'}, {U'┏', 'l'}, {U'┐', 'k'},
    {U'┓', 'k'}, {U'└', 'm'}, {U'┗', 'm'}, {U'┘', 'j'}, {U'┛', 'j'}, {U'├', 't'}, {U'┝', 't'},
    {U'┠', 't'}, {U'┣', 't'}, {U'┤', 'u'}, {U'┥', 'u'}, {U'┨', 'u'}, {U'┫', 'u'}, {U'┬', 'w'},
    {U'┯', 'w'}, {U'┰', 'w'}, {U'┳', 'w'}, {U'┴', 'v'}, {U'┷', 'v'}, {U'┸', 'v'}, {U'┻', 'v'},
    {U'┼', 'n'}, {U'┿', 'n'}, {U'╂', 'n'}, {U'╋', 'n'},
};

}  // namespace

char line_set_letter(char32_t glyph) {
    const auto it = std::find_if(std::begin(kLetters), std::end(kLetters),
                                 [glyph](const LineLetter& l) { return l.glyph == glyph; });
    return it == std::end(kLetters) ? 0 : it->letter;
}

}  // namespace pc98
