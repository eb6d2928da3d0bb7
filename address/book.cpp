// The address image and its record operations. The end line is looked for only where a
// record would start, so a field whose text reads "ADDRES_DAT_END:" never cuts the book.
#include "book.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "backups.h"
#include "config.h"
#include "file_notice.h"
#include "files.h"
#include "keys.h"
#include "program_state.h"
#include "services.h"
#include "sjis.h"
#include "txt.h"

namespace {

constexpr char kEndLine[] = "ADDRES_DAT_END:";
constexpr int kEndLineText = sizeof kEndLine - 1;
constexpr char kFileName[] = "ZKMADD.DAT";
constexpr char kSeparator[] = ";-----------------------------------------------\r\n";
static_assert(sizeof kSeparator - 1 == kFieldLine);

address_book g_book;
const bool kStateReset = register_state_reset(book_reset);

bool split_records(std::string_view bytes, Units& units);
std::string join_records(const Units& units);
bool whole_records(std::string_view bytes, std::string& damage);

const FileKind kBookFileKind{split_records, join_records, kReadLimit, true, whole_records};
const FileKind kDosBookFileKind{split_records, join_records, kDosReadLimit, true, whole_records};

bool is_blank(uint8_t byte) {
    return byte == ' ' || byte == '\t';
}

struct EndLine {
    int first = -1;
    int after = -1;
};

// The end line, looked for where a record would start within size bytes of data.
EndLine end_line_in(const uint8_t* data, int size) {
    for (int start = 0; start < size; start += kRecordSize) {
        int p = start;
        while (p < size && is_blank(data[p])) ++p;
        if (p + kEndLineText > size || std::memcmp(data + p, kEndLine, kEndLineText) != 0) continue;
        int q = p + kEndLineText;
        while (q < size && data[q] != '\0' && data[q] != '\n') ++q;
        if (q < size && data[q] == '\n') ++q;
        return {start, q};
    }
    return {};
}

EndLine find_end_line(const address_book& b) {
    if (b.image == nullptr || b.end < 0) return {};
    return {b.end, b.end_after};
}

// The end line and what follows it moved by a number of bytes.
void move_end_line(address_book& b, int by) {
    b.end += by;
    b.end_after += by;
}

// The lines of text from..to, each ended by CR LF.
std::string lines_with_crlf(const uint8_t* image, int from, int to) {
    std::string out;
    int p = from;
    while (p < to) {
        int q = p;
        while (q < to && image[q] != '\r' && image[q] != '\n') ++q;
        out.append(reinterpret_cast<const char*>(image + p), static_cast<std::size_t>(q - p));
        out += "\r\n";
        if (q < to && image[q] == '\r') ++q;
        if (q < to && image[q] == '\n') ++q;
        p = q;
    }
    return out;
}

// The bytes a save writes: the records as they stand, 400 bytes each, so that a stray CR or
// LF inside a field (a file from DOS or from an editor) cannot move the end line off its
// record boundary; then the end line ended by CR LF.
std::string file_bytes(const uint8_t* image, const EndLine& end) {
    std::string out(reinterpret_cast<const char*>(image), static_cast<std::size_t>(end.first));
    return out + lines_with_crlf(image, end.first, end.after);
}

// One version of the file as its records; false without an end line where a record starts.
bool split_records(std::string_view bytes, Units& units) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const EndLine end = end_line_in(data, static_cast<int>(bytes.size()));
    if (end.first < 0) return false;
    units.clear();
    for (int start = 0; start < end.first; start += kRecordSize)
        units.emplace_back(bytes.substr(static_cast<std::size_t>(start), kRecordSize));
    return true;
}

std::string join_records(const Units& units) {
    std::string out;
    for (const std::string& record : units) out += record;
    return out + kEndLine + "\r\n";
}

// An address file as a save writes it: whole records of 400 bytes, then the end line where a
// record would start, ended by CR LF, as the last bytes.
bool whole_records(std::string_view bytes, std::string& damage) {
    const int size = static_cast<int>(bytes.size());
    const EndLine end = end_line_in(reinterpret_cast<const uint8_t*>(bytes.data()), size);
    if (end.first < 0) {
        const int records = size / kRecordSize;
        const int rest = size % kRecordSize;
        damage = "cut short: " + std::to_string(records) + " whole record" +
                 (records == 1 ? "" : "s") +
                 (rest ? " and " + std::to_string(rest) + " bytes" : " and no end line");
        return false;
    }
    if (end.after < size) {
        damage = std::to_string(size - end.after) + " bytes after the end line";
        return false;
    }
    if (bytes.find("\r\n", static_cast<std::size_t>(end.first)) + 2 != bytes.size()) {
        damage = "cut short: the end line has no CR LF";
        return false;
    }
    return true;
}

