// When each exported item, in the form it has now, first left the program: kept in
// $XDG_STATE_HOME/zk, so that an export of an unchanged item writes the same bytes (a
// calendar's DTSTAMP) and a folder's file of it is left as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class ExportStamps {
  public:
    // name: the file's name in the state folder ("zkmanag-stamps").
    explicit ExportStamps(const char* name);

    // Seconds since 1970 UTC at which the item of key was first stamped; now for a key not
    // seen before.
    std::int64_t stamp(const std::string& key);

    // Writes the stamps back when they changed; with forget_unused the keys not asked for
    // since the load are dropped (an export of every item). false with the reason.
    bool save(bool forget_unused, std::string& reason);

  private:
    struct Kept {
        std::int64_t seconds;
        bool used;
    };
    std::string path_;
    std::map<std::string, Kept> kept_;
    bool changed_ = false;
};
