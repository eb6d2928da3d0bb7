#include "edit.h"

#include <algorithm>
#include <cstdint>

#include "book.h"
#include "card_view.h"
#include "config.h"
#include "console.h"
#include "lineedit.h"

namespace {

enum class Accept { Clear, Set, Keep };

// What the form editor's result does: to the accepted flag, and to the field (0 stops).
struct FieldExit {
    uint16_t result;
    Accept accept;
    int step;
};

constexpr FieldExit kExits[] = {
    {0, Accept::Clear, 0},
    {1, Accept::Set, 1},
    {0x3D00, Accept::Set, 1},
    {0x3A00, Accept::Keep, -1},
};
constexpr FieldExit kOtherKey{0, Accept::Keep, 1};

const FieldExit& exit_of(uint16_t result) {
    for (const FieldExit& e : kExits)
        if (e.result == result) return e;
    return kOtherKey;
}

// Edits the fields from Read on; true when the record is to be kept.
bool edit_fields() {
    address_record& r = book().record;
    bool accepted = false;
    int k = 0;
    while (k < kFields) {
        const CardField& f = kCardFields[static_cast<std::size_t>(k)];
        // A stored text longer than the field stays as it is unless something is typed into it.
        char* text = r.fields[k];
        if (f.japanese) input_begin(f.column, f.line);
        const uint16_t result = form_input(f.column, f.line, text, editor_width(f), 0, 0);
        if (f.japanese) input_end();
        const FieldExit& e = exit_of(result);
        if (e.accept != Accept::Keep) accepted = e.accept == Accept::Set;
        if (e.step == 0) break;
        k = std::max(k + e.step, 0);
    }
    return accepted;
}

void tell_book_full() {
    beep_long();
    txt_print(16, 5, kRed, sj("ﾃﾞｰﾀｰ件数がｵｰﾊﾞｰしています"), kNoEffect);
    txt_print(16, 7, kWhite, "Please Hit Anykey.", kNoEffect);
    key_wait();
}

}  // namespace

void edit_record(int is_new) {
    const bool adding = is_new != 0 || !current_is_record();
    const bool began = adding && begin_new_record();
    bool accepted = false;
    if (adding && !began) {
        tell_book_full();
    } else {
        show_card_values();
        accepted = edit_fields();
    }
    cursor_show(0);
    if (!accepted && began) cancel_new_record();
    if (!accepted && !began) load_current_record();
    show_card_values();
    if (config().beeps_on) beep_long();
    if (accepted && adding) commit_new_record();
    if (accepted && !adding) store_current_record();
}

int delete_dialog(void (*show_clock)()) {
    const StandardBox box;
    txt_print(30, 11, kYellow, "Delete  mode", kNoEffect);
    if (end_offset() <= kRecordSize) {
        beep_long();
        txt_print(27, 13, kRed, sj("これ以上の削除はできません"), kNoEffect);
        txt_print(33, 14, kWhite, "Please Hit Anykey.", kNoEffect);
        key_wait();
        return 1;
    }
    txt_print(27, 13, kCyan, sj("ｱﾄﾞﾚｽ･ﾃﾞｰﾀｰを削除します"), kNoEffect);
    txt_print(33, 14, kWhite, "Yes/No", kNoEffect);
    for (;;) {
        const uint16_t key = wait_key_with_clock(show_clock);
        const int answer = yes_no_answer(static_cast<uint8_t>(key >> 8));
        if (answer < 0) continue;
        return answer == 1 ? 0 : 1;
    }
}
