#include "vcard_exchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "book.h"
#include "exchange_files.h"
#include "sjis.h"
#include "utf8_text.h"
#include "vcard.h"

namespace {

// Room for the cards of a full book, at most about 800 bytes each.
constexpr std::size_t kVcardReadLimit = std::size_t{kMaxRecords} * 1024;

using Counts = ImportCounts;

std::string trimmed(const char* field) {
    std::string text(field);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<ExportItem> book_cards() {
    std::vector<ExportItem> cards;
    UidMaker uids;
    for (const CardFields& sjis : book_records()) {
        CardFields utf8;
        for (int k = 0; k < kFields; ++k) utf8[k] = sjis_to_utf8(sjis[k]);
        const std::string uid = card_uid(sjis, uids);
        cards.push_back({uid, write_vcard(utf8, uid)});
    }
    return cards;
}

// Runs write with the cards of the book; the exit status.
template <typename Write>
int with_cards(Write write) {
    if (!open_book_from_shell()) return 1;
    const bool written = write(book_cards());
    book_reset();
    return written ? 0 : 1;
}

std::vector<CardFields> read_cards(const char* path, Counts& counts) {
    std::vector<CardFields> cards;
    read_import_files(
        "zkmadd", path, ".vcf", kVcardReadLimit, counts.unreadable,
        [&](const std::string& name, const std::string& bytes) {
            const std::vector<ReadCard> found = read_vcards(bytes);
            if (found.empty()) {
                std::fprintf(stderr, "zkmadd: cannot read a card from %s\n", name.c_str());
                ++counts.unreadable;
            }
            for (const ReadCard& card : found) {
                if (card.refusal.empty()) {
                    cards.push_back(card.fields);
                    continue;
                }
                std::fprintf(stderr, "zkmadd: %s: %s\n", name.c_str(), refusal_text(card).c_str());
                ++counts.refused;
            }
        });
    return cards;
}

// A field as the record holds it: Shift-JIS, one line, cut to 48 bytes of whole characters.
std::string record_field(const std::string& utf8, int& replaced) {
    std::string text = utf8;
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    const std::string sjis = utf8_to_sjis(text, kNoShiftJis, replaced);
    char cut[kFieldText + 1];
    sjis_copy(cut, sizeof cut, sjis.c_str());
    return trimmed(cut);
}

void add_card(const CardFields& card, std::set<CardFields>& present, Counts& counts) {
    int replaced = 0;
    const CardFields fields = record_fields(card, replaced);
    if (present.contains(fields)) {
        ++counts.present;
        return;
    }
    if (!add_record(fields)) {
        ++counts.refused;
        return;
    }
    present.insert(fields);
    ++counts.added;
    counts.replaced += replaced;
}

}  // namespace

bool open_book_from_shell() {
    std::string failure;
    if (open_address_book_from_shell(failure)) return true;
    std::fprintf(stderr, "zkmadd: cannot read the address book: %s\n", failure.c_str());
    return false;
}

std::vector<CardFields> book_records() {
    std::vector<CardFields> records;
    for (int i = 0; i < record_count(); ++i) {
        book().current = i * kRecordSize;
        load_current_record();
        CardFields fields;
        for (int k = 0; k < kFields; ++k) fields[k] = trimmed(book().record.fields[k]);
        records.push_back(fields);
    }
    return records;
}

// The UID of a record comes from its fields, so an unchanged card keeps it.
std::string card_uid(const CardFields& sjis, UidMaker& uids) {
    std::string content;
    for (const std::string& field : sjis) content += field + "\n";
    return uids.make("zkmadd", content);
}

CardFields record_fields(const CardFields& utf8, int& replaced) {
    CardFields fields;
    for (int k = 0; k < kFields; ++k) fields[k] = record_field(utf8[k], replaced);
    return fields;
}

bool add_record(const CardFields& sjis) {
    if (!begin_new_record()) return false;
    for (int k = 0; k < kFields; ++k)
        std::memcpy(book().record.fields[k], sjis[k].c_str(), sjis[k].size() + 1);
    commit_new_record();
    return true;
}

int export_vcf(const char* path) {
    return with_cards([&](const std::vector<ExportItem>& cards) {
        std::string text;
        for (const ExportItem& card : cards) text += card.text;
        return write_export("zkmadd", path, text);
    });
}

int export_vcard_vdir(const char* folder) {
    return with_cards([&](const std::vector<ExportItem>& cards) {
        return write_vdir("zkmadd", folder, cards, ".vcf");
    });
}

int import_vcf(const char* path) {
    Counts counts;
    const std::vector<CardFields> cards = read_cards(path, counts);
    if (!open_book_from_shell()) return 1;
    const std::vector<CardFields> records = book_records();
    std::set<CardFields> present(records.begin(), records.end());
    for (const CardFields& card : cards) add_card(card, present, counts);
    std::string failure;
    const bool saved = counts.added == 0 || save_address_book_from_shell(failure);
    if (!saved) {
        std::fprintf(stderr, "zkmadd: cannot save %s\n", failure.c_str());
        // Nothing reached a file.
        counts.added = counts.replaced = 0;
    }
    book_reset();
    tell_import("zkmadd", counts);
    return saved && counts.refused == 0 && counts.unreadable == 0 ? 0 : 1;
}
