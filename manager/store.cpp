// The schedule files as whole-file images. Images 0-2 hold fixed 80-byte lines kept in byte
// order, so that an offset found by a lookup names a line to replace or delete; image 3, the
// event file, is kept as it was read and never written.
//
// A file with more than its image takes keeps the rest of its bytes aside, and they are
// written back after the image's lines, so no entry is ever dropped by a load and a write.
#include "store.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>

#include "backups.h"
#include "config.h"
#include "data_file.h"
#include "file_notice.h"
#include "files.h"
#include "keys.h"
#include "services.h"
#include "sjis.h"
#include "txt.h"

namespace {

struct ImageFile {
    const char* variable;  // the complete path, when set
    const char* name;      // in the home directory otherwise
    int capacity;
};

constexpr ImageFile kFiles[kImages] = {
    {"ZKM_SCH", "ZKM_SCHE.DAT", 64000},
    {"ZKM_PEV", "ZKM_PEVT.DAT", 5000},
    {"ZKM_PLA", "ZKM_PLAN.DAT", 20000},
    {"ZKM_EVE", "ZKM_EVET.DAT", 40000},
};

constexpr int kLastLineImage = kImagePlan;
constexpr int kMaxLines = 64000 / kLineSize;
// The DOS program read a schedule file into a block of this size; lines past it were dropped.
constexpr int kReadBlock = 64000;
// Files are read whole up to this size; a larger one is loaded in part and never written back.
constexpr int kLastRead = 8 * 1024 * 1024;
// Fewer bytes than this count as an empty file.
constexpr int kMinimumFile = 5;
constexpr uint8_t kEndOfFile = 0x1A;

ScheduleStore g_store;

bool valid_index(int index) {
    return index >= 0 && index < kImages;
}

// An image of lines (0-2) with its buffer, or nullptr.
FileImage* line_image(int index) {
    if (index < 0 || index > kLastLineImage) return nullptr;
    FileImage& image = g_store.images[index];
    return image.buffer ? &image : nullptr;
}

// An image the lookups may search, or nullptr.
const FileImage* searchable(int index) {
    if (!valid_index(index)) return nullptr;
    const FileImage& image = g_store.images[index];
    return image.has_data && image.buffer ? &image : nullptr;
}

// The start of the line holding offset, or -1 when it is not within the used size. A lookup
// that continued after a ";" gives an offset inside a line; the change still takes that line.
int line_start(const FileImage& image, int offset) {
    if (offset < 0 || offset >= image.used) return -1;
    return offset - offset % kLineSize;
}

bool ends_text(uint8_t byte) {
    return byte == 0 || byte == kEndOfFile || byte == '\r' || byte == '\n';
}

// How many of the available bytes a line keeps: up to a zero, 1Ah, CR or LF byte, at most 78,
// and never the first half of a two-byte character alone.
int kept_length(const uint8_t* text, int available) {
    int n = 0;
    while (n < available && !ends_text(text[n])) {
        const bool pair = sjis_is_lead(text[n]) && n + 1 < available && !ends_text(text[n + 1]);
        const int width = pair ? 2 : 1;
        if (n + width > kLineText) break;
        n += width;
    }
    return n;
}

void put_line(const uint8_t* text, int length, uint8_t* line) {
    std::memcpy(line, text, static_cast<std::size_t>(length));
    std::memset(line + length, ' ', static_cast<std::size_t>(kLineText - length));
    line[kLineText] = '\r';
    line[kLineText + 1] = '\n';
}

// A file's line at pos: it ends at its CR or LF (or the end of data), the next line begins
// after the next LF.
struct LineSpan {
    int end;
    int next;
};

LineSpan line_span(const uint8_t* data, int size, int pos) {
    int end = pos;
    while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
    int lf = end;
    while (lf < size && data[lf] != '\n') ++lf;
    return {end, lf < size ? lf + 1 : size};
}

// The DOS end-of-file mark: a last line that begins with 1Ah.
bool is_end_mark(const uint8_t* data, int size, int pos) {
    return pos < size && data[pos] == kEndOfFile && line_span(data, size, pos).next >= size;
}

struct WholeFile {
    uint8_t* block = nullptr;  // nullptr when memory ran out
    int size = 0;
    bool whole = false;  // false: the file goes on beyond what was read
};

// The file's bytes in a block from mem_alloc, which the image's tail may keep.
WholeFile block_of(const std::string& bytes, bool whole) {
    WholeFile file;
    file.block = mem_alloc(bytes.size() + 1);
    if (!file.block) return file;
    std::memcpy(file.block, bytes.data(), bytes.size());
    file.size = static_cast<int>(bytes.size());
    file.whole = whole;
    return file;
}

// The lines of one version of a schedule file as the image holds them (78 bytes and CR LF),
// up to the end-of-file mark: what a merge compares.
bool split_schedule(std::string_view bytes, Units& units) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    units.clear();
    for (int pos = 0; pos < size && !is_end_mark(data, size, pos);) {
        const LineSpan span = line_span(data, size, pos);
        std::string line(kLineSize, ' ');
        put_line(data + pos, kept_length(data + pos, span.end - pos),
                 reinterpret_cast<uint8_t*>(line.data()));
        units.push_back(std::move(line));
        pos = span.next;
    }
    return true;
}