// The explicit path, else $ZKM_ADD (the whole path), else the home directory's file; then
// as found on disk in any letter case.
bool resolve_path(address_book& b) {
    std::string wanted;
    if (b.explicit_path) {
        wanted = b.path;
    } else {
        char named[kPathBufferSize];
        if (env_get("ZKM_ADD", named, sizeof named) && named[0]) {
            wanted = named;
        } else {
            char home[kPathBufferSize];
            home_path(kFileName, home, sizeof home);
            wanted = home;
        }
    }
    wanted = absolute_path(wanted);
    if (wanted.empty()) return false;
    b.path = find_file(wanted);
    return true;
}

void show_failure(int column, int colour, Utf8Literal message) {
    txt_print(column, 9, colour, sj(message), kNoEffect);
}

enum class Loaded { kOpen, kNoMemory, kUnreadable, kNoEndLine };

void release(address_book& b) {
    mem_free(b.image);
    b.image = nullptr;
    b.capacity = 0;
    b.end = b.end_after = -1;
    b.modified = false;
}

// A file refused as too large (read up to the limit) says how many records a book holds.
void tell_too_large(DataFile& file, std::size_t bytes_read, const FileKind& kind) {
    if (!file.refused || bytes_read < kind.limit) return;
    const std::string records = std::to_string(record_limit()) + " cards)";
    file.reason += config().dos_limits ? ", more than DOS_LIMITS:+ takes (" + records
                                       : ", more than a book holds (" + records;
}

// Doubling, so that adding records one by one copies the image only now and then.
bool grow_image(address_book& b, int bytes) {
    if (bytes <= b.capacity) return true;
    constexpr int kLargest = static_cast<int>(kReadLimit) + kRecordSize + 1;
    const int capacity = std::max({bytes, kDosImageSize, std::min(2 * b.capacity, kLargest)});
    uint8_t* image = mem_alloc(static_cast<std::size_t>(capacity));
    if (image == nullptr) return false;
    if (b.image != nullptr) std::memcpy(image, b.image, static_cast<std::size_t>(b.capacity));
    mem_free(b.image);
    b.image = image;
    b.capacity = capacity;
    return true;
}

// Reads the file of b into a new image, saying nothing; on failure b holds no image.
Loaded load_into(address_book& b) {
    std::string bytes;
    const FileKind& kind = address_file_kind();
    const bool known = resolve_path(b) && data_file_load(b.file, b.path.c_str(), kind, bytes);
    tell_too_large(b.file, bytes.size(), kind);
    // A book that does not exist yet is empty; its file is made by the first save.
    if (known && !b.file.exists) bytes = std::string(kEndLine) + "\r\n";
    if (!known || bytes.empty()) return Loaded::kUnreadable;
    const int size = static_cast<int>(bytes.size());
    if (!grow_image(b, size + 1)) return Loaded::kNoMemory;
    std::memcpy(b.image, bytes.data(), bytes.size());
    b.image[size] = '\0';
    const EndLine end = end_line_in(b.image, size);
    b.end = end.first;
    b.end_after = end.after;
    if (b.end >= 0) return Loaded::kOpen;
    release(b);
    return Loaded::kNoEndLine;
}

// The same on screen: a failure to read is shown and waits for a key.
bool open_into(address_book& b) {
    const Loaded loaded = load_into(b);
    if (loaded == Loaded::kNoMemory) {
        show_failure(25, kRed, "ＡＤＤ用ﾊﾞｯﾌｱｰが確保出来ません");
        key_wait();
    } else if (loaded == Loaded::kUnreadable) {
        show_failure(25, kRed, "ＡＤＤ用データーが読み込めません");
        if (b.file.refused) {
            tell_refused_file(b.file, 11);
        } else {
            key_wait();
        }
        txt_clear(24, 9, 72, 9);
    }
    return loaded == Loaded::kOpen;
}

