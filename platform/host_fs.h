// Small file helpers shared by the host's file code; not for use above platform/.
#pragma once

#include <cstddef>
#include <string>

#include "host.h"

namespace host {

// Opens a regular file for reading without blocking on a FIFO; -1 (errno set, EINVAL for a
// file that is no regular file) otherwise.
int open_regular(const char* path);

// Writes all of data, going on after interruptions; false on a write error (errno set).
bool write_all(int fd, const char* data, std::size_t len);

// Reads an open file whole, as file_read_whole does, and closes it.
WholeRead read_whole_from(int fd, std::size_t limit);

// The folder of a path: "." without a slash, "/" for a file in the root.
std::string folder_of(const std::string& path);

}  // namespace host
