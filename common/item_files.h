// A folder of item files that others write into too (a vdir a syncer fills from a server), as
// the programs reach it: files by plain names only, no link followed, writes staged and put in
// place together.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {
class ItemFolder;
}

class ItemFiles {
  public:
    ItemFiles();
    ~ItemFiles();
    ItemFiles(const ItemFiles&) = delete;
    ItemFiles& operator=(const ItemFiles&) = delete;

    // false with the reason.
    bool open(const std::string& path, std::string& reason);
    // The names of its regular files that end with extension, in name order.
    std::vector<std::string> names(const char* extension) const;
    // The file whole, up to limit bytes; none when it is no regular file or cannot be read.
    std::optional<std::string> read(const std::string& name, std::size_t limit) const;
    // A write made ready; it takes the name at commit. false with the reason.
    bool stage(const std::string& name, const std::string& bytes, std::string& reason);
    struct Failed {
        std::string name, reason;
    };
    std::vector<Failed> commit();
    bool remove(const std::string& name, std::string& reason);

  private:
    std::unique_ptr<host::ItemFolder> folder_;
};
