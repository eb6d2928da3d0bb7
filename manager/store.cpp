// The schedule files as whole-file images. Images 0-2 hold fixed 80-byte lines kept in byte
// order, so that an offset found by a lookup names a line to replace or delete; image 3, the
// event file, is kept as it was read, and only an import or a sync writes lines into it.
//
// A file with more than its image takes keeps the rest of its bytes aside, and they are
// written back after the image's lines, so no entry is ever dropped by a load and a write.
#include "store.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>

#include "backups.h"
#include "config.h"
#include "data_file.h"
#include "event_lines.h"
#include "file_notice.h"
#include "files.h"
#include "keys.h"
#include "line_index.h"
#include "program_state.h"
#include "run_merge_sort.h"
#include "services.h"
#include "sjis.h"
#include "txt.h"

namespace {

struct ImageFile {
    const char* variable;  // the complete path, when set
    const char* name;      // in the home directory otherwise
    int dos_capacity;      // the DOS program's block: bytes of lines, or of the event file
    int line_limit;        // the lines an image takes without DOS_LIMITS:+
};

constexpr ImageFile kFiles[kImages] = {
    {"ZKM_SCH", "ZKM_SCHE.DAT", 64000, 1000000},
    {"ZKM_PEV", "ZKM_PEVT.DAT", 5000, 100000},
    {"ZKM_PLA", "ZKM_PLAN.DAT", 20000, 100000},
    {"ZKM_EVE", "ZKM_EVET.DAT", 40000, 0},
};

constexpr int kLastLineImage = kImagePlan;
// The DOS program read a schedule file into a block of this size; lines past it were dropped.
constexpr int kReadBlock = 64000;
// Fewer bytes than this count as an empty file.
constexpr int kMinimumFile = 5;
constexpr uint8_t kEndOfFile = 0x1A;

ScheduleStore g_store;
int g_test_line_limits[kImages] = {};
const bool kStateReset = register_state_reset([] {
    store_reset();
    std::fill(std::begin(g_test_line_limits), std::end(g_test_line_limits), 0);
});

bool valid_index(int index) {
    return index >= 0 && index < kImages;
}

bool dos_limits() {
    return config().dos_limits;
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

void changed(int index) {
    ++g_store.changes[index];
}

// The image's index, up to date.
LineIndex& indexed(int index) {
    const FileImage& image = g_store.images[index];
    LineIndex& lines = g_store.indexes[index];
    lines.refresh(image.buffer, image.used, g_store.changes[index]);
    return lines;
}

// Whether the image is in byte order: it was when last sorted or changed in order, and no
// one changed its buffer since (tests fill images directly).
bool in_order(int index) {
    const ScheduleStore::InOrder& known = g_store.in_order[index];
    const FileImage& image = g_store.images[index];
    return known.buffer == image.buffer && known.used == image.used &&
           known.changes == g_store.changes[index];
}

void note_in_order(int index) {
    const FileImage& image = g_store.images[index];
    g_store.in_order[index] = {image.buffer, image.used, g_store.changes[index]};
}

int text_compare(const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, kLineText);
}

// In an image in order, the first line whose text is not below text's, or (after) above it.
int first_line_from(const FileImage& image, const uint8_t* text, bool after) {
    int low = 0, high = image.lines;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int order = text_compare(image.buffer + middle * kLineSize, text);
        if (order < 0 || (after && order == 0))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Room in the buffer for lines lines: under DOS_LIMITS:+ within its capacity, else grown.
bool make_room(FileImage& image, int lines) {
    const int needed = lines * kLineSize;
    if (needed <= image.capacity) return true;
    if (dos_limits()) return false;
    const int capacity =
        std::max(needed, image.capacity < kLargestFile / 2 ? image.capacity * 2 : kLargestFile);
    void* grown = std::realloc(image.buffer, static_cast<std::size_t>(capacity));
    if (!grown) return false;
    image.buffer = static_cast<uint8_t*>(grown);
    image.capacity = capacity;
    return true;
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
        // No lead byte is ASCII: most bytes are settled without the call.
        const bool pair = text[n] >= 0x80 && sjis_is_lead(text[n]) && n + 1 < available &&
                          !ends_text(text[n + 1]);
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
    const auto* lf = static_cast<const uint8_t*>(
        std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos)));
    const int next = lf ? static_cast<int>(lf - data) + 1 : size;
    const int before_lf = lf ? next - 1 : size;
    const auto* cr = static_cast<const uint8_t*>(
        std::memchr(data + pos, '\r', static_cast<std::size_t>(before_lf - pos)));
    return {cr ? static_cast<int>(cr - data) : before_lf, next};
}

