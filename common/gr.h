// The graphics plane: 640 x 400 pixels in 16 palette colours, two pages.
#pragma once

#include <cstdint>

void gr_box(int x1, int y1, int x2, int y2, int colour);
void gr_frame(int x1, int y1, int x2, int y2, int left, int top, int right, int bottom);
void gr_line(int x1, int y1, int x2, int y2, int colour);
void gr_pattern(int byte_column, int pixel_row, const uint8_t* pattern, int width, int height,
                int colour);
void gr_clear(int half);
void palette_set(int index, int red, int green, int blue);
void palette_load();
void gr_prepare();
void gr_on();
void gr_off();
void gr_page_show(int page);
void gr_page_draw(int page);
void gr_restore_system();

int gr_save(int x1, int y1, int x2, int y2);
void gr_restore();
// Frees the save slot without putting it back, as a program starts with it.
void gr_slot_reset();
