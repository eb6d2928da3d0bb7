/*
 * Passes the calls on to a host::ItemFolder and turns its results into the plain types of the
 * header, which only forward-declares that class. Writes go through stage and then commit.
 */
#include "item_files.h"

#include "item_folder.h"

ItemFiles::ItemFiles() : folder_(std::make_unique<host::ItemFolder>()) {}
// Defined here because the unique_ptr needs the complete ItemFolder to delete it.
ItemFiles::~ItemFiles() = default;

bool ItemFiles::open(const std::string& path, std::string& reason) {
    return folder_->open(path, reason);
}

std::vector<std::string> ItemFiles::names(const char* extension) const {
    const std::string tail = extension;
    std::vector<std::string> found;
    // The name must be longer than the extension, so a file called just ".ics" is not listed;
    // letter case counts.
    for (const host::ItemFolder::Entry& entry : folder_->entries())
        if (entry.kind == host::ItemFolder::Kind::kFile && entry.name.size() > tail.size() &&
            entry.name.compare(entry.name.size() - tail.size(), tail.size(), tail) == 0)
            found.push_back(entry.name);
    return found;
}

std::optional<std::string> ItemFiles::read(const std::string& name, std::size_t limit) const {
    host::WholeRead read = folder_->read(name, limit);
    // A file that was not read whole gives none rather than its first part.
    if (read.found != host::WholeRead::kRead || !read.whole) return std::nullopt;
    return std::move(read.bytes);
}

bool ItemFiles::stage(const std::string& name, const std::string& bytes, std::string& reason) {
    return folder_->stage(name, bytes, reason);
}

std::vector<ItemFiles::Failed> ItemFiles::commit() {
    std::vector<Failed> failed;
    for (host::ItemFolder::Failed& f : folder_->commit())
        failed.push_back({std::move(f.name), std::move(f.reason)});
    return failed;
}

bool ItemFiles::remove(const std::string& name, std::string& reason) {
    return folder_->remove(name, reason);
}
