// Long options ("--help") of the programs: what the shell and scripts use, beside the DOS
// options of the full-screen programs. An argument starting with "--", or -h or -V (letters
// no DOS option takes), makes the long option the whole run; the DOS options are left to the
// program.
#pragma once

#include <cstdio>
#include <span>

// What an option does with the home directory.
enum class HomeUse {
    kNone,    // --help, --version
    kReads,   // reads its files and writes nothing there: a missing home is named, never made
    kWrites,  // writes into it: made when missing
};

struct LongOption {
    const char* name;  // "--help"
    HomeUse home;
    // Runs the option found at argv[at]; the program's exit status.
    int (*run)(int argc, const char* const* argv, int at);
};

struct CommandLineRun {
    bool handled = false;  // the program is done: status is its exit status
    int status = 0;
};

// True for an argument that makes a run of the long options: "--..." or -h or -V.
bool is_long_option(const char* arg);

// Prints text on standard output: status 0, or 1 when it could not be written.
int print_text(const char* program, const char* text);

// The first long option among the arguments, run from the table after read_config (the
// configuration files, which also rule what the options do); an unknown one is named on
// stderr with status 2. -h is --help and -V --version. Whatever the option, standard output
// that could not be written makes the status at least 1.
CommandLineRun run_long_options(const char* program, int argc, const char* const* argv,
                                std::span<const LongOption> options, void (*read_config)());

// A long option that takes one file or folder and nothing after it: Run(path), or status 2.
template <const char* Program, int (*Run)(const char*)>
int path_option(int argc, const char* const* argv, int at) {
    if (at + 2 != argc) {
        std::fprintf(stderr, "%s: %s takes one file or folder\n", Program, argv[at]);
        return 2;
    }
    return Run(argv[at + 1]);
}

// The arguments of --sync-vdir DIR, with --force-delete before or after it; false, said on
// stderr, when there is anything else.
struct SyncArguments {
    const char* folder = nullptr;
    bool force_delete = false;
};
bool parse_sync_arguments(const char* program, int argc, const char* const* argv,
                          SyncArguments& arguments);

// --sync-vdir DIR [--force-delete]: Run(folder, force_delete), or status 2. The table names it
// under both options, as either may come first.
template <const char* Program, int (*Run)(const char*, bool)>
int sync_option(int argc, const char* const* argv, int) {
    SyncArguments arguments;
    if (!parse_sync_arguments(Program, argc, argv, arguments)) return 2;
    return Run(arguments.folder, arguments.force_delete);
}
