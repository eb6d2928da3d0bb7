#include "long_options.h"

#include <cstdio>
#include <cstring>

int print_text(const char* text) {
    std::fputs(text, stdout);
    return 0;
}

CommandLineRun run_long_options(const char* program, int argc, const char* const* argv,
                                std::span<const LongOption> options, void (*read_config)()) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || std::strncmp(arg, "--", 2) != 0) continue;
        for (const LongOption& o : options) {
            if (std::strcmp(arg, o.name) != 0) continue;
            read_config();
            return {true, o.run(argc, argv, i)};
        }
        std::fprintf(stderr, "%s: unknown option %s (%s --help lists the options)\n", program, arg,
                     program);
        return {true, 2};
    }
    return {};
}

bool parse_sync_arguments(const char* program, int argc, const char* const* argv,
                          SyncArguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force-delete") == 0) {
            arguments.force_delete = true;
        } else if (std::strcmp(argv[i], "--sync-vdir") == 0 && i + 1 < argc && !arguments.folder) {
            arguments.folder = argv[++i];
        } else {
            arguments.folder = nullptr;
            break;
        }
    }
    if (arguments.folder) return true;
    std::fprintf(stderr,
                 "%s: --sync-vdir takes one folder, and --force-delete before or after it\n",
                 program);
    return false;
}
