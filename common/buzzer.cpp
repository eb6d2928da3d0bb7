#include "buzzer.h"

#include "config.h"
#include "current_frontend.h"
#include "keys.h"

void beep_long() {
    if (config().beeps_on) beep_drawing_done();
}

void beep_drawing_done() {
    pc98::frontend().beep_long();
}

void beep_short() {
    pc98::frontend().beep_short();
}

void key_click() {
    if (config().beeps_on) beep_short();
}

void key_accept() {
    key_click();
    key_flush();
}

void beep_tone_2k() {
    pc98::frontend().beep_tone_2k();
}
