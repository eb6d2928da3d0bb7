// A folder of item files that others may write into too (a vdir that a syncer fills from a
// server or a phone). Every file is reached through the folder's descriptor by a plain name,
// and no symbolic link in it is followed, so that nothing put into the folder can make the
// programs read or write a file outside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host.h"

namespace host {

class ItemFolder {
  public:
    enum class Kind { kFile, kLink, kFolder, kOther };
    struct Entry {
        std::string name;
        Kind kind;
    };

    ItemFolder() = default;
    ~ItemFolder();
    ItemFolder(const ItemFolder&) = delete;
    ItemFolder& operator=(const ItemFolder&) = delete;

    // Opens the folder at path (a link the user gave as the path itself is followed), made
    // with the folders missing above it (mode 0700) as mkdir -p makes them; false with the
    // reason.
    bool open(const std::string& path, std::string& reason);

    // Its entries in name order, with what each is; the temporary files of writes are left
    // out.
    std::vector<Entry> entries() const;

    // A regular file of the folder, as file_read_whole reads one; a link, a folder or a
    // special file is refused unread.
    WholeRead read(const std::string& name, std::size_t limit) const;

    // Writes the bytes into a new hidden file that takes the name at the next commit;
    // refused when the name is no plain name or stands for anything but a regular file.
    // false with the reason (a full disk says so here).
    bool stage(const std::string& name, std::string_view bytes, std::string& reason);

    struct Failed {
        std::string name, reason;
    };
    // Puts every staged file under its name, each whole or not at all, with its bytes on disk
    // before any name changes; then the folder's names (and removals) on disk. The names that
    // could not be given.
    std::vector<Failed> commit();

    // Removes a regular file at once; a link, a folder or a special file is left. false with
    // the reason.
    bool remove(const std::string& name, std::string& reason) const;

  private:
    struct Staged {
        std::string temp, name;
    };
    int fd_ = -1;
    std::vector<Staged> staged_;  // removed unless committed
};

// What an entry of that kind is, for a message: "is a symbolic link".
const char* item_kind_text(ItemFolder::Kind kind);

}  // namespace host
