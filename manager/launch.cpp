#include "launch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "buzzer.h"
#include "calendar.h"
#include "config.h"
#include "entry_text.h"
#include "frames.h"
#include "gr.h"
#include "keys.h"
#include "listed.h"
#include "loader_link.h"
#include "mode_state.h"
#include "popup.h"
#include "print.h"
#include "services.h"
#include "sheet.h"
#include "shell_quote.h"
#include "sjis.h"
#include "store.h"
#include "txt.h"

namespace {

const uint8_t kEmptyBlock[kStateBlockSize] = {};

// Appends text cut at a whole character to command, which stays within limit bytes.
void append_text(char* command, std::size_t size, std::size_t limit, const char* text) {
    limit = std::min(limit, size - 1);
    std::size_t used = std::strlen(command);
    for (const char* p = text; *p;) {
        const std::size_t n = sjis_char_length(p);
        if (used + n > limit) break;
        std::memcpy(command + used, p, n);
        used += n;
        p += n;
    }
    command[used] = '\0';
}

const char* form_suffix(int form) {
    if (form != kFormSuite) return "";
    return config().flat_frames ? " /G /@" : " /@";
}

// The handover flag by form: the suite's programs take the graphics plane over as it is.
void apply_handover(int form) {
    if (form == kFormSuite) mode_state().handover = true;
    if (form == kFormApplication) mode_state().handover = false;
}

// What the quoted text of an entry may take, so that the form's options still fit the tail.
std::size_t argument_limit(int form) {
    return kCommandLimit - std::strlen(form_suffix(form));
}

const listed_entry* entry_at(int side, int index) {
    const ListedEntries& l = listed();
    if (index < 0) return nullptr;
    if (side == 0) return index < l.personal_loaded ? &l.personal[index] : nullptr;
    return index < l.events_listed ? &l.events[index] : nullptr;
}

uint16_t next_key() {
    const uint16_t key = key_wait();
    key_accept();
    return key;
}

// ---- The launches with an entry's bracketed text. ----

struct EntryText {
    bool found;
    const char* extract;
};

int launch_command(const EntryText& e) {
    mode_state().handover = false;
    char command[kLaunchBufferSize] = {};
    append_text(command, sizeof command, kCommandLimit, config().execute_command);
    if (e.found && e.extract[0])
        shell_quote_append(command, sizeof command, argument_limit(kFormPlain), e.extract, true);
    return launch_for_day(command, kFormPlain);
}

int launch_telephone(const EntryText& e) {
    if (!e.found) {
        message_box("Telephone Mode", " Tel number Cannot be Found!! Please Hit anykey..");
        return 0;
    }
    char command[kLaunchBufferSize] = "ZKMADD /[ /S";
    shell_quote_append(command, sizeof command, argument_limit(kFormSuite), e.extract, true);
    launch_for_day(command, kFormSuite);
    return 1;
}

int launch_address(const EntryText& e) {
    if (!e.found) {
        launch_for_day("ZKMADD /[ ", kFormSuite);
        return 1;
    }
    char command[kLaunchBufferSize] = "ZKMADD /[ /A";
    shell_quote_append(command, sizeof command, argument_limit(kFormSuite), e.extract, true);
    launch_for_day(command, kFormSuite);
    return 1;
}

struct EntryLaunch {
    bool telephone;  // only a number counts as found
    int (*run)(const EntryText&);
};

const std::array<EntryLaunch, 3> kEntryLaunches{{
    {false, launch_command},
    {true, launch_telephone},
    {false, launch_address},
}};

// ---- The print-file dialog. ----

struct PrintFile {
    int kind;  // the sheet whose file it is
    const char* label;
    int label_column;
    int first, last;  // the selection bar
};

const std::array<PrintFile, 2> kPrintFiles{{
    {kSheetMonthly, "Monthly", 49, 48, 57},
    {kSheetWeekly, "Weekly", 62, 61, 70},
}};

void show_print_selection(const std::array<bool, 2>& exists, int selected) {
    for (std::size_t i = 0; i < kPrintFiles.size(); ++i) {
        if (!exists[i]) continue;
        const PrintFile& f = kPrintFiles[i];
        txt_attr(f.first, 12, f.last, 12, kWhite,
                 static_cast<int>(i) == selected ? kReverse : kNoEffect);
    }
}

// ---- The application list window. ----

int last_application() {
    int last = -1;
    for (const ListEntry& e : config().applications) {
        if (!e.valid) break;
        ++last;
    }
    return last;
}

class ApplicationWindow {
  public:
    explicit ApplicationWindow(int last) : saved_({445, 218, 639, 374}, {45, 15, 76, 23}) {
        gr_box(447, 220, 607, 372, 0);
        frame_raised(447, 220, 607, 372);
        frame_sunken(451, 224, 603, 368);
        frame_raised(463, 236, 591, 352);
        groove_h(463, 256, 591, 256);
        txt_clear(56, 15, 76, 23);
        txt_print(61, 16, kCyan, "Appli List", kNoEffect);
        for (int i = 0; i <= last; ++i)
            txt_print(60, 17 + i, kWhite, config().applications[i].label, kNoEffect);
    }
    ~ApplicationWindow() {
        txt_clear(56, 15, 76, 23);
        gr_box(445, 218, 609, 374, 0);
        cursor_show(0);
    }
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

