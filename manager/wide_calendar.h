// The wide calendar of the main menu: four months from the month before the calendar month,
// on graphics page 1, over the saved text screen.
#pragma once

// Shows the four months until a key is pressed, then gives back the text screen, graphics
// page 0 and the calendar date as they were.
void show_wide_calendar();
