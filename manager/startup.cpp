#include "startup.h"

#include <cstdio>
#include <cstring>

#include "calendar.h"
#include "config.h"
#include "console.h"
#include "loader_link.h"
#include "mode_loop.h"
#include "mode_state.h"
#include "old_data.h"
#include "options.h"
#include "store.h"
#include "today.h"

namespace {

constexpr int kStatusRestart = 2;

int refuse_direct_start() {
    beep_long();
    txt_print(25, 9, kRed, sj("ZKMANAG.EXEが直接起動されました"), kNoEffect);
    txt_print(25, 10, kRed, sj("ZKMANAG.COMから、起動してください・・"), kNoEffect);
    txt_print(25, 12, kWhite, "Please Hit Anykey.", kNoEffect);
    key_wait();
    return 1;
}

const char* file_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// A file with more lines than its image takes was loaded only in part; the rest is written
// back unchanged, but the user should know that its last lines are not shown.
void tell_overflowed_file(int index) {
    // Wide enough for any path, then cut to the box.
    char title[kPathBufferSize + 16];
    std::snprintf(title, sizeof title, "Load Mode  %s", file_name(file_image(index).path.c_str()));
    sjis_cut(title, 60);
    char notice[64] = " File Too Large!!  Rest Kept.   Please Hit anykey..";
    if (!config().dos_limits)
        std::snprintf(notice, sizeof notice, " Over %d Lines!!  Rest Kept.  Please Hit anykey..",
                      image_line_limit(index));
    message_box(title, notice);
}

// Files that exist but cannot be used whole are named, with the reason, before anything else;
// then the files whose images hold only their first lines.
void tell_files_not_held_whole() {
    for (int i = 0; i < kImages; ++i)
        if (store().files[i].refused) tell_refused_file(store().files[i], 9);
    for (int i = 0; i < kImages; ++i)
        if (!store().files[i].refused && image_overflowed(i)) tell_overflowed_file(i);
}

void prepare_graphics() {
    if (mode_state().handover) {
        // The previous program of the suite left the plane running.
        gr_page_show(0);
        gr_page_draw(0);
        gr_clear(0);
        gr_on();
    } else {
        gr_prepare();
        gr_on();
        gr_page_show(0);
        gr_page_draw(0);
        gr_clear(0);
    }
    palette_load();
}

void prepare_screen() {
    const ModeState& m = mode_state();
    if (!m.keep_lines) screen_force_25();
    cursor_show(0);
    fkey_line_show(0);
    fep_open();
    txt_clear(1, 1, 80, 25);
    prepare_graphics();
}

// The view of the start mode is entered on today's date.
void select_today_for_start() {
    DateState& d = date_state();
    take_system_date();
    d.calendar = d.today;
    select_day(d.shown, 1);
    key_accept();
}

}  // namespace

int run_manager(int argc, const char* const* argv) {
    console_set_program(ConsoleProgram::Manager);
    const int loader = check_loader();
    if (loader == 0) return refuse_direct_start();
    break_keys_off();
    make_home_directory();  // on the first start, before anything is read from it
    console_keys_set();
    config_reset();
    read_zk_def();
    parse_command_line(argc, argv);
    if (loader == kStatusRestart) restore_state();
    const ModeState& m = mode_state();
    read_manager_menu(m.menu_path_given ? m.menu_path.c_str() : nullptr);
    start_old_data_mode();
    load_schedule_files();
    set_end_rescue(rescue_schedule_images);
    if (config().current_drive) dir_change(home_directory());
    prepare_screen();
    if (offer_rescue_files(schedule_rescue_targets())) load_schedule_files();
    tell_files_not_held_whole();
    if (m.start_mode != 0) select_today_for_start();
    run_mode_loop();
    return any_unsaved_change() ? 1 : 0;
}
