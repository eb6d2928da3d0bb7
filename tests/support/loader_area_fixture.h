// A loader area as our loader prepares it, for the tests of the manager it starts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "loader_area.h"

using LoaderArea = std::array<uint8_t, host::kLoaderAreaSize>;

// The signature, a 50-byte state buffer at 1C8h, the status, an empty command tail.
inline LoaderArea prepared_loader_area(uint8_t status = 1) {
    LoaderArea a{};
    std::memcpy(a.data() + host::kLoaderSignature, "ZK_loder", 8);
    a[host::kLoaderStateOffset] = host::kLoaderStateBuffer & 0xFF;
    a[host::kLoaderStateOffset + 1] = host::kLoaderStateBuffer >> 8;
    a[host::kLoaderStateCapacity] = host::kLoaderStateSize;
    a[host::kLoaderStatus] = status;
    a[host::kLoaderTailText] = '\r';
    return a;
}

// The command tail's text up to its end.
inline std::string loader_tail_text(const LoaderArea& a) {
    const char* text = reinterpret_cast<const char*>(a.data() + host::kLoaderTailText);
    return std::string(text, strnlen(text, host::kLoaderTailSize));
}
