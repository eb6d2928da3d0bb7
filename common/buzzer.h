// The buzzer: the beeps and the click of an accepted key, as the configuration wants them.
#pragma once

// The long beep; with beeps off (no B+ in ZK.DEF) nothing, whatever the screen is telling.
void beep_long();
// The long beep that ends a finished drawing of the monthly and plan views: those rang it
// whatever the setting.
void beep_drawing_done();
void beep_short();
// The click of an accepted key, when the configuration has beeps on.
void key_click();
// A key was accepted: the click, then the typeahead discarded.
void key_accept();
void beep_tone_2k();
