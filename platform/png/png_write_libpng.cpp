/*
 * Encodes through libpng's simplified API, leaving the file open for the caller to close.
 */
#include <png.h>

#include "png_module.h"

bool zk_write_png(std::FILE* file, const uint8_t* rgb, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Row stride 0 tells libpng the rows are packed, width * 3 bytes each.
    const bool ok = png_image_write_to_stdio(&image, file, 0, rgb, 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}