// Merged lines in the image's order.
std::string join_schedule(const Units& units) {
    Units sorted = units;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return std::memcmp(a.data(), b.data(), kLineText) < 0;
    });
    std::string out;
    for (const std::string& line : sorted) out += line;
    return out;
}

// A schedule file as a save writes it: whole lines of 78 bytes (no CR or LF among them) and
// CR LF, then at most the end-of-file mark.
bool whole_schedule(std::string_view bytes, std::string& damage) {
    for (std::size_t pos = 0; pos < bytes.size(); pos += kLineSize) {
        const std::string_view rest = bytes.substr(pos);
        const std::size_t lf = rest.find('\n');
        const bool last_line = lf == std::string_view::npos || lf + 1 == rest.size();
        if (static_cast<uint8_t>(rest[0]) == kEndOfFile && last_line) return true;
        const std::size_t lines = pos / kLineSize;
        if (rest.size() < kLineSize) {
            damage = "cut short: " + std::to_string(lines) + " whole line" +
                     (lines == 1 ? "" : "s") + " and " + std::to_string(rest.size()) + " bytes";
            return false;
        }
        if (rest.substr(0, kLineText).find_first_of("\r\n") != std::string_view::npos ||
            rest.substr(kLineText, 2) != "\r\n") {
            damage = "line " + std::to_string(lines + 1) + " is not 78 bytes and CR LF";
            return false;
        }
    }
    return true;
}

const FileKind kScheduleKind{split_schedule, join_schedule, kLastRead, false, whole_schedule};

// The path of image index: its variable's complete path, else the home directory's file,
// then as found on disk in any letter case. False when there is none.
bool find_image_path(int index, std::string& path) {
    const ImageFile& file = kFiles[index];
    char named[kPathBufferSize];
    std::string wanted;
    if (env_get(file.variable, named, sizeof named) && named[0]) {
        wanted = named;
    } else {
        char home[kPathBufferSize];
        home_path(file.name, home, sizeof home);
        wanted = home;
    }
    wanted = absolute_path(wanted);
    if (wanted.empty()) return false;
    path = find_file(wanted);
    return true;
}

// Turns the bytes of a file into the image's lines, and keeps aside what does not fit.
void convert_lines(int index, WholeFile& file) {
    FileImage& image = g_store.images[index];
    ImageTail& tail = g_store.tails[index];
    image.has_data = true;
    const int max_lines = image.capacity / kLineSize - 1;
    int pos = 0;
    while (pos < file.size && image.lines < max_lines) {
        const LineSpan span = line_span(file.block, file.size, pos);
        // A line the DOS program's block cut short stays whole with the bytes kept aside.
        if (span.next > kReadBlock || is_end_mark(file.block, file.size, pos)) break;
        const int length = kept_length(file.block + pos, span.end - pos);
        put_line(file.block + pos, length, image.buffer + image.lines * kLineSize);
        ++image.lines;
        pos = span.next;
    }
    image.used = image.lines * kLineSize;
    tail.overflowed = !file.whole || (pos < file.size && !is_end_mark(file.block, file.size, pos));
    if (tail.overflowed && file.whole) {
        tail.file = file.block;
        tail.from = pos;
        tail.to = file.size;
        file.block = nullptr;
    }
    if (!file.whole) g_store.writable[index] = false;
}