// The DOS end-of-file mark: a last line that begins with 1Ah.
bool is_end_mark(const uint8_t* data, int size, int pos) {
    return pos < size && data[pos] == kEndOfFile && line_span(data, size, pos).next >= size;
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

// Merged lines in the image's order: the file's lines as they were, then the lines added
// here, each in order already.
std::string join_schedule(const Units& units) {
    std::vector<const std::string*> sorted;
    sorted.reserve(units.size());
    for (const std::string& line : units) sorted.push_back(&line);
    run_merge_sort(sorted.begin(), sorted.end(), [](const std::string* a, const std::string* b) {
        return std::memcmp(a->data(), b->data(), kLineText) < 0;
    });
    std::string out;
    out.reserve(units.size() * kLineSize);
    for (const std::string* line : sorted) out += *line;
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

const FileKind kScheduleKind{split_schedule, join_schedule, kLargestFile, false, whole_schedule};
const FileKind kEventKind{split_event_lines, join_event_lines, kLargestFile, false};

const FileKind& kind_of(int index) {
    return index == kImageEvent ? kEventKind : kScheduleKind;
}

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

// The lines from pos on, up to the end-of-file mark.
int count_lines(const uint8_t* data, int size, int pos) {
    int lines = 0;
    for (; pos < size && !is_end_mark(data, size, pos); pos = line_span(data, size, pos).next)
        ++lines;
    return lines;
}

// The lines of a file an image takes: under DOS_LIMITS:+ those within the DOS program's block
// and image, else up to the line limit.
int take_lines(int index, const uint8_t* data, int size) {
    FileImage& image = g_store.images[index];
    const int limit = image_line_limit(index);
    int pos = 0;
    while (pos < size && image.lines < limit) {
        const LineSpan span = line_span(data, size, pos);
        // A line the DOS program's block cut short stays whole with the bytes kept aside.
        if ((dos_limits() && span.next > kReadBlock) || is_end_mark(data, size, pos)) break;
        if (!make_room(image, image.lines + 1)) break;
        const int length = kept_length(data + pos, span.end - pos);
        put_line(data + pos, length, image.buffer + image.lines * kLineSize);
        ++image.lines;
        pos = span.next;
    }
    image.used = image.lines * kLineSize;
    return pos;
}

// Turns the bytes of a file into the image's lines, and keeps aside what does not fit.
void convert_lines(int index, std::string_view bytes, bool whole) {
    FileImage& image = g_store.images[index];
    ImageTail& tail = g_store.tails[index];
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    image.has_data = true;
    const int pos = take_lines(index, data, size);
    const bool rest = pos < size && !is_end_mark(data, size, pos);
    tail.overflowed = !whole || rest;
    tail.lines_taken = image.lines;
    if (!whole) g_store.writable[index] = false;
    if (!rest || !whole) return;
    tail.rest.assign(bytes.substr(static_cast<std::size_t>(pos)));
    tail.rest_lines = count_lines(data, size, pos);
    // Written back with its lines made 80 bytes long, the file would be too large to load
    // whole again.
    if (static_cast<std::size_t>(image.used) + tail.rest.size() > kLargestFile) {
        DataFile& file = g_store.files[index];
        file.refused = true;
        file.reason = "would be larger than " + std::to_string(kLargestFile) +
                      " bytes with its lines made 80 bytes long";
        g_store.writable[index] = false;
    }
}

// Fills the line image from a file's bytes, keeping aside what does not fit.
void fill_image(int index, std::string_view bytes, bool whole) {
    g_store.writable[index] = true;
    changed(index);
    if (bytes.size() >= kMinimumFile) convert_lines(index, bytes, whole);
    sort_image(index);
}

// The event file is only read; beyond its image (under DOS_LIMITS:+) it is cut, as it always
// was.
void fill_events(const std::string& bytes, bool whole) {
    FileImage& image = g_store.images[kImageEvent];
    const int size = static_cast<int>(bytes.size());
    const int kept = dos_limits() ? std::min(size, kFiles[kImageEvent].dos_capacity) : size;
    // With room for the terminator after the data.
    image.buffer = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(kept) + 1));
    if (!image.buffer) return;
    image.capacity = kept;
    image.used = kept;
    std::memcpy(image.buffer, bytes.data(), static_cast<std::size_t>(kept));
    image.buffer[kept] = '\0';
    image.has_data = kept != 0;
    g_store.tails[kImageEvent].overflowed = !whole || kept < size;
    changed(kImageEvent);
}

