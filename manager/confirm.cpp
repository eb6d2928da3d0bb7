#include "confirm.h"

#include <array>

#include "config.h"
#include "keys.h"
#include "mode_state.h"
#include "services.h"
#include "sjis.h"
#include "time_shown.h"
#include "txt.h"

namespace {

struct Question {
    int title_column;
    const char* title;
    int question_column;
    Utf8Literal question;
};

const std::array<Question, 4> kQuestions{{
    {34, "Quit  mode", 25, "ＺＫmanagerを終了します  Yes/No"},
    {34, "Write  mode", 25, "データーを書き込みます   Yes/No"},
    {34, "Normal mode", 25, "ｵｰﾙﾄﾞﾃﾞｰﾀｰを削除しますか   Yes/No"},
    {28, "Old data output  mode", 26, "削除を中止しますか   Yes/No"},
}};

// The old-data question has two texts, by the mode it would switch away from.
const Question& question_of(int kind) {
    if (kind == kConfirmOldData && mode_state().old_data_mode) return kQuestions[3];
    return kQuestions[static_cast<std::size_t>(kind < 0 || kind > 2 ? 0 : kind)];
}

}  // namespace

void show_clock() {
    show_time(63, 4, 68, 78);
}

uint16_t wait_key_with_clock() {
    return key_wait_accepted(show_clock);
}

int ask_confirmation(int kind) {
    const Question& q = question_of(kind);
    txt_print(q.title_column, 11, kYellow, q.title, kNoEffect);
    txt_print(q.question_column, 13, kCyan, sj(q.question), kNoEffect);
    for (;;) {
        const int answer = yes_no_answer(static_cast<uint8_t>(wait_key_with_clock() >> 8));
        if (answer >= 0) return answer == 1 ? kAnswerYes : kAnswerNo;
    }
}
