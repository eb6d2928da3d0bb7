/*
 * Picks the window's scale from the usable area or from the environment, keeping any scale it
 * returns between 1 and kMaxScale.
 */
#include "window_scale.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "machine.h"

namespace pc98 {

int fitting_scale(int usable_width, int usable_height) {
    const int scale = std::min(usable_width / kWidth, usable_height / kHeight);
    // An area smaller than the screen divides to 0, which becomes 1.
    return std::clamp(scale, 1, kMaxScale);
}

std::optional<int> scale_from_environment() {
    const char* text = std::getenv("ZK_SCALE");
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const long scale = std::strtol(text, &end, 10);
    // A leftover character fails too, so "2x" is refused rather than read as 2.
    if (*end != '\0' || scale < 1 || scale > kMaxScale) {
        std::fprintf(stderr,
                     "zk: ZK_SCALE=%s is not a whole number from 1 to %d; the window takes the "
                     "size that fits the screen\n",
                     text, kMaxScale);
        return std::nullopt;
    }
    return static_cast<int>(scale);
}

}  // namespace pc98
