// The address file on any content as ZKMADD.DAT: open it, then read every record, add one
// and delete one.
//
// What must hold: a book opens only with its end line where a record starts, within the
// records a new one may follow; each field read is at most 48 bytes without a line end; adding
// a record gives one more and deleting one gives one fewer, the others read as before; what a
// save writes opens again as the same book.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book.h"
#include "fuzz_support.h"

namespace {

[[noreturn]] void fail(const char* what, int record) {
    std::fprintf(stderr, "address book, record %d: %s\n", record, what);
    std::abort();
}

using Fields = std::vector<std::string>;

// The seven fields of record k, read through the current record.
Fields read_record(int k) {
    book().current = k * kRecordSize;
    if (!current_is_record()) fail("a record below the end line is no record", k);
    load_current_record();
    Fields fields;
    for (const char* field : book().record.fields) {
        const std::size_t length = strnlen(field, sizeof book().record.fields[0]);
        if (length > kFieldText || std::strpbrk(field, "\r\n"))
            fail("a field is longer than 48 bytes or holds a line end", k);
        fields.emplace_back(field, length);
    }
    return fields;
}

std::vector<Fields> read_all() {
    const int end = end_offset();
    const int count = record_count();
    if (end < 0 || end % kRecordSize != 0 || count > record_limit() || end_offset_after() <= end)
        fail("the end line is not where a record starts", count);
    if (count != end / kRecordSize) fail("record_count does not count to the end line", count);
    std::vector<Fields> records;
    for (int k = 0; k < count; ++k) records.push_back(read_record(k));
    book().current = end;
    if (current_is_record()) fail("the end line counts as a record", count);
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto choice = in.ConsumeIntegral<uint16_t>();
    fuzz::write_home_file("ZKMADD.DAT", in.ConsumeRemainingBytesAsString());
    book_reset();
    if (!open_address_book()) {
        if (book().image) fail("a book that did not open keeps its image", -1);
        return 0;
    }
    std::vector<Fields> records = read_all();

    if (begin_new_record()) {
        std::strcpy(book().record.fields[kName], "Fuzz");
        commit_new_record();
        // A stored field is padded with blanks to its 48 bytes.
        Fields added(kFields, std::string(kFieldText, ' '));
        added[kName].replace(0, 4, "Fuzz");
        records.push_back(added);
        if (read_all() != records) fail("adding a record changed the book otherwise", -1);
    } else if (record_count() < record_limit()) {
        fail("a book with room refused a new record", record_count());
    }

    const int victim = choice % static_cast<int>(records.size());
    book().current = victim * kRecordSize;
    delete_current_record();
    records.erase(records.begin() + victim);
    if (read_all() != records) fail("deleting a record changed the book otherwise", victim);

    // What a save writes opens again as the same book, whatever line ends its fields held.
    if (!save_address_book()) fail("the book could not be saved", -1);
    book_reset();
    if (!open_address_book()) fail("a saved book does not open again", -1);
    if (read_all() != records) fail("a saved book reads otherwise", -1);
    book_reset();
    return 0;
}
