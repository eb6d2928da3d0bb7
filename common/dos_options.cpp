/*
 * Walks the arguments backwards and passes the text after the letter to each matching option, so
 * "/mX" calls the one for M with "X".
 */
#include "dos_options.h"

#include <cctype>

void apply_dos_options(int argc, const char* const* argv, std::span<const DosOption> options) {
    for (int i = argc - 1; i >= 1; --i) {
        const char* arg = argv[i];
        if (!arg || arg[0] == '\0' || arg[1] == '\0') continue;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
        for (const DosOption& o : options)
            if (o.letter == letter) o.apply(arg + 2);
    }
}
