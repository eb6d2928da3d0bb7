#include "command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "agenda.h"
#include "config.h"
#include "config_check.h"
#include "events_edit.h"
#include "ical_export.h"
#include "ical_import.h"
#include "sheet_option.h"
#include "vdir_sync.h"

namespace {

constexpr char kUsage[] =
    "Usage: zkmanag [/T | /W | /O | /P | /S<text>] [/M<menu file>] [/G]\n"
    "       zkmanag --agenda [YYYY-MM-DD [DAYS]]\n"
    "       zkmanag --sheet monthly|weekly [YYYY-MM-DD] [--pdf FILE] [--prn FILE]\n"
    "       zkmanag --edit-events\n"
    "       zkmanag --export-ics FILE | --export-vdir DIR | --import-ics FILE|DIR\n"
    "       zkmanag --sync-vdir DIR [--force-delete]\n"
    "       zkmanag --check-config\n"
    "       zkmanag -h | --help | -V | --version\n"
    "\n"
    "The ZK schedule manager: Today, Weekly, Monthly and Plan views of the schedule files\n"
    "in the home directory ($ZK_HOME, else ~/.local/share/zk).\n"
    "\n"
    "  /T          start in Today mode          /W   start in Weekly mode\n"
    "  /O          start in Monthly mode        /P   start in Plan mode\n"
    "  /S<text>    start with a search for text\n"
    "  /M<file>    read the menu configuration from file instead of ZKMENU.DAT\n"
    "  /G          flat frames\n"
    "  --agenda    print the entries and holidays of DAYS days (default 7) from the date\n"
    "              (default today) in UTF-8, each day's entries by their first time, and\n"
    "              end; nothing is written\n"
    "  --sheet     write the monthly or weekly sheet of the date's month or week (default\n"
    "              today) as a one-page A4 PDF and/or as the text of MONTHLY.PRN or\n"
    "              WEEKLY.PRN; FILE - is standard output\n"
    "  --edit-events  edit the event file in UTF-8 with $VISUAL, $EDITOR or vi\n"
    "  --export-ics FILE   write the schedules, personal events, events and plans as one\n"
    "              iCalendar file (- for standard output); what an import took from\n"
    "              elsewhere goes back as it came, with the edits made here\n"
    "  --export-vdir DIR   the same as one .ics file per item, named by its UID (khal,\n"
    "              vdirsyncer); DIR is made with the folders above it when missing\n"
    "  --import-ics FILE|DIR   add the events and to-dos of an .ics file (- for standard\n"
    "              input) or of a folder's .ics files, each where it fits: yearly events\n"
    "              into ZKM_EVET.DAT, weekly and monthly ones into ZKM_PEVT.DAT, other\n"
    "              series on each of their days; what is there already is not added again\n"
    "  --sync-vdir DIR   sync both ways with a folder of .ics files (vdirsyncer): new,\n"
    "              changed and removed items go both ways, an item changed on both sides\n"
    "              is kept twice; the event file is sent and never written. A sync that\n"
    "              would remove more than half of the items synced last (and more than\n"
    "              three) on either side removes nothing, unless --force-delete is given\n"
    "  --check-config   name the lines of ZK.DEF and ZKMENU.DAT that neither program reads\n"
    "              (a misspelt key, a second line of a key, a line after a list's last\n"
    "              entry), as FILE:LINE: KEY: why\n"
    "  -h, --help     print this and end\n"
    "  -V, --version  print the version and end\n"
    "\n"
    "Exit status: 0 when everything was written, 1 when a change did not reach its file,\n"
    "an import or a sync refused an item or could not read a file, or the output could\n"
    "not be written, 2 for an unknown option. --check-config ends with 1 when it named a\n"
    "line, else 0.\n";

constexpr char kVersion[] = "zkmanag (ZK organiser for Linux) 1.0, screens of ZKmanager ver1.84\n";

int agenda_option(int argc, const char* const* argv, int at) {
    AgendaRange range;
    if (at + 1 < argc && !parse_agenda_start(argv[at + 1], range)) {
        std::fprintf(stderr, "zkmanag: --agenda wants a date as YYYY-MM-DD, not %s\n",
                     argv[at + 1]);
        return 2;
    }
    if (at + 2 < argc) {
        char* end = nullptr;
        const long days = std::strtol(argv[at + 2], &end, 10);
        if (end == argv[at + 2] || *end != '\0' || days < 1 || days > 3660) {
            std::fprintf(stderr, "zkmanag: --agenda wants 1 to 3660 days, not %s\n", argv[at + 2]);
            return 2;
        }
        range.days = static_cast<int>(days);
    }
    if (at + 3 < argc) {
        std::fprintf(stderr, "zkmanag: --agenda takes a date and a number of days, not %s\n",
                     argv[at + 3]);
        return 2;
    }
    return print_agenda(range);
}

constexpr char kProgram[] = "zkmanag";

constexpr LongOption kOptions[] = {
    {"--help", HomeUse::kNone,
     [](int, const char* const*, int) { return print_text(kProgram, kUsage); }},
    {"--version", HomeUse::kNone,
     [](int, const char* const*, int) { return print_text(kProgram, kVersion); }},
    {"--agenda", HomeUse::kReads, agenda_option},
    {"--sheet", HomeUse::kReads, sheet_option},
    {"--edit-events", HomeUse::kWrites,
     [](int, const char* const*, int) { return edit_events_in_utf8(); }},
    {"--export-ics", HomeUse::kReads, path_option<kProgram, export_ics>},
    {"--export-vdir", HomeUse::kReads, path_option<kProgram, export_vdir>},
    {"--import-ics", HomeUse::kWrites, path_option<kProgram, import_ics>},
    {"--sync-vdir", HomeUse::kWrites, sync_option<kProgram, sync_vdir>},
    {"--force-delete", HomeUse::kWrites, sync_option<kProgram, sync_vdir>},
    {"--check-config", HomeUse::kNone,
     [](int, const char* const*, int) { return check_config_files(kProgram); }},
};

}  // namespace

CommandLineRun run_manager_options(int argc, const char* const* argv) {
    return run_long_options(kProgram, argc, argv, kOptions, [] {
        config_reset();
        read_zk_def();
        read_manager_menu(nullptr);
    });
}
