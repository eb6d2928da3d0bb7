// The files both programs exchange with other programs (calendars, address cards): one file or
// standard output, a vdir of one file per item named by its UID, the files an import reads,
// and UIDs made from an item's content, so that an unchanged item keeps its UID.
#pragma once

#include <map>
#include <string>
#include <vector>

// 〓, which an import writes for a character that Shift-JIS cannot hold.
constexpr char kNoShiftJis[] = "\x81\xAC";

// What an import did, for its summary on stderr.
struct ImportCounts {
    int added = 0, present = 0, replaced = 0, refused = 0, unreadable = 0;
};

// "program: N added, N already present, ..." on stderr; notes (", ...") come before the
// count of files that could not be read.
void tell_import(const char* program, const ImportCounts& c, const std::string& notes = "");

struct ExportItem {
    std::string uid;
    std::string text;
};

// Writes text to path ("-" is standard output); false, said on stderr after "program: ",
// when it cannot be written.
bool write_export(const char* program, const char* path, const std::string& text);

// Writes each item as folder/UID.extension, the folder made when missing. Files an earlier
// export wrote for items that are gone are removed, so a calendar or address program that
// reads the folder no longer shows them; other files are left alone.
bool write_vdir(const char* program, const char* folder, const std::vector<ExportItem>& items,
                const char* extension);

// The files of a folder whose names end with extension, in name order; the path itself when
// it is no folder.
std::vector<std::string> import_files(const std::string& path, const char* extension);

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
