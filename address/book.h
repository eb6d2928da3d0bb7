// The address file ZKMADD.DAT held whole in one image: records of 8 lines of 50 bytes
// (48 bytes of text and CR LF), the first a separator, then Read, Name, Post, Tel1, Tel2,
// Addr, Note; then the end line "ADDRES_DAT_END:" CR LF. The image grows with the book up to
// kMaxRecords records; with DOS_LIMITS:+ the book keeps within the DOS program's 64 KB image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data_file.h"

constexpr int kRecordSize = 400;
constexpr int kFieldLine = 50;
constexpr int kFieldText = 48;
constexpr int kFields = 7;
enum : int { kRead = 0, kName, kPost, kTel1, kTel2, kAddr, kNote };

constexpr int kMaxRecords = 100000;
// The largest file read: the records and less than one more for the end line and a tail after
// it (which a save drops), so that a file of one record too many is refused.
constexpr std::size_t kReadLimit = std::size_t{kMaxRecords + 1} * kRecordSize - 1;
static_assert(kReadLimit < 0x7FFFFFFF, "offsets into the image are ints");
// The DOS program's image of 64 KB: 65000 bytes read at most, 162 records.
constexpr int kDosImageSize = 65536;
constexpr std::size_t kDosReadLimit = 65000;
constexpr int kDosRecords = 162;

// The current record: the separator line and the seven field buffers, each up to 48 bytes of
// text, CR LF when padded for storing, and a NUL.
struct address_record {
    char separator[kFieldLine + 2] = {};
    char fields[kFields][52] = {};
};

struct address_book {
    uint8_t* image = nullptr;  // while open: the bytes read, a NUL, room to grow
    int capacity = 0;          // bytes the image holds, at least kDosImageSize
    // The end line: where it starts (where a record would) and just past its LF, found at
    // load and moved by each record added or deleted, so that no step through the records
    // has to look for it.
    int end = -1;
    int end_after = -1;
    std::string path;
    bool explicit_path = false;
    bool modified = false;
    int current = 0;     // offset of the current record, a multiple of 400
    int before_new = 0;  // the current offset that begin_new_record left
    address_record record;
    DataFile file;           // the file as loaded: the base of a merge at save
    std::string save_error;  // why the last save failed
};

// How the address file is read, merged (by records, the end line last) and written: up to
// kReadLimit bytes, or kDosReadLimit with DOS_LIMITS:+.
const FileKind& address_file_kind();
// The records a book may hold: kMaxRecords, or kDosRecords with DOS_LIMITS:+.
int record_limit();

address_book& book();
// Back to the state before opening (tests).
void book_reset();

// Opens the book into a fresh image (the book must be closed, or open and unmodified).
bool open_address_book();
// The same for a run from the shell, which shows nothing and waits for no key: false with
// what kept the book from being read.
bool open_address_book_from_shell(std::string& failure);
// Writes the image whole through a temporary file; the file's write bits are the DOS
// read-only attribute, cleared on the new file before it takes the old one's place. Records
// added or removed elsewhere since the load are merged in (and that is said). false when it
// could not be written: the message "ADDﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません" is on line 9, save_error
// says why, and the file on disk is unchanged.
bool save_address_book();
// The same for a run from the shell, which asks nothing and shows nothing: false with the
// file and the reason. A copy of the file goes to the backups first (backups.h); without one
// the file is not written.
bool save_address_book_from_shell(std::string& failure);
// Saves when modified, then releases the image. false (and the book stays open, with its
// changes) when the save failed; line 10 then says that the book stays open, and a box the
// file and the reason until a key.
bool close_address_book();
// Opens the file at path (then the explicit path) in place of the open book: the open book
// is saved first when modified, and released only once the new file has been read. false,
// with the previous book still open and usable, when either step failed. The current offset
// is kept when it names a record of the new book, else it becomes 0.
bool switch_address_book(const char* path);

// The bytes a save of the open book writes.
std::string address_file_bytes();
// The path of the address file that opening would read (for its rescue files); empty when
// it does not fit.
std::string address_file_path();
// On a hang-up or termination: the open book's changes to a rescue file.
void rescue_address_book();

int end_offset();        // the first byte of the end line, or -1 when there is none
int end_offset_after();  // just past the end line's LF, or -1
int record_count();
// Makes the image hold at least bytes (the bytes it holds stay); false without the memory.
bool reserve_image(int bytes);
// True when the current offset names a record, not the end line (an empty book has none):
// only then may store_current_record and delete_current_record act.
bool current_is_record();

void load_current_record();
void store_current_record();
// false (and nothing changes) when the book holds record_limit() records or the image cannot
// grow; the caller shows the capacity message.
bool begin_new_record();
void commit_new_record();
// Back to the record that was current before begin_new_record, reloaded from the image.
void cancel_new_record();
void delete_current_record();
// Deletes the records whose indices are marked (a shorter list marks none of the rest) in one
// pass over the image.
void delete_records(const std::vector<bool>& marked);
