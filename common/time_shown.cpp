#include "time_shown.h"

#include "buzzer.h"
#include "config.h"
#include "keys.h"
#include "services.h"
#include "txt.h"

void clock_show(int column, int line) {
    int hour, minute, second;
    time_get(hour, minute, second);
    txt_put(column, line, clock_time_text());
}

void show_time(int label_column, int line, int clock_column, int last_column) {
    txt_print(label_column, line, config().time_color, "TIME", kNoEffect);
    clock_show(clock_column, line);
    txt_attr(clock_column, line, last_column, line, kCyan, kNoEffect);
}

uint16_t key_wait_accepted(void (*show)()) {
    uint16_t key = 0;
    do {
        show();
        key = key_poll();
    } while (key == 0);
    key_accept();
    return key;
}
