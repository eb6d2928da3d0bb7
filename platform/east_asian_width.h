// The glyphs whose width terminals disagree on: Unicode's East Asian "ambiguous" width,
// which a terminal set for CJK use draws two cells wide and others one cell wide.
#pragma once

namespace pc98 {

// How a terminal draws ambiguous-width glyphs; Unanswered when it would not say (then they
// count as narrow, but no glyph of them is trusted to take one cell).
enum class AmbiguousWidth { Narrow, Wide, Unanswered };

// True for the ambiguous-width code points that the screens can show (CP932 and the
// PC-98's one-cell ruled lines).
bool ambiguous_width(char32_t c);

// A glyph of certain width one cell wide that stands for a one-cell character whose own
// glyph is of ambiguous width (the PC-98's ruled lines, the overline), or c itself.
char32_t narrow_stand_in(char32_t c);

}  // namespace pc98
