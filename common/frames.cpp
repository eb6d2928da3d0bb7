/*
 * Draws bevelled frames from one-pixel rectangles whose left and top sides take one colour and
 * whose right and bottom sides take another, so that swapping light and dark turns a raised shape
 * into a sunken one. Beside the pixels, the shapes leave a drawing_note of their kind and corners.
 * gr_box calls drawings_erase_inside on what it fills, so the note of a filled area has to follow
 * the fill. Fixed screens are built from the same shapes, partly through tables that draw_frames
 * runs in order.
 */
#include "frames.h"

#include <array>

#include "config.h"
#include "drawings.h"
#include "gr.h"
#include "txt.h"

namespace {

// The six mode buttons of the main screen, two columns of three.
const std::array<PlacedFrame, 6> kModeButtons{{
    {button_off, 271, 92, 431, 116},
    {button_off, 271, 124, 431, 148},
    {button_off, 271, 156, 431, 180},
    {button_off, 447, 92, 607, 116},
    {button_off, 447, 124, 607, 148},
    {button_off, 447, 156, 607, 180},
}};

// The main screen frame around the buttons: what comes before them and what after.
const std::array<PlacedFrame, 10> kMainFrameTop{{
    {frame_panel, 15, 13, 39, 35},
    {frame_panel, 42, 13, 596, 35},
    {frame_panel, 599, 13, 624, 35},
    {frame_panel, 15, 44, 245, 68},
    {frame_panel, 15, 76, 245, 196},
    {frame_sunken, 16, 94, 244, 95},
    {frame_panel, 255, 44, 471, 68},
    {frame_panel, 479, 44, 623, 68},
    {frame_raised, 255, 76, 623, 196},
    {frame_sunken, 259, 80, 619, 192},
}};
const std::array<PlacedFrame, 6> kMainFrameBottom{{
    {frame_raised, 15, 204, 623, 388},
    {frame_sunken, 19, 208, 619, 384},
    {frame_panel, 31, 220, 311, 244},
    {frame_panel, 31, 252, 311, 372},
    {frame_panel, 327, 220, 607, 244},
    {frame_panel, 327, 252, 607, 372},
}};

// The lamp of a button, lit in the given colour.
void lamp(int x1, int y1, int colour) {
    const FrameStyle s = frame_style();
    // One pixel of the face shows between edge and colour: for a button at 271, 92 the edge spans
    // 291, 100 to 303, 108 and the colour 293, 102 to 301, 106.
    frame_edges(x1 + 20, y1 + 8, x1 + 32, y1 + 16, s.dark, s.light);
    gr_box(x1 + 22, y1 + 10, x1 + 30, y1 + 14, colour);
    drawing_note(pc98::Figure::Lamp, {x1 + 20, y1 + 8, x1 + 32, y1 + 16}, colour);
}

// The double edge of a panel, raised or pressed, without noting it as a figure.
void panel_edges(int x1, int y1, int x2, int y2, bool pressed) {
    const FrameStyle s = frame_style();
    // Adding 2 leads from palette entries 1 and 2 to the second pair of line colours, 3 and 4.
    const int outer_first = pressed ? s.dark + 2 : s.light + 2;
    const int outer_second = pressed ? s.light + 2 : s.dark + 2;
    const int inner_first = pressed ? s.dark + 2 : s.light + 2;
    frame_edges(x1, y1, x2, y2, outer_first, outer_second);
    // The inner right and bottom sides are dark in both states, so the inner edge of a pressed
    // panel is dark all round.
    if (!s.flat_frames) frame_edges(x1 + 1, y1 + 1, x2 - 1, y2 - 1, inner_first, s.dark + 2);
}

// A button's face, filled, noted with its colour; flat frames draw no face and the button
// is only its panel.
void face(int x1, int y1, int x2, int y2, int colour) {
    // Two pixels in on each side, which leaves the double edge of panel_edges standing.
    gr_box(x1 + 2, y1 + 2, x2 - 2, y2 - 2, colour);
    drawing_note(pc98::Figure::Face, {x1 + 2, y1 + 2, x2 - 2, y2 - 2}, colour);
}

}  // namespace

FrameStyle frame_style() {
    const bool flat = config().flat_frames;
    // With flat frames light and dark are both 2, so raised and sunken shapes paint the same
    // pixels and differ only in their notes.
    return {2, flat ? 2 : 1, flat};
}

void frame_edges(int x1, int y1, int x2, int y2, int c1, int c2) {
    // gr_frame paints the right and bottom sides last, so the top right and bottom left corners
    // take c2.
    gr_frame(x1, y1, x2, y2, c1, c1, c2, c2);
}

