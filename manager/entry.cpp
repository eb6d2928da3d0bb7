// Entry operations on the personal schedule and personal event images, in the wide dialog box.
// Records of the lists are checked against their image before use, so that a stale or
// out-of-range record is reported as missing data instead of touching another line.
#include "entry.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "config.h"
#include "console.h"
#include "lineedit.h"
#include "listed.h"
#include "mode_state.h"

namespace {

constexpr int kFieldColumn = 11;
constexpr int kFieldLine = 14;
constexpr int kFieldWidth = 60;
constexpr int kEditBufferSize = 80;

constexpr const char* kDataNotFound = " Data Cannot be Found!!   Please Hit anykey..";

constexpr int kMonthly = 0;
constexpr int kWeekly = 1;

// The list a side acts on and the image behind it.
struct SideList {
    const listed_entry* records;
    int count;
    int image;
};

SideList side_list(int side) {
    ListedEntries& l = listed();
    if (side == 1) return {l.events, l.events_listed, kImagePersonalEvent};
    return {l.personal, l.personal_loaded, kImageSchedule};
}

// The record at index when it names a line of its image, else nullptr.
const listed_entry* chosen_record(const SideList& list, int index) {
    if (index < 0 || index >= list.count) return nullptr;
    const listed_entry* record = &list.records[index];
    return line_in_image(list.image, record->offset) ? record : nullptr;
}

// A key as the operations take it: clicked when beeps are on, with the typeahead discarded.
uint8_t take_accepted_scan() {
    const uint16_t key = key_wait();
    key_accept();
    return static_cast<uint8_t>(key >> 8);
}

void show_title(const char* title) {
    txt_print(14, 12, kYellow, title, kNoEffect);
}

// The key of a new or edited line of the side; repeat is the personal event's kind.
void side_key(int side, int repeat, char* key) {
    const Date date = operation_date();
    if (side == 0) {
        format_day_key(key, kKeySize, date.year, date.month, date.day);
    } else if (repeat == kMonthly) {
        format_monthly_key(key, kKeySize, date.day);
    } else {
        format_weekly_key(key, kKeySize, date.weekday);
    }
}

// Edits field (a buffer of at least kFieldWidth bytes) under the key; true when finished
// with RETURN.
bool type_value(const char* key, char* field) {
    txt_print(33, 12, kCyan, key, kNoEffect);
    input_begin(kFieldColumn, kFieldLine);
    const int finished = line_input(kFieldColumn, kFieldLine, field, kFieldWidth, 0, 0);
    input_end();
    return finished == 1;
}

void refuse_full_image() {
    txt_print(14, 14, kYellow, kDateOverMessage, kNoEffect);
    if (config().beeps_on) beep_long();
    key_wait();
}

// The selection of the repeat-kind chooser: reverse video over its label.
struct RepeatLabel {
    int first_column, last_column;
};
constexpr RepeatLabel kRepeatLabels[] = {{48, 57}, {61, 70}};

void show_repeat_choice(int choice) {
    for (int k = kMonthly; k <= kWeekly; ++k) {
        const RepeatLabel& label = kRepeatLabels[k];
        txt_attr(label.first_column, 12, label.last_column, 12, kWhite,
                 k == choice ? kReverse : kNoEffect);
    }
}

enum class RepeatAction { Toggle, Choose, Cancel };

struct RepeatKey {
    uint8_t scan;
    RepeatAction action;
};

constexpr RepeatKey kRepeatKeys[] = {
    {kScanLeft, RepeatAction::Toggle},   {kScanRight, RepeatAction::Toggle},
    {kScanReturn, RepeatAction::Choose}, {kScanEsc, RepeatAction::Cancel},
    {kScanBs, RepeatAction::Cancel},     {kScanQ, RepeatAction::Cancel},
};

}  // namespace

Date operation_date() {
    return mode_state().moved_date ? date_state().normalised : date_state().today;
}

void clear_clipboard() {
    ModeState& mode = mode_state();
    mode.clipboard_full = false;
    std::memset(mode.clipboard, 0, sizeof mode.clipboard);
    txt_clear(3, 2, 4, 2);
}

int wait_yes_no() {
    for (;;) {
        const int answer = yes_no_answer(take_accepted_scan());
        if (answer >= 0) return answer;
    }
}

void make_entry_line(const char* key, const char* separator, const char* value,
                     uint8_t line[kLineSize]) {
    char text[kLineText + 1] = {};
    std::size_t used = 0;
    for (const char* part : {key, separator, value}) {
        sjis_copy(text + used, sizeof text - used, part, sizeof text);
        used = std::strlen(text);
    }
    make_line(text, line);
}

bool line_in_image(int index, int offset) {
    const FileImage& image = file_image(index);
    return image.buffer != nullptr && offset >= 0 && offset % kLineSize == 0 &&
           offset + kLineSize <= image.used;
}

