// The main key loop of the address book, on the record card (card_view.h).
#pragma once

// The main key loop until ESC, BS or Q, or until the book cannot be used any more.
void run_main_screen();