// Fills the line image from a file's bytes, keeping aside what does not fit.
void fill_image(int index, const std::string& bytes, bool whole) {
    WholeFile file = block_of(bytes, whole);
    if (!file.block) {
        g_store.writable[index] = false;
        return;
    }
    g_store.writable[index] = true;
    if (file.size >= kMinimumFile) {
        convert_lines(index, file);
        sort_image(index);
    }
    mem_free(file.block);
}

void load_image(int index) {
    FileImage& image = g_store.images[index];
    const int capacity = kFiles[index].capacity;
    if (!find_image_path(index, image.path)) return;
    // The event file's buffer has room for the terminator after its capacity of data.
    const bool events = index == kImageEvent;
    image.buffer = mem_alloc(static_cast<std::size_t>(events ? capacity + 1 : capacity));
    if (!image.buffer) return;
    image.capacity = capacity;
    DataFile& file = g_store.files[index];
    std::string bytes;
    const bool whole = data_file_load(file, image.path.c_str(), kScheduleKind, bytes);
    // The event file is only read; beyond its image it is cut, as it always was.
    if (events) {
        image.used = static_cast<int>(std::min(bytes.size(), static_cast<std::size_t>(capacity)));
        std::memcpy(image.buffer, bytes.data(), static_cast<std::size_t>(image.used));
        image.buffer[image.used] = '\0';
        image.has_data = image.used != 0;
        return;
    }
    // A file that could not be read at all is left alone: its image stays empty and is never
    // written back.
    if (file.refused && bytes.empty()) return;
    fill_image(index, bytes, whole);
}

// Puts line order[i] at position i, following each cycle of the permutation with one line
// held aside, so the sort needs no second buffer.
void permute_lines(uint8_t* lines, const int* order, int count) {
    std::array<bool, kMaxLines> placed{};
    uint8_t held[kLineSize];
    for (int start = 0; start < count; ++start) {
        if (placed[start] || order[start] == start) continue;
        std::memcpy(held, lines + start * kLineSize, kLineSize);
        int to = start;
        while (order[to] != start) {
            std::memcpy(lines + to * kLineSize, lines + order[to] * kLineSize, kLineSize);
            placed[to] = true;
            to = order[to];
        }
        std::memcpy(lines + to * kLineSize, held, kLineSize);
        placed[to] = true;
    }
}

// The image's lines and then the bytes kept aside, as one file.
std::string image_bytes(int index) {
    const FileImage& image = g_store.images[index];
    const ImageTail& tail = g_store.tails[index];
    std::string bytes(reinterpret_cast<const char*>(image.buffer),
                      static_cast<std::size_t>(image.used));
    if (tail.file)
        bytes.append(reinterpret_cast<const char*>(tail.file) + tail.from,
                     static_cast<std::size_t>(tail.to - tail.from));
    return bytes;
}

// After a merge the image shows what the file now holds.
void reload_image(int index, const std::string& bytes) {
    FileImage& image = g_store.images[index];
    ImageTail& tail = g_store.tails[index];
    mem_free(tail.file);
    tail = ImageTail{};
    std::memset(image.buffer, 0, static_cast<std::size_t>(image.capacity));
    image.used = image.lines = 0;
    image.has_data = false;
    fill_image(index, bytes, true);
    image.modified = false;
}

// True when the image holds other lines than its file did when loaded.
bool changed_since_load(int index, const std::string& ours) {
    Units loaded, now;
    split_schedule(g_store.files[index].base, loaded);
    split_schedule(ours, now);
    return !same_units(loaded, now);
}

