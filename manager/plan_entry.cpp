#include "plan_entry.h"

#include <cstring>
#include <string>

#include "config.h"
#include "console.h"
#include "entry.h"
#include "lineedit.h"
#include "listed.h"
#include "store.h"

namespace {

constexpr int kPlanLine = 9;
constexpr int kFieldColumn = 11;
constexpr int kFieldWidth = 64;

// Shows a refusal on the plan line until a key is pressed.
void refuse(int colour, const char* text) {
    txt_print(14, kPlanLine, colour, text, kNoEffect);
    if (config().beeps_on) beep_long();
    key_wait();
    txt_clear(14, kPlanLine, 75, kPlanLine);
}

const listed_entry* chosen_plan(int index) {
    ListedEntries& l = listed();
    if (index < 0 || index >= l.plans_listed) return nullptr;
    const listed_entry* record = &l.plans[index];
    return line_in_image(kImagePlan, record->offset) ? record : nullptr;
}

const listed_entry* chosen_plan_or_refuse(int index) {
    const listed_entry* record = chosen_plan(index);
    if (record == nullptr) refuse(kRed, kDateNotFoundMessage);
    return record;
}

bool type_plan(char* field) {
    input_begin(kFieldColumn, kPlanLine);
    const int finished = line_input(kFieldColumn, kPlanLine, field, kFieldWidth, 0, 0);
    input_end();
    return finished == 1;
}

void make_plan_line(const char* text, uint8_t line[kLineSize]) {
    const FileImage& image = file_image(kImagePlan);
    char key[sizeof image.key[0] + 1] = {};
    sjis_copy(key, sizeof key, image.key[0], sizeof image.key[0]);
    make_entry_line(key, "", text, line);
}

}  // namespace

int input_plan_entry() {
    if (!image_has_room(kImagePlan)) {
        refuse(kYellow, kDateOverMessage);
        return 0;
    }
    char field[kFieldWidth] = {};
    if (!type_plan(field)) return 0;
    uint8_t line[kLineSize];
    make_plan_line(field, line);
    append_line(kImagePlan, line);
    return 1;
}

int edit_plan_entry(int index) {
    const listed_entry* record = chosen_plan_or_refuse(index);
    if (record == nullptr) return 0;
    char field[sizeof record->text + 1] = {};
    sjis_copy(field, sizeof field, record->text, sizeof record->text);
    // The blanks that pad the stored line are no part of the text.
    for (std::size_t n = std::strlen(field); n > 0 && field[n - 1] == ' '; --n) field[n - 1] = '\0';
    const std::string before = field;
    // A plan left as it was changes nothing: the line keeps every byte.
    if (!type_plan(field) || before == field) return 0;
    uint8_t line[kLineSize];
    make_plan_line(field, line);
    replace_line(kImagePlan, record->offset, line);
    return 1;
}

int delete_plan_entry(int index) {
    const listed_entry* record = chosen_plan_or_refuse(index);
    if (record == nullptr) return 0;
    txt_print(14, kPlanLine, kYellow, sj(kDeleteQuestion), kNoEffect);
    if (!wait_yes_no()) return 0;
    delete_line(kImagePlan, record->offset);
    return 1;
}