  private:
    const SavedUnder saved_;
};

void move_application_cursor(int from, int to) {
    txt_attr(59, 17 + from, 74, 17 + from, kWhite, kNoEffect);
    txt_attr(59, 17 + to, 74, 17 + to, kWhite, kReverse);
}

// The loader's command tail holds 127 bytes, and a cut path would name another file: a command
// that cannot take its path whole is refused, saying why.
int refuse_long_path() {
    message_box("Loader Command Tail: 127 Bytes", " Path Too Long for the Command!! Hit anykey..");
    return 0;
}

}  // namespace

int launch_program(const char* command, const uint8_t* state_block, int form) {
    char buffer[kLaunchBufferSize] = {};
    append_text(buffer, sizeof buffer, sizeof buffer - 1, command);
    append_text(buffer, sizeof buffer, sizeof buffer - 1, form_suffix(form));
    apply_handover(form);
    store_state_block(state_block, kStateBlockSize);
    return request_loader_command(buffer);
}

int launch_for_day(const char* command, int form) {
    ModeState& m = mode_state();
    DateState& dates = date_state();
    if (!m.moved_date) dates.normalised = dates.today;
    const Date& d = dates.normalised;
    uint8_t block[kStateBlockSize] = {};
    char digits[16];
    std::snprintf(digits, sizeof digits, "1%04d%02d%02d%d", d.year, d.month, d.day, d.weekday);
    std::memcpy(block, digits, 10);
    m.start_mode = kModeToday;
    m.old_data_mode = false;
    return launch_program(command, block, form);
}

int launch_with_entry_text(int side, int index, int kind) {
    if (kind < 0 || kind >= static_cast<int>(kEntryLaunches.size())) return 0;
    const EntryLaunch& launch = kEntryLaunches[static_cast<std::size_t>(kind)];
    char extract[kExtractSize] = {};
    const listed_entry* entry = entry_at(side, index);
    const bool found = entry && extract_bracketed(entry->text, launch.telephone, extract);
    return launch.run({found, extract});
}

int run_editor_on_events() {
    // Without a configured editor the user's own one edits the file in UTF-8, through the
    // manager's own conversion; a configured editor gets the Shift-JIS file itself.
    if (!config().editor[0])
        return launch_program("zkmanag-main --edit-events", kEmptyBlock, kFormPlain);
    char command[kLaunchBufferSize] = {};
    append_text(command, sizeof command, kCommandLimit, config().editor);
    append_text(command, sizeof command, kCommandLimit, " ");
    if (!shell_quote_append(command, sizeof command, kCommandLimit,
                            file_image(kImageEvent).path.c_str(), false))
        return refuse_long_path();
    return launch_program(command, kEmptyBlock, kFormPlain);
}

namespace {

// The PR_EXE dialog: the path of the chosen print file, or "".
std::string choose_print_file() {
    const WideBox box(0);
    txt_print(14, 12, kYellow, "PR_EXE  mode", kNoEffect);
    txt_print(14, 14, kYellow, sj("    印刷を行う、ファイルを選択してください"), kNoEffect);
    std::array<std::string, 2> paths{};
    std::array<bool, 2> exists{};
    for (std::size_t i = 0; i < kPrintFiles.size(); ++i) {
        paths[i] = sheet_file_path(kPrintFiles[i].kind, ".PRN");
        exists[i] = !paths[i].empty() && file_exists(paths[i].c_str());
    }
    if (!exists[0] && !exists[1]) {
        show_message("PR_EXE  mode", " Pr_File Cannot be Found!! Please Hit anykey..");
        return "";
    }
    for (std::size_t i = 0; i < kPrintFiles.size(); ++i)
        if (exists[i])
            txt_print(kPrintFiles[i].label_column, 12, kWhite, kPrintFiles[i].label, kNoEffect);
    int selected = exists[0] ? 0 : 1;
    show_print_selection(exists, selected);
    for (;;) {
        const int scan = next_key() >> 8;
        if ((scan == kScanLeft && exists[0]) || (scan == kScanRight && exists[1])) {
            selected = scan == kScanLeft ? 0 : 1;
            show_print_selection(exists, selected);
        } else if (scan == kScanReturn) {
            return paths[selected];
        } else if (scan == kScanEsc || scan == kScanBs || scan == kScanQ) {
            return "";
        }
    }
}

}  // namespace

int launch_print_file() {
    const std::string path = choose_print_file();
    if (path.empty()) return 0;
    char command[sizeof Config::pr_execute];
    std::memcpy(command, config().pr_execute, sizeof command);
    if (!shell_quote_append(command, sizeof command, kCommandLimit, path.c_str(), false))
        return refuse_long_path();
    launch_program(command, kEmptyBlock, kFormPlain);
    return 1;
}

int run_application_list() {
    const int last = last_application();
    if (last < 0) return -1;
    const ApplicationWindow window(last);
    int at = 0;
    move_application_cursor(0, 0);
    for (;;) {
        const int scan = next_key() >> 8;
        int to = at;
        if (scan == kScanUp) to = at == 0 ? last : at - 1;
        if (scan == kScanDown || scan == kScanSpace) to = at == last ? 0 : at + 1;
        if (scan == kScanUp || scan == kScanDown || scan == kScanSpace) {
            key_click();
            key_buffer_clear();
            move_application_cursor(at, to);
            at = to;
        } else if (scan == kScanReturn) {
            return at;
        } else if (scan == kScanEsc || scan == kScanBs || scan == kScanQ) {
            return -1;
        }
    }
}
