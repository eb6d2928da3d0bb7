// Waiting as the views wait: the screen is presented first and the serial port is served
// meanwhile; nothing here spins.
#pragma once

// Sleeps until something happens: a key, a byte from the serial port, a resize, the next
// whole second while a clock is shown, or timeout_ms when that is not negative and comes
// first. Returns at once when keys are already waiting.
void wait_for_input(int timeout_ms = -1);

// Sleeps for ms milliseconds; keys typed meanwhile stay queued.
void sleep_ms(int ms);
