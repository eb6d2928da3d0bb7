// The schedule store on any file content, as ZKM_SCHE.DAT and as ZKM_PEVT.DAT (whose image
// fills after 61 lines, under DOS_LIMITS:+ or a line limit as small): load, look up, change,
// write back and load again.
//
// What must hold: every line of an image is 80 bytes, 78 of text without a line end, zero or
// end-of-file byte, then CR LF, in byte order, and the image stays within its limits; a
// lookup finds nothing or moves on within the image; the file written back is the image
// followed by the bytes kept aside, and loading it gives the same image again; a file that
// is not to be written stays as it was.
//
// The control byte's bit 8 sets DOS_LIMITS:+. The last input byte from F0h on repeats the rest of
// the input 2^(byte - F0h) times up to 80 KiB, so that small inputs reach files larger than an
// image and than the first read. (Files past the largest read take a second each here; the unit
// tests have one.)
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config.h"
#include "fuzz_support.h"
#include "store.h"

namespace {

struct Tested {
    int index;
    const char* name;
};

constexpr std::size_t kRepeatedFile = 80 * 1024;

constexpr Tested kTested[] = {{kImageSchedule, "ZKM_SCHE.DAT"},
                              {kImagePersonalEvent, "ZKM_PEVT.DAT"}};

[[noreturn]] void fail(const char* what, int index) {
    std::fprintf(stderr, "schedule image %d: %s\n", index, what);
    std::abort();
}

std::string image_bytes(int index) {
    const FileImage& image = file_image(index);
    if (!image.buffer) return {};
    return {reinterpret_cast<const char*>(image.buffer), static_cast<std::size_t>(image.used)};
}

// The offsets of byte c in bytes. memchr keeps this fast: the lines are checked after
// every change.
std::vector<std::size_t> offsets_of(std::string_view bytes, char c) {
    std::vector<std::size_t> found;
    for (const char *p = bytes.data(), *end = p + bytes.size();
         (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)))); ++p)
        found.push_back(static_cast<std::size_t>(p - bytes.data()));
    return found;
}

void check_lines(int index) {
    const FileImage& image = file_image(index);
    if (image.used != image.lines * kLineSize || image.used < 0)
        fail("used is not its lines of 80 bytes", index);
    if (config().dos_limits && image.buffer && image.used + kLineSize > image.capacity)
        fail("the image leaves no line of room below its capacity", index);
    if (image.used > image.capacity || image.lines > image_line_limit(index))
        fail("the image holds more than it may", index);
    const std::string bytes = image_bytes(index);
    // CR and LF only at the end of each line, no zero or end-of-file byte anywhere.
    const std::vector<std::size_t> crs = offsets_of(bytes, '\r');
    const std::vector<std::size_t> lfs = offsets_of(bytes, '\n');
    if (crs.size() != static_cast<std::size_t>(image.lines) || lfs.size() != crs.size())
        fail("a line's text holds a line end", index);
    for (std::size_t line = 0; line < crs.size(); ++line)
        if (crs[line] != line * kLineSize + kLineText || lfs[line] != crs[line] + 1)
            fail("a line does not end in CR LF", index);
    if (!offsets_of(bytes, '\0').empty() || !offsets_of(bytes, '\x1a').empty())
        fail("a line's text holds a zero or end-of-file byte", index);
    for (int line = 1; line < image.lines; ++line)
        if (std::memcmp(bytes.data() + (line - 1) * kLineSize, bytes.data() + line * kLineSize,
                        kLineText) > 0)
            fail("the lines are out of order", index);
}

void check_lookups(int index, const std::string& key) {
    const FileImage& image = file_image(index);
    char value[kLineText + 1];
    for (int offset = 0;;) {
        const int line = image_find_line(index, offset, key.c_str());
        const int next = image_find(index, offset, key.c_str(), value, sizeof value);
        if (next == 0) return;
        if (next <= offset || next > image.used) fail("image_find went nowhere or past", index);
        if (line % kLineSize != 0 && line != offset)
            fail("image_find_line gave an offset inside a line", index);
        if (std::strpbrk(value, "\r\n;\t")) fail("a value holds a line end, ; or tab", index);
        offset = next;
    }
}

