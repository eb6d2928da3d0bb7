// Bevelled frames, panels, buttons and grooves drawn on the graphics plane.
#pragma once

// The frame colours: light line L, dark line D, and flat frames ("NT+" or /G, which also
// make D the same colour as L). Derived from config() at each call.
struct FrameStyle {
    int light = 2;
    int dark = 1;
    bool flat_frames = false;
};
FrameStyle frame_style();

void frame_edges(int x1, int y1, int x2, int y2, int c1, int c2);
void frame_raised(int x1, int y1, int x2, int y2);
void frame_sunken(int x1, int y1, int x2, int y2);
void frame_panel(int x1, int y1, int x2, int y2);
void frame_panel_in(int x1, int y1, int x2, int y2);
void button_off(int x1, int y1, int x2, int y2);
void button_on(int x1, int y1, int x2, int y2);
void groove_h(int x1, int y1, int x2, int y2);
void groove_v(int x1, int y1, int x2, int y2);
// The shadow a window casts on what lies below and right of it (none with flat frames).
void drop_shadow(int x1, int y1, int x2, int y2);

// The area of one day of a calendar, noted without pixels: a terminal shades every other
// day apart, as the grooves between days cannot stand in cells that text fills.
void day_area(int x1, int y1, int x2, int y2, bool other);

// A frame style at its place, for screens drawn from a table of frames.
struct PlacedFrame {
    void (*style)(int x1, int y1, int x2, int y2);
    int x1, y1, x2, y2;
};

template <typename Frames>
void draw_frames(const Frames& frames) {
    for (const PlacedFrame& f : frames) f.style(f.x1, f.y1, f.x2, f.y2);
}

// The title bar of three panels along the top of most screens.
void draw_title_bar();
// The title bar over a raised body with a sunken inner edge, which most screens start from.
void draw_screen_shell();

// The schedule manager's main screen frame.
void draw_main_frame();
// The mode menu's area with its six buttons.
void draw_mode_menu_area();
