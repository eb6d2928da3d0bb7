// The files both programs exchange with other programs (calendars, address cards): one file or
// standard output, a vdir of one file per item named by its UID, the files an import reads,
// and UIDs made from an item's content, so that an unchanged item keeps its UID.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// 〓, which an import writes for a character that Shift-JIS cannot hold.
constexpr char kNoShiftJis[] = "\x81\xAC";

// What an import did, for its summary on stderr.
struct ImportCounts {
    int added = 0, present = 0, replaced = 0, refused = 0, unreadable = 0;
};

// What an import or a sync took in part or left out, though it was read.
struct Losses {
    int cut = 0;  // texts cut to the room of their line
    int cancelled = 0, completed = 0, outside = 0;
    std::map<std::string, int> dropped;  // by property or component name: items that had it
    void add(const Losses& other);
};

// ", N texts cut, N skipped (N cancelled, ...), dropped: N LOCATION, ..." for the parts that
// are not nothing; empty when nothing was lost.
std::string told_losses(const Losses& losses);

// "program: N added, N already present, ..." on stderr; notes (", ...") come before the
// count of files that could not be read.
void tell_import(const char* program, const ImportCounts& c, const std::string& notes = "");

// What a two-way sync did: "here" is the program's data files, "there" the folder.
struct SyncCounts {
    int added_here = 0, changed_here = 0, removed_here = 0;
    int added_there = 0, changed_there = 0, removed_there = 0;
    int kept_twice = 0;  // changed on both sides: both versions kept, on both sides
    int replaced = 0, refused = 0, unreadable = 0;
    void add(const SyncCounts& other);
};

// "program: here N added, N changed, N removed; there ..." on stderr, ending as tell_import.
void tell_sync(const char* program, const SyncCounts& c, const std::string& notes = "");

struct ExportItem {
    std::string uid;
    std::string text;
};

// Writes text to path ("-" is standard output); false, said on stderr after "program: " with
// the reason, when it cannot be written.
bool write_export(const char* program, const char* path, const std::string& text);

// Writes each item as its item_file_name in folder, made with the folders above it (0700)
// when missing. Files an earlier export
// wrote for items that are gone are removed, so a calendar or address program that reads the
// folder no longer shows them, and so are the files of gone, the UIDs of items that came from
// elsewhere and were removed here; other files are left alone, and no link in it is followed.
// false, said on stderr, when an item could not be written.
bool write_vdir(const char* program, const char* folder, const std::vector<ExportItem>& items,
                const char* extension, const std::vector<std::string>& gone = {});

// "program: folder/name is a symbolic link; it is never read or written" on stderr.
void tell_not_an_item_file(const char* program, const char* folder, const std::string& name,
                           const char* what);

// The name of the file of a folder that holds the item of uid: never a path, never hidden.
std::string item_file_name(const std::string& uid, const char* extension);

// The names of a folder's files that end with extension, in name order.
std::vector<std::string> vdir_names(const std::string& folder, const char* extension);

// What an import reads from the path given: standard input for "-", else every file of a
// folder whose name ends with extension (in name order), or the path itself when it is no
// folder; each read whole up to limit and handed to take with its name for messages (the
// file's full path, "standard input"). One that cannot be read is named on stderr with the
// reason ("program: cannot read /x/y.ics: Permission denied") and counted in unreadable.
using TakeImportFile = std::function<void(const std::string& name, const std::string& bytes)>;
void read_import_files(const char* program, const char* path, const char* extension,
                       std::size_t limit, int& unreadable, const TakeImportFile& take);

// A short hash of the bytes, the same from one run and one machine to the next (hex digits).
std::string content_hash(std::string_view bytes);

// Now in UTC as DTSTAMP and REV write it: "20261205T101500Z".
std::string utc_stamp();
// The same of seconds since 1970.
std::string utc_stamp(std::int64_t seconds);

// "kind-HASH@zk-organiser" from the content; the second item of the same content gets "-2"
// and so on.
class UidMaker {
  public:
    std::string make(const std::string& kind, const std::string& content);

  private:
    std::map<std::string, int> seen_;
};

// True for a UID a UidMaker made with that kind.
bool made_uid(const std::string& uid, const std::string& kind);

// The number-th UID of a content whose first UID is uid ("kind-HASH-3@zk-organiser").
std::string numbered_uid(const std::string& uid, int number);
