#include "long_options.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "data_file.h"
#include "host.h"
#include "standard_output.h"

namespace {

struct ShortName {
    const char *short_name, *long_name;
};
constexpr ShortName kShortNames[] = {{"-h", "--help"}, {"-V", "--version"}};

const char* long_name(const char* arg) {
    for (const ShortName& n : kShortNames)
        if (std::strcmp(arg, n.short_name) == 0) return n.long_name;
    return arg;
}

// The home as the option needs it: there to be read, or made to be written into.
bool home_ready(const char* program, HomeUse use) {
    const std::string& home = host::home_dir();
    std::string reason;
    if (use == HomeUse::kReads && !host::folder_exists(home, reason)) {
        std::fprintf(stderr, "%s: cannot read the home folder %s: %s\n", program, home.c_str(),
                     reason.c_str());
        return false;
    }
    if (use == HomeUse::kWrites && !host::folder_make(home)) {
        std::fprintf(stderr, "%s: cannot make the home folder %s: %s\n", program, home.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

int run_option(const char* program, const LongOption& option, int argc, const char* const* argv,
               int at, void (*read_config)()) {
    if (!home_ready(program, option.home)) return 1;
    read_config();
    data_files_only_read(option.home == HomeUse::kReads);
    int status = option.run(argc, argv, at);
    data_files_only_read(false);
    if (!standard_output_flushed(program)) status = std::max(status, 1);
    return status;
}

}  // namespace

bool is_long_option(const char* arg) {
    return arg && (std::strncmp(arg, "--", 2) == 0 || long_name(arg) != arg);
}

int print_text(const char* program, const char* text) {
    return write_standard_output(program, text) ? 0 : 1;
}

CommandLineRun run_long_options(const char* program, int argc, const char* const* argv,
                                std::span<const LongOption> options, void (*read_config)()) {
    for (int i = 1; i < argc; ++i) {
        if (!is_long_option(argv[i])) continue;
        const char* name = long_name(argv[i]);
        for (const LongOption& o : options)
            if (std::strcmp(name, o.name) == 0)
                return {true, run_option(program, o, argc, argv, i, read_config)};
        std::fprintf(stderr, "%s: unknown option %s (%s --help lists the options)\n", program,
                     argv[i], program);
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
