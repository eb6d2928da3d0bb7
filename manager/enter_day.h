// The main menu's date prompt: the user types a date, which becomes the shown and selected day.
#pragma once

void enter_day();
