// The schedule files as whole-file images. Images 0-2 hold fixed 80-byte lines kept in byte
// order, so that an offset found by a lookup names a line to replace or delete; image 3, the
// event file, is kept as it was read and never written.
//
// A file with more than its image takes keeps the rest of its bytes aside, and they are
// written back after the image's lines, so no entry is ever dropped by a load and a write.
#include "store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>

#include "config.h"
#include "host.h"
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
// Files are read whole, in blocks growing from the first size up to the last; a file larger
// than that is loaded in part and never written back.
constexpr int kFirstRead = 65536;
constexpr int kLastRead = 8 * 1024 * 1024;
// Fewer bytes than this count as an empty file.
constexpr int kMinimumFile = 5;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr int kPathSize = sizeof(FileImage::path);
constexpr int kHomePathSize = 1024;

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
    bool whole = false;  // false: the file goes on beyond the block
};

// Reads the file whole into a block from mem_alloc; a missing file gives 0 bytes.
WholeFile read_whole_file(const char* path) {
    for (int size = kFirstRead;; size = std::min(size * 4, kLastRead)) {
        uint8_t* block = mem_alloc(static_cast<std::size_t>(size));
        if (!block) return {};
        // One byte of the block takes the terminator that load_config_file adds.
        const int n = load_config_file(path, reinterpret_cast<char*>(block), size);
        if (n < size - 1 || size == kLastRead) return {block, n, n < size - 1};
        mem_free(block);
    }
}

// The path of image index: its variable's complete path, else the home directory's file,
// then as found on disk in any letter case. False when it does not fit the path field.
bool find_image_path(int index, char (&path)[kPathSize]) {
    const ImageFile& file = kFiles[index];
    char named[kPathSize + 1];
    std::string wanted;
    if (env_get(file.variable, named, sizeof named) && named[0]) {
        wanted = named;
    } else {
        char home[kHomePathSize];
        home_path(file.name, home, sizeof home);
        wanted = home;
    }
    if (wanted.empty() || wanted.size() >= sizeof path) return false;
    const std::string found = host::find_file(wanted);
    if (found.size() >= sizeof path) return false;
    std::memcpy(path, found.c_str(), found.size() + 1);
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

void load_image(int index) {
    FileImage& image = g_store.images[index];
    const int capacity = kFiles[index].capacity;
    if (!find_image_path(index, image.path)) return;
    // The event file's buffer has room for the terminator after its capacity of data.
    const bool events = index == kImageEvent;
    image.buffer = mem_alloc(static_cast<std::size_t>(events ? capacity + 1 : capacity));
    if (!image.buffer) return;
    image.capacity = capacity;
    if (events) {
        image.used =
            load_config_file(image.path, reinterpret_cast<char*>(image.buffer), capacity + 1);
        image.has_data = image.used != 0;
        return;
    }
    WholeFile file = read_whole_file(image.path);
    if (!file.block) return;
    g_store.writable[index] = true;
    if (file.size >= kMinimumFile) {
        convert_lines(index, file);
        sort_image(index);
    }
    mem_free(file.block);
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
bool write_image(int index) {
    const FileImage& image = g_store.images[index];
    const ImageTail& tail = g_store.tails[index];
    const int kept = tail.file ? tail.to - tail.from : 0;
    if (kept == 0) return write_file_safely(image.path, image.buffer, image.used) == 1;
    const std::size_t size = static_cast<std::size_t>(image.used + kept);
    uint8_t* whole = mem_alloc(size);
    if (!whole) return false;
    std::memcpy(whole, image.buffer, static_cast<std::size_t>(image.used));
    std::memcpy(whole + image.used, tail.file + tail.from, static_cast<std::size_t>(kept));
    const bool written = write_file_safely(image.path, whole, size) == 1;
    mem_free(whole);
    return written;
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
    for (int index = 0; index <= kLastLineImage; ++index) {
        const FileImage& image = g_store.images[index];
        if (!image.modified || !image.buffer || !g_store.writable[index]) continue;
        if (write_image(index)) continue;
        txt_print(25, 13, kRed, sj("   ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません          "), kNoEffect);
        key_wait();
        return;
    }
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
