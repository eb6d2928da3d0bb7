#include "command_line.h"

#include <cstdio>

#include "config.h"
#include "config_check.h"
#include "vcard_exchange.h"
#include "vdir_sync.h"

namespace {

constexpr char kUsage[] =
    "Usage: zkmadd [/D<address file>] [/A<name> | /S<number> | /T | /P] [/G]\n"
    "       zkmadd --export-vcf FILE | --export-vdir DIR | --import-vcf FILE|DIR\n"
    "       zkmadd --sync-vdir DIR [--force-delete]\n"
    "       zkmadd --check-config\n"
    "       zkmadd -h | --help | -V | --version\n"
    "\n"
    "The ZK address book: cards of reading, name, postcode, two telephone numbers, address and\n"
    "note in ZKMADD.DAT in the home directory ($ZK_HOME, else ~/.local/share/zk), with a\n"
    "Hayes modem dialer ($ZK_SERIAL) and numeric pager messages.\n"
    "\n"
    "  /D<file>    use this address file instead of ZKMADD.DAT ($ZKM_ADD does the same)\n"
    "  /A<name>    start on the card whose name holds the text\n"
    "  /S<number>  dial the number at once, then end\n"
    "  /T          open the dial list, then end\n"
    "  /P          send a pager message, then end\n"
    "  /G          flat frames\n"
    "  --export-vcf FILE   write the cards (- for standard output): those imported as they\n"
    "              came, with the edits made here; the others as vCard 3.0\n"
    "  --export-vdir DIR   the same as one .vcf file per card, named by its UID (khard); DIR\n"
    "              is made with the folders above it when missing\n"
    "  --import-vcf FILE|DIR   add the cards (vCard 2.1, 3.0 or 4.0) of a file (- for standard\n"
    "              input) or of a folder's .vcf files; a card the book holds already is not\n"
    "              added again\n"
    "  --sync-vdir DIR   sync both ways with a folder of .vcf files (vdirsyncer): new,\n"
    "              changed and removed cards go both ways, a card changed on both sides\n"
    "              is kept twice. A sync that would remove more than half of the cards\n"
    "              synced last (and more than three) on either side removes nothing,\n"
    "              unless --force-delete is given\n"
    "  --check-config   name the lines of ZK.DEF and ZKMENU.DAT that neither program reads\n"
    "              (a misspelt key, a second line of a key, a line after a list's last\n"
    "              entry), as FILE:LINE: KEY: why\n"
    "  -h, --help     print this and end\n"
    "  -V, --version  print the version and end\n"
    "\n"
    "Exit status: 0 when everything was written, 1 when a change did not reach its file,\n"
    "an import or a sync refused a card or could not read a file, or the output could not\n"
    "be written, 2 for an unknown option. --check-config ends with 1 when it named a line,\n"
    "else 0.\n";

constexpr char kVersion[] = "zkmadd (ZK organiser for Linux) 1.0, screens of Zanto_Card ver1.83a\n";

constexpr char kProgram[] = "zkmadd";

constexpr LongOption kOptions[] = {
    {"--help", HomeUse::kNone,
     [](int, const char* const*, int) { return print_text(kProgram, kUsage); }},
    {"--version", HomeUse::kNone,
     [](int, const char* const*, int) { return print_text(kProgram, kVersion); }},
    {"--export-vcf", HomeUse::kReads, path_option<kProgram, export_vcf>},
    {"--export-vdir", HomeUse::kReads, path_option<kProgram, export_vcard_vdir>},
    {"--import-vcf", HomeUse::kWrites, path_option<kProgram, import_vcf>},
    {"--sync-vdir", HomeUse::kWrites, sync_option<kProgram, sync_card_vdir>},
    {"--force-delete", HomeUse::kWrites, sync_option<kProgram, sync_card_vdir>},
    {"--check-config", HomeUse::kNone,
     [](int, const char* const*, int) { return check_config_files(kProgram); }},
};

}  // namespace

CommandLineRun run_address_options(int argc, const char* const* argv) {
    return run_long_options(kProgram, argc, argv, kOptions, [] {
        config_reset();
        read_zk_def();
        read_address_menu();
    });
}