void load_image(int index) {
    FileImage& image = g_store.images[index];
    if (!find_image_path(index, image.path)) return;
    DataFile& file = g_store.files[index];
    std::string bytes;
    const bool whole = data_file_load(file, image.path.c_str(), kind_of(index), bytes);
    if (index == kImageEvent) {
        fill_events(bytes, whole);
        return;
    }
    const int capacity = kFiles[index].dos_capacity;
    image.buffer = static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(capacity), 1));
    if (!image.buffer) return;
    image.capacity = capacity;
    // A file that could not be read at all is left alone: its image stays empty and is never
    // written back.
    if (file.refused && bytes.empty()) return;
    fill_image(index, bytes, whole);
}

// Puts line order[i] at position i, following each cycle of the permutation with one line
// held aside, so the sort needs no second buffer.
void permute_lines(uint8_t* lines, const int* order, int count) {
    std::vector<bool> placed(static_cast<std::size_t>(count));
    uint8_t held[kLineSize];
    for (int start = 0; start < count; ++start) {
        if (placed[static_cast<std::size_t>(start)] || order[start] == start) continue;
        std::memcpy(held, lines + start * kLineSize, kLineSize);
        int to = start;
        while (order[to] != start) {
            std::memcpy(lines + to * kLineSize, lines + order[to] * kLineSize, kLineSize);
            placed[static_cast<std::size_t>(to)] = true;
            to = order[to];
        }
        std::memcpy(lines + to * kLineSize, held, kLineSize);
        placed[static_cast<std::size_t>(to)] = true;
    }
}

// The image's lines and then the bytes kept aside, as one file.
std::string image_bytes(int index) {
    const FileImage& image = g_store.images[index];
    const ImageTail& tail = g_store.tails[index];
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(image.used) + tail.rest.size());
    bytes.append(reinterpret_cast<const char*>(image.buffer), static_cast<std::size_t>(image.used));
    bytes += tail.rest;
    return bytes;
}