void tell_save_failure() {
    txt_print(25, 13, kRed, sj("   ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません          "), kNoEffect);
}

// Saves one image, asking to retry or rescue while the save fails; true when changes made
// elsewhere were merged in.
bool save_image(int index) {
    DataFile& file = g_store.files[index];
    const std::string ours = image_bytes(index);
    if (!g_store.writable[index] || file.refused) {
        // The file's content is not known whole: only a rescue file can take the changes.
        if (!file.path.empty() && changed_since_load(index, ours)) {
            tell_save_failure();
            rescue_failed_save(file.path, ours, file.base, 14);
        }
        return false;
    }
    for (;;) {
        const SaveResult saved = data_file_save(file, ours, kScheduleKind);
        if (saved.ok) {
            if (saved.merged) reload_image(index, saved.written);
            g_store.images[index].modified = false;
            return saved.merged;
        }
        tell_save_failure();
        if (ask_after_failed_save(file.path, saved.reason, 14) == FailedSave::kRetry) continue;
        rescue_failed_save(file.path, ours, file.base, 15);
        return false;
    }
}

}  // namespace

ScheduleStore& store() {
    return g_store;
}

FileImage& file_image(int index) {
    return g_store.images[index];
}

void load_schedule_files() {
    store_reset();
    for (int index = 0; index < kImages; ++index) load_image(index);
}

void sort_image(int index) {
    FileImage* image = line_image(index);
    if (!image || image->lines < 2 || image->lines > kMaxLines) return;
    const uint8_t* base = image->buffer;
    auto text_less = [base](int a, int b) {
        return std::memcmp(base + a * kLineSize, base + b * kLineSize, kLineText) < 0;
    };
    std::array<int, kMaxLines> order;
    const auto first = order.begin();
    const auto last = first + image->lines;
    std::iota(first, last, 0);
    if (std::is_sorted(first, last, text_less)) return;
    std::sort(first, last, text_less);
    permute_lines(image->buffer, order.data(), image->lines);
    image->modified = true;
}

void write_schedule_files() {
    bool merged = false;
    for (int index = 0; index <= kLastLineImage; ++index) {
        const FileImage& image = g_store.images[index];
        if (image.modified && image.buffer) merged = save_image(index) || merged;
    }
    if (merged) tell_merged(14);
}

bool save_schedule_files_from_shell(std::string& failure) {
    // A copy of each file about to be written goes to the backups first; when one cannot be
    // made, no file is written.
    for (int index = 0; index <= kLastLineImage; ++index) {
        const DataFile& file = g_store.files[index];
        const bool written = g_store.images[index].modified && g_store.images[index].buffer &&
                             g_store.writable[index] && !file.refused;
        if (written && !back_up_data_file(file.path, failure)) {
            failure = file.path + ": " + failure;
            return false;
        }
    }
    for (int index = 0; index <= kLastLineImage; ++index) {
        const FileImage& image = g_store.images[index];
        if (!image.modified || !image.buffer) continue;
        DataFile& file = g_store.files[index];
        SaveResult saved;
        if (g_store.writable[index] && !file.refused)
            saved = data_file_save(file, image_bytes(index), kScheduleKind);
        else
            saved.reason = "is not known whole";
        if (!saved.ok) {
            failure = file.path + ": " + saved.reason;
            return false;
        }
        if (saved.merged) reload_image(index, saved.written);
        g_store.images[index].modified = false;
    }
    return true;
}

void rescue_schedule_images() {
    for (int index = 0; index <= kLastLineImage; ++index) {
        const FileImage& image = g_store.images[index];
        const DataFile& file = g_store.files[index];
        if (!image.modified || !image.buffer || file.path.empty()) continue;
        const std::string ours = image_bytes(index);
        if (changed_since_load(index, ours)) write_rescue_file(file.path, ours, file.base);
    }
}

std::vector<RescueTarget> schedule_rescue_targets() {
    std::vector<RescueTarget> targets;
    for (int index = 0; index <= kLastLineImage; ++index) {
        const std::string& path = g_store.images[index].path;
        if (!path.empty()) targets.push_back({path, &kScheduleKind});
    }
    return targets;
}

