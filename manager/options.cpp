#include "options.h"

#include <array>
#include <cstring>

#include "config.h"
#include "dos_options.h"
#include "mode_state.h"
#include "services.h"
#include "sjis.h"

namespace {

void set_menu_path(const char* text) {
    ModeState& m = mode_state();
    m.menu_path_given = true;
    m.menu_path = text;
}

void set_search_text(const char* text) {
    ModeState& m = mode_state();
    m.start_mode = kModeSearch;
    sjis_copy(m.search_text, sizeof m.search_text, sjis_from_argument(text).c_str());
}

const std::array<DosOption, 9> kOptions{{
    {'@', [](const char*) { mode_state().handover = true; }},
    {'G', [](const char*) { set_flat_frames(); }},
    {'M', set_menu_path},
    {'T', [](const char*) { mode_state().start_mode = kModeToday; }},
    {'W', [](const char*) { mode_state().start_mode = kModeWeekly; }},
    {'O', [](const char*) { mode_state().start_mode = kModeMonthly; }},
    {'P', [](const char*) { mode_state().start_mode = kModePlan; }},
    {'S', set_search_text},
    {'[', [](const char*) { mode_state().keep_lines = true; }},
}};

}  // namespace

void parse_command_line(int argc, const char* const* argv) {
    apply_dos_options(argc, argv, kOptions);
}
