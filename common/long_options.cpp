#include "long_options.h"

#include <cstdio>
#include <cstring>

int print_text(const char* text) {
    std::fputs(text, stdout);
    return 0;
}

CommandLineRun run_long_options(const char* program, int argc, const char* const* argv,
                                std::span<const LongOption> options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || std::strncmp(arg, "--", 2) != 0) continue;
        for (const LongOption& o : options)
            if (std::strcmp(arg, o.name) == 0) return {true, o.run(argc, argv, i)};
        std::fprintf(stderr, "%s: unknown option %s (%s --help lists the options)\n", program, arg,
                     program);
        return {true, 2};
    }
    return {};
}
