// How big the window opens: ZK_SCALE when it is set, else the largest whole multiple of
// 640 x 400 that fits the display's usable area (the screen less panels and docks), so that
// a 1366 x 768 laptop gets the whole screen in a window of 640 x 400 and a 1920 x 1080 one
// 1280 x 800.
#pragma once

#include <optional>

namespace pc98 {

constexpr int kMaxScale = 8;

// The largest whole scale whose window fits width x height; 1 when none does.
int fitting_scale(int usable_width, int usable_height);

// ZK_SCALE, when it is a whole number from 1 to kMaxScale; a message on stderr for any other
// value, which then counts as unset.
std::optional<int> scale_from_environment();

}  // namespace pc98
