// One line per record, the fields apart by tabs; a byte that could end a field or a line is
// written as %XX, since a UID and a file name that came from elsewhere may hold any byte.
#include "sync_status.h"

#include <cstdio>
#include <string_view>

#include "hex_escapes.h"
#include "host.h"

namespace {

constexpr char kHeader[] = "ZK sync status 1\t";
// A status of millions of items, each a UID, a name and three hashes.
constexpr std::size_t kReadLimit = std::size_t{1} << 30;
constexpr int kFields = 5;

std::string escaped(std::string_view text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c < 0x20 || c == '%' || c == 0x7F) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool parse_record(std::string_view line, SyncRecord& record) {
    std::string* fields[kFields] = {&record.uid, &record.name, &record.file_hash, &record.unit_hash,
                                    &record.key_hash};
    for (int i = 0; i < kFields; ++i) {
        const std::size_t tab = line.find('\t');
        if ((tab == std::string_view::npos) != (i == kFields - 1)) return false;
        if (!hex_unescaped(line.substr(0, tab), '%', *fields[i])) return false;
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    return !record.name.empty() && record.name.find('/') == std::string::npos &&
           !record.file_hash.empty() && !record.unit_hash.empty();
}

}  // namespace

StatusRead read_sync_status(const std::string& path, const std::string& folder,
                            std::vector<SyncRecord>& records) {
    records.clear();
    const host::WholeRead read = host::file_read_whole(path.c_str(), kReadLimit);
    if (read.found == host::WholeRead::kMissing) return StatusRead::kMissing;
    if (read.found != host::WholeRead::kRead || !read.whole) return StatusRead::kDamaged;
    std::string_view text = read.bytes;
    const std::string header = kHeader + escaped(folder) + "\n";
    if (!text.starts_with(kHeader)) return StatusRead::kDamaged;
    if (!text.starts_with(header)) return StatusRead::kOtherFolder;
    text.remove_prefix(header.size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        SyncRecord record;
        if (end == std::string_view::npos || !parse_record(text.substr(0, end), record)) {
            records.clear();
            return StatusRead::kDamaged;
        }
        records.push_back(std::move(record));
        text.remove_prefix(end + 1);
    }
    return StatusRead::kRead;
}

std::string sync_status_text(const std::string& folder, const std::vector<SyncRecord>& records) {
    std::string text = kHeader + escaped(folder) + "\n";
    for (const SyncRecord& r : records)
        text += escaped(r.uid) + "\t" + escaped(r.name) + "\t" + escaped(r.file_hash) + "\t" +
                escaped(r.unit_hash) + "\t" + escaped(r.key_hash) + "\n";
    return text;
}