void check_read_lines(int index) {
    const FileImage& image = file_image(index);
    const std::string bytes = image_bytes(index);
    auto check = [&](int line) {
        const int offset = line * kLineSize;
        char text[kValueSize];
        if (image_read_line(index, offset, text) != offset + kLineSize)
            fail("image_read_line did not move to the next line", index);
        const std::size_t length = std::strlen(text);
        if (length > kLineText ||
            bytes.compare(static_cast<std::size_t>(offset), length, text) != 0)
            fail("image_read_line gave other bytes than the line's", index);
    };
    for (int line = 0; line < image.lines; ++line) check(line);
}

void check_image(int index, const std::string& key) {
    check_lines(index);
    check_lookups(index, key);
    check_read_lines(index);
}

// Adds, replaces and deletes lines as the control byte says, keeping the lines' form.
void change_image(int index, uint8_t control, const std::string& text) {
    uint8_t line[kLineSize];
    make_line(text.c_str(), line);
    if (std::string_view(reinterpret_cast<const char*>(line + kLineText), 2) != "\r\n")
        fail("make_line made no CR LF", index);
    const FileImage& image = file_image(index);
    if (control & 1 && image_has_room(index)) {
        const int before = image.lines;
        append_line(index, line);
        if (image.lines != before + 1) fail("append_line added no line", index);
    }
    check_lines(index);
    if (control & 2 && image.lines > 0) {
        replace_line(index, (control >> 4) * kLineSize % image.used + 1, line);
        sort_image(index);
    }
    check_lines(index);
    if (control & 4 && image.lines > 0) {
        const int before = image.lines;
        delete_line(index, (control >> 4) * kLineSize % image.used);
        if (image.lines != before - 1) fail("delete_line removed no line", index);
    }
    check_lines(index);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto repeat = in.ConsumeIntegral<uint8_t>();
    const auto control = in.ConsumeIntegral<uint8_t>();
    const std::string once = in.ConsumeRemainingBytesAsString();
    std::string file = once;
    if (repeat >= 0xF0 && !once.empty()) {
        for (std::size_t n = std::size_t{1} << (repeat - 0xF0);
             n > 1 && file.size() <= kRepeatedFile; --n)
            file += once;
    }
    for (const Tested& t : kTested) fuzz::write_home_file(t.name, file);

    config().dos_limits = control & 8;
    set_image_line_limit_for_tests(kImagePersonalEvent, 61);
    load_schedule_files();
    // A key as the views look one up: the date at the start of the first line.
    const std::string key = image_bytes(kImageSchedule).substr(0, 10);
    std::string expected[kImages];
    for (const Tested& t : kTested) {
        check_image(t.index, key);
        change_image(t.index, control, once.substr(0, 100));
        check_image(t.index, key);
        expected[t.index] = image_bytes(t.index);
    }

    bool written[kImages] = {};
    for (const Tested& t : kTested)
        written[t.index] = file_image(t.index).modified && store().writable[t.index];
    write_schedule_files();
    for (const Tested& t : kTested) {
        const std::string on_disk = fuzz::read_home_file(t.name);
        const ImageTail& tail = store().tails[t.index];
        if (!written[t.index]) {
            if (on_disk != file) fail("a file that was not to be written changed", t.index);
            continue;
        }
        if (on_disk != expected[t.index] + tail.rest)
            fail("the file written is not the image and the bytes kept aside", t.index);
    }

    // Without bytes kept aside the file on disk is all there is of an image, when it was
    // written or did not change.
    bool again[kImages] = {};
    for (const Tested& t : kTested)
        again[t.index] = !image_overflowed(t.index) && store().writable[t.index];
    load_schedule_files();
    for (const Tested& t : kTested) {
        check_lines(t.index);
        if (again[t.index] && image_bytes(t.index) != expected[t.index])
            fail("loading the file written gave another image", t.index);
    }
    store_reset();
    return 0;
}
