// Small file helpers shared by the host's file code; not for use above platform/.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// Opens a regular file for reading without blocking on a FIFO; -1 (errno set, EINVAL for a
// file that is no regular file) otherwise.
int open_regular(const char* path);

// Writes all of data, going on after interruptions; false on a write error (errno set).
bool write_all(int fd, const char* data, std::size_t len);

// The folder of a path: "." without a slash, "/" for a file in the root.
std::string folder_of(const std::string& path);

}  // namespace host
