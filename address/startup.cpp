#include "startup.h"

#include <cstring>

#include "book.h"
#include "card_view.h"
#include "config.h"
#include "console.h"
#include "dialer.h"
#include "file_notice.h"
#include "main_screen.h"
#include "options.h"
#include "pager.h"
#include "search.h"
#include "vcard_exchange.h"

namespace {

constexpr int kNameField = 2;

// The telephone and pager start modes: the mode, then straight to the exit sequence.
void run_start_mode() {
    const AddressOptions& options = address_options();
    key_accept();
    if (options.start_mode == kStartPager) {
        pager_mode();
        return;
    }
    if (!options.number_given) {
        telephone(kDialFromList);
        return;
    }
    load_current_record();
    std::strcpy(book().record.fields[kTel1], options.number);
    telephone(kDialTel1);
}

void prepare_screen() {
    const AddressOptions& options = address_options();
    if (!options.started_by_manager) screen_force_25();
    cursor_show(0);
    fkey_line_show(0);
    fep_open();
    if (!options.keep_graphics) gr_prepare();
    gr_on();
    gr_page_show(0);
    gr_page_draw(0);
    gr_clear(0);
    txt_clear(1, 1, 80, 25);
    palette_load();
}

void shut_screen_down() {
    const bool keep = address_options().keep_graphics;
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    if (!keep) gr_restore_system();
    cursor_move(1, 1);
    // Whatever is still unwritten was either declined by the user or has a rescue file.
    book().modified = false;
    close_address_book();
    if (!keep) {
        fkey_line_show(1);
        cursor_show(1);
    }
    if (!address_options().started_by_manager) screen_restore_lines();
    console_keys_restore();
    break_keys_restore();
    if (keep) {
        gr_page_show(1);
        gr_page_draw(1);
        gr_clear(0);
    }
}

bool ask_to_write() {
    const StandardBox box;
    txt_print(34, 11, kYellow, "Write  mode", kNoEffect);
    txt_print(25, 13, kCyan, sj("データーを書き込みます   Yes/No"), kNoEffect);
    int answer = -1;
    while (answer < 0)
        answer = yes_no_answer(static_cast<uint8_t>(wait_key_with_clock(show_main_clock) >> 8));
    return answer == 1;
}

// Saves the book, and while that fails asks whether to try again or keep the changes in a
// rescue file; the failure message is on line 9, the choice under it.
void save_or_rescue() {
    while (!save_address_book()) {
        const address_book& b = book();
        if (ask_after_failed_save(b.file.path, b.save_error, 10) == FailedSave::kRetry) continue;
        rescue_failed_save(b.file.path, address_file_bytes(), b.file.base, 11);
        return;
    }
    forget_removed_cards();
}

// Asks before writing a modified book (writes it without asking in a start mode), then gives
// the screen, the keys and the input method back.
void leave_address_program() {
    key_flush();
    address_book& b = book();
    if (b.image != nullptr && b.modified) {
        const bool write = address_options().start_mode != kStartNone || ask_to_write();
        if (write) save_or_rescue();
    }
    shut_screen_down();
    fep_close();
}

}  // namespace

int run_address_program(int argc, const char* const* argv) {
    console_set_program(ConsoleProgram::Address);
    break_keys_off();
    console_keys_set();
    make_home_directory();  // on the first start, before anything is read from it
    config_reset();
    read_zk_def();
    parse_address_command_line(argc, argv);
    read_address_menu();
    set_end_rescue(rescue_address_book);
    if (const std::string path = address_file_path(); !path.empty())
        offer_rescue_files({{path, &address_file_kind()}});
    if (!open_address_book()) {
        tell_book_unusable();
        leave_address_program();
        return any_unsaved_change() ? 1 : 0;
    }
    if (config().current_drive) dir_change(home_directory());
    prepare_screen();
    book().current = 0;
    const int start_mode = address_options().start_mode;
    if (start_mode == kStartTelephone || start_mode == kStartPager) {
        run_start_mode();
        leave_address_program();
        return any_unsaved_change() ? 1 : 0;
    }
    if (start_mode == kStartNameSearch) {
        if (config().beeps_on) beep_short();
        key_flush();
        if (search_field(kNameField) != 1) book().current = 0;
    }
    load_current_record();
    run_main_screen();
    leave_address_program();
    return any_unsaved_change() ? 1 : 0;
}
