#include "mode_loop.h"

#include <array>

#include "confirm.h"
#include "debug_log.h"
#include "gr.h"
#include "keys.h"
#include "main_menu.h"
#include "mode_state.h"
#include "monthly.h"
#include "old_data.h"
#include "plan.h"
#include "popup.h"
#include "schedule_originals.h"
#include "search.h"
#include "services.h"
#include "store.h"
#include "today.h"
#include "txt.h"
#include "weekly.h"

namespace {

// Where each view's codes lead (codes 0 and -1 lead to the main menu before this is asked).
int after_today(int code) {
    return code == kModeWeekly || code == kModeMonthly || code == kModePlan ? code : kModeMenu;
}
int after_weekly(int code) {
    return code == kModeToday || code == kModeMonthly ? code : kModePlan;
}
int after_monthly(int code) {
    return code == kModeToday || code == kModeWeekly || code == kModePlan ? code : kModeSearch;
}
int after_plan(int code) {
    return code == kModeToday || code == kModeWeekly ? code : kModeMonthly;
}
int after_search(int code) {
    return code == 1 ? kModeToday : kModeMenu;
}

struct View {
    int mode;
    int (*run)();
    int (*next)(int code);
    bool ends_program;  // -1 while the start mode is set ends the program
};

const std::array<View, 5> kViews{{
    {kModeToday, run_today_mode, after_today, true},
    {kModeWeekly, run_weekly_mode, after_weekly, true},
    {kModeMonthly, run_monthly_mode, after_monthly, true},
    {kModePlan, run_plan_mode, after_plan, true},
    {kModeSearch, run_search, after_search, false},
}};

const View* view_of(int mode) {
    for (const View& v : kViews)
        if (v.mode == mode) return &v;
    return nullptr;
}

const char* mode_name(int mode) {
    switch (mode) {
        case kModeLeave:
            return "start";
        case kModeMenu:
            return "menu";
        case kModeToday:
            return "today";
        case kModeWeekly:
            return "weekly";
        case kModeMonthly:
            return "monthly";
        case kModePlan:
            return "plan";
        case kModeSearch:
            return "search";
        case kMenuEnd:
            return "end";
    }
    return "unknown";
}

void log_mode_change(int& shown, int next) {
    if (next != shown) debug_log("mode %s -> %s", mode_name(shown), mode_name(next));
    shown = next;
}

bool data_modified() {
    return file_image(kImageSchedule).modified || file_image(kImagePersonalEvent).modified ||
           file_image(kImagePlan).modified;
}

void shut_screen_down() {
    const ModeState& m = mode_state();
    txt_clear(1, 1, 80, 25);
    gr_clear(0);
    if (!m.handover) gr_restore_system();
    cursor_move(1, 1);
    release_images();
    if (!m.handover) {
        fkey_line_show(1);
        cursor_show(1);
    }
    if (!m.keep_lines) screen_restore_lines();
    break_keys_restore();
    console_keys_restore();
    if (m.handover) {
        // The next program of the suite starts from an empty display.
        gr_page_show(1);
        gr_page_draw(1);
        gr_clear(0);
    }
}

}  // namespace

void leave_program() {
    key_flush();
    if (mode_state().old_data_mode) {
        write_with_old_data();
    } else if (data_modified()) {
        if (mode_state().start_mode != 0) {
            write_schedule_files();
        } else {
            const StandardBox box;
            if (ask_confirmation(kConfirmWrite) == kAnswerYes) write_schedule_files();
        }
    }
    // Only what the files hold on disk tells which items are gone.
    if (!data_modified()) forget_removed_originals();
    shut_screen_down();
    fep_close();
}

void run_mode_loop() {
    ModeState& m = mode_state();
    int mode = m.start_mode != 0 ? m.start_mode : kModeMenu;
    int shown = kModeLeave;  // before the first view
    for (;;) {
        log_mode_change(shown, mode);
        if (mode == kModeMenu) {
            mode = run_main_menu();
            if (mode == kMenuEnd) break;
            continue;
        }
        const View* view = view_of(mode);
        if (!view) {
            m.start_mode = 0;
            mode = kModeMenu;
            continue;
        }
        const int code = view->run();
        if (!view->ends_program) {
            m.start_mode = 0;
            mode = view->next(code);
            continue;
        }
        if (code == kModeLeave && m.start_mode != 0) {
            mode = kMenuEnd;
            break;
        }
        m.start_mode = 0;
        mode = code == kModeMenu || code == kModeLeave ? kModeMenu : view->next(code);
    }
    log_mode_change(shown, mode);
    leave_program();
}
