// The one entry point of the PNG module, looked up by name after dlopen: libpng (and the zlib
// and libm under it) is mapped only when a screenshot is taken.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes width x height 8-bit RGB pixels to file as a PNG; false when that failed.
extern "C" __attribute__((visibility("default"))) bool zk_write_png(std::FILE* file,
                                                                   const uint8_t* rgb, int width,
                                                                   int height);

constexpr char kPngModule[] = "zk-png.so";
constexpr char kWritePngSymbol[] = "zk_write_png";