void frame_raised(int x1, int y1, int x2, int y2) {
    const FrameStyle s = frame_style();
    frame_edges(x1, y1, x2, y2, s.light, s.dark);
    drawing_note(pc98::Figure::Raised, {x1, y1, x2, y2});
}

void frame_sunken(int x1, int y1, int x2, int y2) {
    const FrameStyle s = frame_style();
    frame_edges(x1, y1, x2, y2, s.dark, s.light);
    drawing_note(pc98::Figure::Sunken, {x1, y1, x2, y2});
}

void frame_panel(int x1, int y1, int x2, int y2) {
    panel_edges(x1, y1, x2, y2, false);
    drawing_note(pc98::Figure::Panel, {x1, y1, x2, y2});
}

void frame_panel_in(int x1, int y1, int x2, int y2) {
    panel_edges(x1, y1, x2, y2, true);
    drawing_note(pc98::Figure::Pressed, {x1, y1, x2, y2});
}

void button_off(int x1, int y1, int x2, int y2) {
    const FrameStyle s = frame_style();
    if (s.flat_frames) {
        frame_panel(x1, y1, x2, y2);
        return;
    }
    panel_edges(x1, y1, x2, y2, false);
    // This ring lies outside the given corners, so neighbours need room: in kModeButtons one ring
    // ends at row 118 and the next starts at 122.
    frame_edges(x1 - 2, y1 - 2, x2 + 2, y2 + 2, s.dark, s.dark);
    // The face has to come before the lamp, which lies inside it and would be painted over.
    face(x1, y1, x2, y2, 0);
    lamp(x1, y1, 7);
}

void button_on(int x1, int y1, int x2, int y2) {
    if (frame_style().flat_frames) {
        frame_panel_in(x1, y1, x2, y2);
        return;
    }
    // The outer ring of button_off is not drawn here; where that button stood before, its ring
    // stays.
    panel_edges(x1, y1, x2, y2, true);
    face(x1, y1, x2, y2, 15);
    lamp(x1, y1, 6);
}

void groove_h(int x1, int y1, int x2, int y2) {
    const FrameStyle s = frame_style();
    // The note may come first here, as gr_line, unlike gr_box, erases no drawings.
    drawing_note(pc98::Figure::Groove, {x1, y1, x2, y2});
    if (s.flat_frames) {
        gr_line(x1, y1, x2, y2, s.light);
        return;
    }
    // For a groove at row 100 the dark line is on 99 and the light one on 101; row 100 itself is
    // left as it was.
    gr_line(x1, y1 - 1, x2, y2 - 1, s.dark + 2);
    gr_line(x1, y1 + 1, x2, y2 + 1, s.light + 2);
}

void groove_v(int x1, int y1, int x2, int y2) {
    const FrameStyle s = frame_style();
    drawing_note(pc98::Figure::Groove, {x1, y1, x2, y2});
    if (s.flat_frames) {
        gr_line(x1, y1, x2, y2, s.light);
        return;
    }
    gr_line(x1 - 1, y1, x2 - 1, y2, s.dark + 2);
    gr_line(x1 + 1, y1, x2 + 1, y2, s.light + 2);
}

void drop_shadow(int x1, int y1, int x2, int y2) {
    if (frame_style().flat_frames) return;
    gr_box(x1, y1, x2, y2, 8);
    drawing_note(pc98::Figure::Shadow, {x1, y1, x2, y2}, 8);
}

void day_area(int x1, int y1, int x2, int y2, bool other) {
    // The colour argument of the note carries the flag.
    drawing_note(pc98::Figure::Day, {x1, y1, x2, y2}, other ? 1 : 0);
}

void draw_main_frame() {
    draw_frames(kMainFrameTop);
    draw_frames(kModeButtons);
    draw_frames(kMainFrameBottom);
}

void draw_mode_menu_area() {
    txt_clear(34, 4, 78, 12);
    // Four pixels inside the panel at 255, 44 to 471, 68 of kMainFrameTop, so its edges survive
    // the clearing.
    gr_box(259, 48, 467, 64, 0);
    // The table holds button_off only, so a button shown pressed comes back released.
    draw_frames(kModeButtons);
}

void draw_title_bar() {
    frame_panel(15, 13, 39, 35);
    frame_panel(42, 13, 596, 35);
    frame_panel(599, 13, 623, 35);
}

void draw_screen_shell() {
    draw_title_bar();
    // Both frames paint edges only; whatever was inside them stays on the screen.
    frame_raised(15, 44, 623, 388);
    frame_sunken(19, 48, 619, 384);
}