bool save_and_say_so() {
    if (!g_book.modified || save_address_book()) return true;
    txt_print(24, 10, kYellow, sj("ADDﾌｱｲﾙは開いたままです（変更は残っています）"), kNoEffect);
    tell_file_reason(g_book.file.path, g_book.save_error, 12);
    return false;
}

// Pads a field buffer with spaces to 48 bytes and ends it with CR LF.
void pad_field(char (&field)[52]) {
    int n = 0;
    while (n < kFieldText && field[n] != '\0' && field[n] != '\r' && field[n] != '\n') ++n;
    std::memset(field + n, ' ', static_cast<std::size_t>(kFieldText - n));
    std::memcpy(field + kFieldText, "\r\n", 3);
}

// The text of a field line as the record buffers take it: up to CR or LF, at most 48 bytes.
int field_length(const char* text) {
    int n = 0;
    while (n < kFieldText && text[n] != '\0' && text[n] != '\r' && text[n] != '\n') ++n;
    return n;
}

bool field_unchanged(const uint8_t* line, const char* field) {
    const int n = field_length(field);
    return field_length(reinterpret_cast<const char*>(line)) == n &&
           std::memcmp(line, field, static_cast<std::size_t>(n)) == 0;
}

// Writes the record buffers into the image at the current offset. A new record is written
// whole; in a record that was there, only the fields that were changed are padded and
// written again, so the others keep their bytes as they stand.
void write_current_record(bool whole) {
    address_record& r = g_book.record;
    std::memcpy(r.separator, kSeparator, sizeof kSeparator);
    uint8_t* slot = g_book.image + g_book.current;
    if (whole) std::memcpy(slot, r.separator, kFieldLine);
    bool changed = whole;
    for (int k = 0; k < kFields; ++k) {
        uint8_t* line = slot + kFieldLine * (k + 1);
        if (!whole && field_unchanged(line, r.fields[k])) continue;
        pad_field(r.fields[k]);
        std::memcpy(line, r.fields[k], kFieldLine);
        changed = true;
    }
    // An edit that changed nothing leaves the book as it was: nothing to write.
    g_book.modified = g_book.modified || changed;
}

}  // namespace

const FileKind& address_file_kind() {
    return config().dos_limits ? kDosBookFileKind : kBookFileKind;
}

int record_limit() {
    return config().dos_limits ? kDosRecords : kMaxRecords;
}

address_book& book() {
    return g_book;
}

void book_reset() {
    mem_free(g_book.image);
    g_book = address_book{};
}

bool open_address_book() {
    if (g_book.image != nullptr) {
        if (g_book.modified) return false;
        release(g_book);
    }
    return open_into(g_book);
}

bool open_address_book_from_shell(std::string& failure) {
    book_reset();
    const Loaded loaded = load_into(g_book);
    const std::string path = g_book.file.path.empty() ? g_book.path : g_book.file.path;
    if (loaded == Loaded::kNoMemory) failure = "no memory for the address book";
    if (loaded == Loaded::kUnreadable)
        failure =
            path + (g_book.file.reason.empty() ? " cannot be read" : ": it " + g_book.file.reason);
    if (loaded == Loaded::kNoEndLine) failure = path + " has no end line " + kEndLine;
    return loaded == Loaded::kOpen;
}

bool save_address_book() {
    if (end_offset_after() < 0) return false;
    const SaveResult saved = data_file_save(g_book.file, address_file_bytes(), address_file_kind());
    if (!saved.ok) {
        g_book.save_error = saved.reason;
        show_failure(24, kYellow, "ADDﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません");
        return false;
    }
    if (saved.merged) tell_merged(11);
    return true;
}

bool save_address_book_from_shell(std::string& failure) {
    if (end_offset_after() < 0) return false;
    if (!back_up_data_file(g_book.file.path, failure)) {
        failure = g_book.file.path + ": " + failure;
        return false;
    }
    const SaveResult saved = data_file_save(g_book.file, address_file_bytes(), address_file_kind());
    if (!saved.ok) failure = g_book.file.path + ": " + saved.reason;
    return saved.ok;
}

bool close_address_book() {
    if (g_book.image == nullptr) return true;
    if (!save_and_say_so()) return false;
    release(g_book);
    return true;
}

