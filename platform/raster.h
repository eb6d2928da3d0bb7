// The composed PC-98 screen in pixels: the shown graphics page with the text layer over it.
// One rasteriser serves the screenshots and the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine.h"

namespace pc98 {

// 640 x 400 pixels, 3 bytes (red, green, blue) each, row after row. Blinking text is drawn
// as on; the cursor is not drawn.
void compose_screen(const Machine& m, std::vector<uint8_t>& rgb);

// Writes the composed screen as a new PNG file; false on failure and when the file exists
// (a screenshot never replaces a file).
bool write_screenshot(const Machine& m, const std::string& path);

// Writes a screenshot named zk-YYYYMMDD-HHMMSS.png into the home directory (-2, -3 and so on
// before .png when that name is taken); returns its path, or an empty string on failure with
// why set.
std::string write_screenshot_to_home(const Machine& m, std::string& why);

// Forgets the font and the glyphs decoded from it, so that the next picture reads the font
// again (tests that point $ZK_UNIFONT_DIR elsewhere).
void raster_reset();

}  // namespace pc98
