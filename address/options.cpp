#include "options.h"

#include <array>

#include "book.h"
#include "config.h"
#include "dos_options.h"
#include "program_state.h"
#include "sjis.h"

namespace {

AddressOptions g_options;
const bool kStateReset = register_state_reset(address_options_reset);

void set_search_text(const char* text) {
    g_options.start_mode = kStartNameSearch;
    sjis_copy(g_options.search_text, sizeof g_options.search_text,
              sjis_from_argument(text).c_str());
}

// "S" with a number dials it at once; "T" opens the dial list.
void set_telephone_number(const char* text) {
    g_options.start_mode = kStartTelephone;
    g_options.number_given = true;
    sjis_copy(g_options.number, sizeof g_options.number, sjis_from_argument(text).c_str());
}

void set_data_path(const char* text) {
    address_book& b = book();
    b.explicit_path = true;
    b.path = text;
}

const std::array<DosOption, 8> kOptions{{
    {'[', [](const char*) { g_options.started_by_manager = true; }},
    {'@', [](const char*) { g_options.keep_graphics = true; }},
    {'A', set_search_text},
    {'D', set_data_path},
    {'G', [](const char*) { set_flat_frames(); }},
    {'P', [](const char*) { g_options.start_mode = kStartPager; }},
    {'S', set_telephone_number},
    {'T',
     [](const char*) {
         g_options.start_mode = kStartTelephone;
         g_options.number_given = false;
     }},
}};

}  // namespace

AddressOptions& address_options() {
    return g_options;
}

void address_options_reset() {
    g_options = AddressOptions{};
}

void parse_address_command_line(int argc, const char* const* argv) {
    apply_dos_options(argc, argv, kOptions);
}