bool switch_address_book(const char* path) {
    if (path == nullptr) return false;
    if (!save_and_say_so()) return false;
    g_book.modified = false;
    address_book next;
    next.explicit_path = true;
    next.path = path;
    if (!open_into(next)) return false;
    release(g_book);
    next.current = g_book.current;
    g_book = next;
    if (!current_is_record()) g_book.current = 0;
    load_current_record();
    return true;
}

std::string address_file_bytes() {
    const EndLine end = find_end_line(g_book);
    return end.first < 0 ? std::string() : file_bytes(g_book.image, end);
}

std::string address_file_path() {
    address_book probe;
    probe.explicit_path = g_book.explicit_path;
    probe.path = g_book.path;
    return resolve_path(probe) ? probe.path : std::string();
}

void rescue_address_book() {
    if (g_book.image == nullptr || !g_book.modified || end_offset_after() < 0) return;
    write_rescue_file(g_book.file.path, address_file_bytes(), g_book.file.base);
}

int end_offset() {
    return find_end_line(g_book).first;
}

int end_offset_after() {
    return find_end_line(g_book).after;
}

int record_count() {
    const int end = end_offset();
    return end < 0 ? 0 : end / kRecordSize;
}

bool current_is_record() {
    const int c = g_book.current;
    return c >= 0 && c % kRecordSize == 0 && c < end_offset();
}

void load_current_record() {
    address_record& r = g_book.record;
    r = address_record{};
    std::memcpy(r.separator, kSeparator, sizeof kSeparator);
    if (!current_is_record()) return;
    for (int k = 0; k < kFields; ++k) {
        const uint8_t* line = g_book.image + g_book.current + kFieldLine * (k + 1);
        for (int n = 0; n < kFieldText && line[n] != '\r' && line[n] != '\n'; ++n)
            r.fields[k][n] = static_cast<char>(line[n]);
    }
}

void store_current_record() {
    if (current_is_record()) write_current_record(false);
}

bool reserve_image(int bytes) {
    return g_book.image != nullptr && grow_image(g_book, bytes);
}

bool begin_new_record() {
    const EndLine end = find_end_line(g_book);
    if (end.first < 0 || end.first / kRecordSize >= record_limit()) return false;
    // The end line and the NUL after it move one record on.
    if (!grow_image(g_book, end.after + kRecordSize + 1)) return false;
    g_book.before_new = g_book.current;
    g_book.record = address_record{};
    std::memcpy(g_book.record.separator, kSeparator, sizeof kSeparator);
    g_book.current = end.first;
    return true;
}

// The end line and the byte after it (the image's terminator) move one record on; the old
// copy of the end line is then written over by the new record.
void commit_new_record() {
    const EndLine end = find_end_line(g_book);
    if (end.first < 0 || end.first / kRecordSize >= record_limit() ||
        end.after + kRecordSize >= g_book.capacity)
        return;
    far_move(static_cast<std::size_t>(end.first), static_cast<std::size_t>(end.after),
             static_cast<std::size_t>(end.first + kRecordSize), g_book.image);
    move_end_line(g_book, kRecordSize);
    g_book.current = end.first;
    write_current_record(true);
}

void cancel_new_record() {
    g_book.current = g_book.before_new;
    load_current_record();
}

void delete_current_record() {
    if (!current_is_record()) return;
    const int end_after = end_offset_after();
    far_move(static_cast<std::size_t>(g_book.current + kRecordSize),
             static_cast<std::size_t>(end_after), static_cast<std::size_t>(g_book.current),
             g_book.image);
    move_end_line(g_book, -kRecordSize);
    g_book.modified = true;
}

void delete_records(const std::vector<bool>& marked) {
    const EndLine end = find_end_line(g_book);
    if (end.first < 0) return;
    int kept = 0;
    for (int r = 0; r < end.first / kRecordSize; ++r) {
        if (static_cast<std::size_t>(r) < marked.size() && marked[static_cast<std::size_t>(r)])
            continue;
        if (kept != r)
            std::memmove(g_book.image + kept * kRecordSize, g_book.image + r * kRecordSize,
                         kRecordSize);
        ++kept;
    }
    if (kept * kRecordSize == end.first) return;
    far_move(static_cast<std::size_t>(end.first), static_cast<std::size_t>(end.after),
             static_cast<std::size_t>(kept * kRecordSize), g_book.image);
    move_end_line(g_book, kept * kRecordSize - end.first);
    g_book.modified = true;
}