// After a merge the image shows what the file now holds.
void reload_image(int index, const std::string& bytes) {
    FileImage& image = g_store.images[index];
    if (index == kImageEvent) {
        std::free(image.buffer);
        fill_events(bytes, true);
        image.modified = false;
        return;
    }
    g_store.tails[index] = ImageTail{};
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

// The notices of a save go under the Write dialog and its shadow, whose message they follow.
constexpr int kNoticeLine = 17;

// Saves one image, asking to retry or rescue while the save fails; true when changes made
// elsewhere were merged in.
bool save_image(int index) {
    DataFile& file = g_store.files[index];
    const std::string ours = image_bytes(index);
    if (!g_store.writable[index] || file.refused) {
        // The file's content is not known whole: only a rescue file can take the changes.
        if (!file.path.empty() && changed_since_load(index, ours)) {
            tell_save_failure();
            rescue_failed_save(file.path, ours, file.base, kNoticeLine);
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
        if (ask_after_failed_save(file.path, saved.reason, kNoticeLine) == FailedSave::kRetry)
            continue;
        rescue_failed_save(file.path, ours, file.base, kNoticeLine);
        return false;
    }
}

}  // namespace

ScheduleStore& store() {
    return g_store;
}

FileImage& file_image(int index) {
    assert(valid_index(index) && "file_image: the index of a file image is 0-3");
    return g_store.images[index];
}

void load_schedule_files() {
    store_reset();
    for (int index = 0; index < kImages; ++index) load_image(index);
}

int image_line_limit(int index) {
    if (index < 0 || index > kLastLineImage) return 0;
    if (dos_limits()) return kFiles[index].dos_capacity / kLineSize - 1;
    const int for_tests = g_test_line_limits[index];
    return for_tests > 0 ? for_tests : kFiles[index].line_limit;
}

void set_image_line_limit_for_tests(int index, int lines) {
    if (index >= 0 && index <= kLastLineImage) g_test_line_limits[index] = lines;
}

void sort_image(int index) {
    FileImage* image = line_image(index);
    if (!image) return;
    const uint8_t* base = image->buffer;
    auto text_less = [base](int a, int b) {
        return std::memcmp(base + a * kLineSize, base + b * kLineSize, kLineText) < 0;
    };
    std::vector<int> order(static_cast<std::size_t>(image->lines));
    std::iota(order.begin(), order.end(), 0);
    if (run_merge_sort(order.begin(), order.end(), text_less)) {
        permute_lines(image->buffer, order.data(), image->lines);
        image->modified = true;
        changed(index);
    }
    note_in_order(index);
}

void write_schedule_files() {
    bool merged = false;
    for (int index = 0; index <= kLastLineImage; ++index) {
        const FileImage& image = g_store.images[index];
        if (image.modified && image.buffer) merged = save_image(index) || merged;
    }
    if (merged) tell_merged(kNoticeLine);
}

bool save_schedule_files_from_shell(std::string& failure) {
    // A copy of each file about to be written goes to the backups first; when one cannot be
    // made, no file is written.
    for (int index = 0; index < kImages; ++index) {
        const DataFile& file = g_store.files[index];
        const bool written = g_store.images[index].modified && g_store.images[index].buffer &&
                             g_store.writable[index] && !file.refused;
        if (written && !back_up_data_file(file.path, failure)) {
            failure = file.path + ": " + failure;
            return false;
        }
    }
    for (int index = 0; index < kImages; ++index) {
        const FileImage& image = g_store.images[index];
        if (!image.modified || !image.buffer) continue;
        DataFile& file = g_store.files[index];
        SaveResult saved;
        if (g_store.writable[index] && !file.refused)
            saved = data_file_save(file, image_bytes(index), kind_of(index));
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

bool event_file_has_line(const std::string& line) {
    const FileImage& image = g_store.images[kImageEvent];
    return image.buffer != nullptr &&
           has_event_line(std::string_view(reinterpret_cast<const char*>(image.buffer),
                                           static_cast<std::size_t>(image.used)),
                          line);
}

bool insert_event_line(const std::string& line) {
    FileImage& image = g_store.images[kImageEvent];
    if (image.buffer == nullptr || image.path.empty() || g_store.files[kImageEvent].refused ||
        g_store.tails[kImageEvent].overflowed)
        return false;
    const std::string bytes =
        with_event_line(std::string_view(reinterpret_cast<const char*>(image.buffer),
                                         static_cast<std::size_t>(image.used)),
                        line);
    std::free(image.buffer);
    fill_events(bytes, true);
    g_store.writable[kImageEvent] = true;
    image.modified = true;
    return image.buffer != nullptr;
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
        if (!refused_image(index)) continue;
        const DataFile& file = store().files[index];
        std::fprintf(stderr, "zkmanag: cannot use %s: it %s\n", file.path.c_str(),
                     file.reason.c_str());
        any = true;
    }
    return any;
}

bool tell_files_held_in_part(const char* outcome) {
    bool any = false;
    for (int index = 0; index < kImages; ++index) {
        if (!image_overflowed(index) || refused_image(index)) continue;
        any = true;
        const DataFile& file = g_store.files[index];
        const char* path = file.path.c_str();
        if (file.refused) {
            std::fprintf(stderr, "zkmanag: cannot use %s whole: it %s; %s\n", path,
                         file.reason.c_str(), outcome);
            continue;
        }
        const char* allows = dos_limits() ? "DOS_LIMITS:+ allows" : "the program holds";
        if (index == kImageEvent) {
            std::fprintf(stderr, "zkmanag: %s holds %zu bytes, more than the %d that %s; %s\n",
                         path, file.base.size(), g_store.images[index].used, allows, outcome);
            continue;
        }
        const ImageTail& tail = g_store.tails[index];
        std::fprintf(stderr, "zkmanag: %s holds %d lines, more than the %d that %s; %s\n", path,
                     tail.lines_taken + tail.rest_lines, tail.lines_taken, allows, outcome);
    }
    return any;
}

bool refused_image(int index) {
    return valid_index(index) && g_store.files[index].refused && g_store.images[index].used == 0;
}

void release_images() {
    for (int index = 0; index < kImages; ++index) {
        FileImage& image = g_store.images[index];
        std::free(image.buffer);
        image.buffer = nullptr;
        image.capacity = 0;
        image.has_data = false;
        image.used = image.lines = 0;
        g_store.tails[index] = ImageTail{};
        changed(index);
    }
}

void store_reset() {
    release_images();
    g_store = ScheduleStore{};
}

namespace {

// A configuration lookup over the image, made on the span of it its index names; the offsets
// it gives are the image's.
template <typename Lookup>
int indexed_lookup(int index, int offset, const char* key, Lookup lookup) {
    const LineIndex::Span span = indexed(index).lookup_span(offset, key);
    if (span.from < 0) return 0;
    const char* from = reinterpret_cast<const char*>(g_store.images[index].buffer) + span.from;
    const int found = lookup(from, span.to - span.from, span.start);
    return found == 0 ? 0 : span.from + found;
}

}  // namespace

int image_find(int index, int offset, const char* key, char* value, int value_size) {
    if (!searchable(index)) {
        if (value && value_size > 0) value[0] = '\0';
        return 0;
    }
    return indexed_lookup(index, offset, key, [&](const char* block, int len, int start) {
        return find_key(block, len, start, key, value, value_size);
    });
}

int image_find_entry(int index, int offset, const char* key, char* value, int value_size) {
    if (!searchable(index)) {
        if (value && value_size > 0) value[0] = '\0';
        return 0;
    }
    return indexed_lookup(index, offset, key, [&](const char* block, int len, int start) {
        return find_entry(block, len, start, key, value, value_size);
    });
}

int image_find_line(int index, int offset, const char* key) {
    if (!searchable(index)) return 0;
    const LineIndex::Span span = indexed(index).lookup_span(offset, key);
    if (span.from < 0) return 0;
    const char* from = reinterpret_cast<const char*>(g_store.images[index].buffer) + span.from;
    return span.from + find_key_line(from, span.to - span.from, span.start, key);
}

int image_read_line(int index, int offset, char* buffer) {
    const FileImage* image = searchable(index);
    if (!image) {
        buffer[0] = '\0';
        return 0;
    }
    // Read within its line, as read_line would over the whole image.
    const LineIndex& lines = indexed(index);
    const int from = offset < 0 ? lines.size() : std::min(offset, lines.size());
    const char* block = reinterpret_cast<const char*>(image->buffer);
    return from + read_line(block + from, lines.line_end(from) - from, 0, buffer, kValueSize);
}

int find_line_text(int index, const uint8_t* text) {
    const FileImage* image = line_image(index);
    if (!image) return -1;
    if (in_order(index)) {
        const int line = first_line_from(*image, text, false);
        const int offset = line * kLineSize;
        return line < image->lines && std::memcmp(image->buffer + offset, text, kLineText) == 0
                   ? offset
                   : -1;
    }
    for (int offset = 0; offset + kLineSize <= image->used; offset += kLineSize)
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
    if (!image || !g_store.writable[index]) return false;
    if (dos_limits()) return image->used + 2 * kLineSize < image->capacity;
    return image->lines < image_line_limit(index);
}

void append_line(int index, const uint8_t line[kLineSize]) {
    FileImage* image = line_image(index);
    if (!image) return;
    if (dos_limits()
            ? image->used + kLineSize >= image->capacity
            : image->lines >= image_line_limit(index) || !make_room(*image, image->lines + 1))
        return;
    // Into its place when the image is in order (as a sort would put it), else at the end
    // for a sort.
    const bool ordered = in_order(index);
    const int at = ordered ? first_line_from(*image, line, true) * kLineSize : image->used;
    std::memmove(image->buffer + at + kLineSize, image->buffer + at,
                 static_cast<std::size_t>(image->used - at));
    std::memcpy(image->buffer + at, line, kLineSize);
    image->used += kLineSize;
    ++image->lines;
    image->has_data = true;
    image->modified = true;
    changed(index);
    if (ordered)
        note_in_order(index);
    else
        sort_image(index);
}

void replace_line(int index, int offset, const uint8_t line[kLineSize]) {
    FileImage* image = line_image(index);
    const int start = image ? line_start(*image, offset) : -1;
    if (start < 0) return;
    // The line keeps its place, which may leave the image out of order.
    const bool ordered =
        in_order(index) &&
        (start == 0 || text_compare(image->buffer + start - kLineSize, line) <= 0) &&
        (start + kLineSize == image->used ||
         text_compare(line, image->buffer + start + kLineSize) <= 0);
    std::memcpy(image->buffer + start, line, kLineSize);
    image->modified = true;
    changed(index);
    if (ordered) note_in_order(index);
}

void delete_line(int index, int offset) {
    delete_lines(index, offset, 1);
}

void delete_lines(int index, int offset, int count) {
    FileImage* image = line_image(index);
    const int start = image ? line_start(*image, offset) : -1;
    if (start < 0 || count <= 0) return;
    const bool ordered = in_order(index);
    const int removed = std::min(count, (image->used - start) / kLineSize);
    const int end = start + removed * kLineSize;
    std::memmove(image->buffer + start, image->buffer + end,
                 static_cast<std::size_t>(image->used - end));
    image->used -= removed * kLineSize;
    image->lines -= removed;
    image->modified = true;
    changed(index);
    if (ordered) note_in_order(index);
}

bool image_overflowed(int index) {
    return valid_index(index) && g_store.tails[index].overflowed;
}