bool tell_unusable_files() {
    bool any = false;
    for (int index = 0; index < kImages; ++index) {
        const DataFile& file = store().files[index];
        if (!file.refused) continue;
        std::fprintf(stderr, "zkmanag: cannot use %s: it %s\n", file.path.c_str(),
                     file.reason.c_str());
        any = true;
    }
    return any;
}

bool refused_image(int index) {
    return valid_index(index) && g_store.files[index].refused && g_store.images[index].used == 0;
}

void release_images() {
    for (int index = 0; index < kImages; ++index) {
        FileImage& image = g_store.images[index];
        ImageTail& tail = g_store.tails[index];
        mem_free(image.buffer);
        mem_free(tail.file);
        image.buffer = nullptr;
        image.has_data = false;
        image.used = image.lines = 0;
        tail.file = nullptr;
        tail.from = tail.to = 0;
    }
}

void store_reset() {
    release_images();
    g_store = ScheduleStore{};
}

int image_find(int index, int offset, const char* key, char* value, int value_size) {
    const FileImage* image = searchable(index);
    if (!image) {
        if (value && value_size > 0) value[0] = '\0';
        return 0;
    }
    // Bounded by the used size: a match can never end beyond the image's data.
    return find_key(reinterpret_cast<const char*>(image->buffer), image->used, offset, key, value,
                    value_size);
}

int image_find_entry(int index, int offset, const char* key, char* value, int value_size) {
    const FileImage* image = searchable(index);
    if (!image) {
        if (value && value_size > 0) value[0] = '\0';
        return 0;
    }
    return find_entry(reinterpret_cast<const char*>(image->buffer), image->used, offset, key, value,
                      value_size);
}

int image_find_line(int index, int offset, const char* key) {
    const FileImage* image = searchable(index);
    if (!image) return 0;
    return find_key_line(reinterpret_cast<const char*>(image->buffer), image->used, offset, key);
}

int image_read_line(int index, int offset, char* buffer) {
    const FileImage* image = searchable(index);
    if (!image) {
        buffer[0] = '\0';
        return 0;
    }
    return read_line(reinterpret_cast<const char*>(image->buffer), image->used, offset, buffer,
                     kValueSize);
}

int find_line_text(int index, const uint8_t* text) {
    const FileImage* image = line_image(index);
    for (int offset = 0; image && offset + kLineSize <= image->used; offset += kLineSize)
        if (std::memcmp(image->buffer + offset, text, kLineText) == 0) return offset;
    return -1;
}

void make_line(const char* text, uint8_t line[kLineSize]) {
    // kept_length stops at the terminator, so it never reads past a shorter text.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    put_line(bytes, kept_length(bytes, kLineText), line);
}

bool image_has_room(int index) {
    const FileImage* image = line_image(index);
    return image && g_store.writable[index] && image->used + 2 * kLineSize < image->capacity;
}

void append_line(int index, const uint8_t line[kLineSize]) {
    FileImage* image = line_image(index);
    if (!image || image->used + kLineSize >= image->capacity) return;
    std::memcpy(image->buffer + image->used, line, kLineSize);
    image->used += kLineSize;
    ++image->lines;
    image->has_data = true;
    image->modified = true;
    sort_image(index);
}

void replace_line(int index, int offset, const uint8_t line[kLineSize]) {
    FileImage* image = line_image(index);
    const int start = image ? line_start(*image, offset) : -1;
    if (start < 0) return;
    std::memcpy(image->buffer + start, line, kLineSize);
    image->modified = true;
}

void delete_line(int index, int offset) {
    FileImage* image = line_image(index);
    const int start = image ? line_start(*image, offset) : -1;
    if (start < 0) return;
    std::memmove(image->buffer + start, image->buffer + start + kLineSize,
                 static_cast<std::size_t>(image->used - start - kLineSize));
    image->used -= kLineSize;
    --image->lines;
    image->modified = true;
}

bool image_overflowed(int index) {
    return valid_index(index) && g_store.tails[index].overflowed;
}
