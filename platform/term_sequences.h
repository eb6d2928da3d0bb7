// The keys that complete CSI and SS3 sequences stand for: the xterm forms with their modifier
// parameter, rxvt's modifier finals and ESC prefix, the Linux console's function keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "term_key.h"

namespace pc98 {

// body is a complete sequence without its ESC: the introducer ('[' or 'O'), the parameter and
// intermediate bytes, the final byte. alt tells that an ESC came before the sequence (rxvt's
// form of ALT). Nothing when the sequence stands for no key: a reply of the terminal, a mouse
// or focus report, a key the programs have no use for.
std::optional<TermKey> sequence_key(std::span<const uint8_t> body, bool alt);

// The sequence that opens a bracketed paste, CSI 200 ~.
bool opens_paste(std::span<const uint8_t> body);

}  // namespace pc98
