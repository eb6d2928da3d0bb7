/*
 * Passes the views' file requests on to the host layer, turning its read result into a WholeFile.
 */
#include "files.h"

#include <utility>

#include "host.h"

std::string absolute_path(const std::string& path) {
    return host::absolute_path(path);
}

std::string find_file(std::string_view path) {
    return host::find_file(path);
}

WholeFile read_whole_file(const std::string& path, std::size_t limit) {
    host::WholeRead read = host::file_read_whole(path.c_str(), limit);
    WholeFile file;
    if (read.found == host::WholeRead::kMissing) return file;
    // A read that worked but did not get the whole file counts as unreadable. Its bytes are not
    // handed over, so a caller cannot take a cut-off file for a complete one.
    file.found = read.found == host::WholeRead::kRead && read.whole ? WholeFile::kWhole
                                                                    : WholeFile::kUnreadable;
    if (file.found == WholeFile::kWhole) file.bytes = std::move(read.bytes);
    file.reason = std::move(read.reason);
    return file;
}

bool file_write_new(const std::string& path, std::string_view bytes) {
    return host::file_write_new(path, bytes);
}

bool file_remove(const std::string& path) {
    return host::file_remove(path);
}
