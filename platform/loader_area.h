// The memory the loader shares with the manager it starts, laid out byte for byte like the
// resident loader's segment: signature "ZK_loder" at 103h, state buffer offset and capacity
// at 140h and 142h (little-endian 16-bit), status at 144h, command tail count and text at
// 145h and 146h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

constexpr std::size_t kLoaderAreaSize = 0x200;
constexpr std::size_t kLoaderSignature = 0x103;
constexpr std::size_t kLoaderStateOffset = 0x140;
constexpr std::size_t kLoaderStateCapacity = 0x142;
constexpr std::size_t kLoaderStatus = 0x144;
constexpr std::size_t kLoaderTailCount = 0x145;
constexpr std::size_t kLoaderTailText = 0x146;
constexpr std::size_t kLoaderTailSize = 129;
// Where our loader keeps the state buffer, and how much it holds.
constexpr std::size_t kLoaderStateBuffer = 0x1C8;
constexpr std::size_t kLoaderStateSize = 50;

// Environment variables by which the loader hands the area to the manager.
constexpr const char* kLoaderFdVariable = "ZK_LOADER_FD";
constexpr const char* kLoaderPidVariable = "ZK_LOADER_PID";

// The loader's area, mapped on first use, when the parent process is the loader that made
// it; nullptr otherwise (started from a shell, or a stale descriptor number inherited by a
// grandchild).
uint8_t* loader_area();

}  // namespace host