int ask_repeat_kind() {
    txt_print(49, 12, kWhite, "Monthly", kNoEffect);
    txt_print(62, 12, kWhite, "Weekly", kNoEffect);
    int choice = kMonthly;
    show_repeat_choice(choice);
    for (;;) {
        const uint8_t scan = take_accepted_scan();
        for (const RepeatKey& k : kRepeatKeys) {
            if (k.scan != scan) continue;
            if (k.action == RepeatAction::Choose) return choice;
            if (k.action == RepeatAction::Cancel) return -1;
            choice = kWeekly - choice;
            show_repeat_choice(choice);
        }
    }
}

namespace {

void append_entry(int image, const char* key, const char* value) {
    uint8_t line[kLineSize];
    make_entry_line(key, " ", value, line);
    append_line(image, line);
}

// The copied entry as a new personal schedule line of the day. The clipboard is emptied
// whether the line fits or not.
int paste_entry() {
    const SideList list = side_list(0);
    if (!image_has_room(list.image)) {
        const WideBox box(0);
        clear_clipboard();
        refuse_full_image();
        return 0;
    }
    char value[kFieldWidth] = {};
    sjis_copy(value, sizeof value, mode_state().clipboard, kClipboardSize);
    char key[kKeySize] = {};
    side_key(0, kMonthly, key);
    clear_clipboard();
    append_entry(list.image, key, value);
    return 1;
}

}  // namespace

int input_entry(int side) {
    if (mode_state().clipboard_full) return paste_entry();
    const SideList list = side_list(side);
    char key[kKeySize] = {};
    char value[kFieldWidth] = {};
    {
        const WideBox box(0);
        show_title("Input Mode");
        if (!image_has_room(list.image)) {
            refuse_full_image();
            return 0;
        }
        const int repeat = side == 1 ? ask_repeat_kind() : kMonthly;
        if (repeat < 0) return 0;
        side_key(side, repeat, key);
        if (!type_value(key, value)) return 0;
    }
    append_entry(list.image, key, value);
    return 1;
}

int edit_entry(int side, int index) {
    const WideBox box(0);
    show_title("Edit Mode");
    const SideList list = side_list(side);
    const listed_entry* record = chosen_record(list, index);
    if (record == nullptr) {
        show_message("Edit Mode", kDateNotFoundMessage);
        return 0;
    }
    char key[kKeySize] = {};
    side_key(side, record->kind == 0 ? kMonthly : kWeekly, key);
    const char* stored = record->text;
    const char* end = record->text + sizeof record->text;
    while (stored < end && (*stored == ' ' || *stored == '\t')) ++stored;
    char field[kEditBufferSize] = {};
    sjis_copy(field, sizeof field, stored, static_cast<std::size_t>(end - stored));
    // The blanks that pad the stored line are no part of the text.
    for (std::size_t n = std::strlen(field); n > 0 && field[n - 1] == ' '; --n) field[n - 1] = '\0';
    const std::string before = field;
    // An edit left as it was changes nothing: the line keeps every byte.
    if (!type_value(key, field) || before == field) return 0;
    uint8_t line[kLineSize];
    make_entry_line(key, " ", field, line);
    replace_line(list.image, record->offset, line);
    return 1;
}

int delete_entry(int side, int index) {
    const WideBox box(1);
    show_title("Delete Mode");
    const SideList list = side_list(side);
    const listed_entry* record = chosen_record(list, index);
    if (record == nullptr) {
        show_message("Delete Mode", kDateNotFoundMessage);
        return 0;
    }
    txt_print(33, 12, kYellow, sj(kDeleteQuestion), kNoEffect);
    char text[sizeof record->text + 1] = {};
    sjis_copy(text, sizeof text, record->text, sizeof record->text);
    txt_print(11, 14, kWhite, text, kNoEffect);
    const int yes = wait_yes_no();
    if (yes) delete_line(list.image, record->offset);
    return yes;
}

int copy_entry(int index) {
    ListedEntries& l = listed();
    if (index < 0 || index >= l.personal_loaded) {
        message_box("Copy Mode", kDataNotFound);
        return 0;
    }
    ModeState& mode = mode_state();
    std::memset(mode.clipboard, 0, sizeof mode.clipboard);
    // The display copy starts with the blank after the key; the clipboard holds the text as
    // shown. Only whole characters are kept, so a paste never ends in half a character.
    const char* shown = l.personal_display[index] + 1;
    char kept[kClipboardSize + 1] = {};
    sjis_copy(kept, sizeof kept, shown, sizeof l.personal_display[index] - 1);
    std::memcpy(mode.clipboard, kept, std::strlen(kept));
    mode.clipboard_full = true;
    txt_print(3, 2, kYellow, sj("★"), kNoEffect);
    return 1;
}
