#include "vcard_exchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "book.h"
#include "card_fields.h"
#include "card_originals.h"
#include "exchange_files.h"
#include "export_stamps.h"
#include "sjis.h"
#include "utf8_text.h"
#include "vcard.h"

namespace {

// Room for the cards of a full book, at most about 800 bytes each.
constexpr std::size_t kVcardReadLimit = std::size_t{kMaxRecords} * 1024;

struct Counts : ImportCounts {
    Losses losses;  // of the cards added
};

std::string trimmed(const char* field) {
    std::string text(field);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void keep_card_stamps(ExportStamps& stamps) {
    std::string reason;
    if (!stamps.save(false, reason))
        std::fprintf(stderr, "zkmadd: cannot keep the export times in %s\n", reason.c_str());
}

// A card that came from elsewhere goes back as it came, with the edits made here.
struct BookCards {
    std::vector<ExportItem> cards;
    std::vector<std::string> gone;  // UIDs of cards from elsewhere removed here
};

BookCards book_cards() {
    BookCards out;
    std::vector<ExportItem>& cards = out.cards;
    UidMaker uids;
    const std::vector<CardFields> records = book_records();
    const CardOriginals originals(records);
    std::optional<ExportStamps> stamps;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const CardFields& sjis = records[r];
        const std::string uid = card_uid(sjis, uids);
        if (const OriginalItem* original = originals.original_of(static_cast<int>(r))) {
            if (!stamps) stamps.emplace(kCardStampsName);
            const std::string stamp =
                utc_stamp(stamps->stamp(content_hash(original->uid + "\n" + card_unit(sjis))));
            if (auto text = originals.card_text(static_cast<int>(r), stamp)) {
                cards.push_back({original->uid, std::move(*text)});
                continue;
            }
        }
        cards.push_back({uid, write_vcard(utf8_fields(sjis), uid)});
    }
    if (stamps) keep_card_stamps(*stamps);
    out.gone = originals.gone();
    return out;
}

// Runs write with the cards of the book; the exit status.
template <typename Write>
int with_cards(Write write) {
    if (!open_book_from_shell()) return 1;
    const bool written = write(book_cards());
    book_reset();
    return written ? 0 : 1;
}

std::vector<ReadCard> read_cards(const char* path, Counts& counts) {
    std::vector<ReadCard> cards;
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
                    cards.push_back(card);
                    continue;
                }
                std::fprintf(stderr, "zkmadd: %s: %s\n", name.c_str(), refusal_text(card).c_str());
                ++counts.refused;
            }
        });
    return cards;
}

// A card keeps its original, so that an export gives back what the book cannot hold.
void add_card(const ReadCard& card, std::set<CardFields>& present, CardOriginals& originals,
              Counts& counts) {
    int replaced = 0, cut = 0;
    const CardFields fields = record_fields(card.fields, replaced, &cut);
    if (present.contains(fields)) {
        ++counts.present;
    } else if (!add_record(fields)) {
        ++counts.refused;
        return;
    } else {
        present.insert(fields);
        ++counts.added;
        counts.replaced += replaced;
        counts.losses.add(card_losses(card, cut));
    }
    // A card of an export of the book is made again from its record.
    if (!made_uid(card.uid, "zkmadd")) originals.keep(card, fields);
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

bool add_record(const CardFields& sjis) {
    if (!begin_new_record()) return false;
    for (int k = 0; k < kFields; ++k)
        std::memcpy(book().record.fields[k], sjis[k].c_str(), sjis[k].size() + 1);
    commit_new_record();
    return true;
}

int export_vcf(const char* path) {
    return with_cards([&](const BookCards& book) {
        std::string text;
        for (const ExportItem& card : book.cards) text += card.text;
        return write_export("zkmadd", path, text);
    });
}

int export_vcard_vdir(const char* folder) {
    return with_cards([&](const BookCards& book) {
        return write_vdir("zkmadd", folder, book.cards, ".vcf", book.gone);
    });
}

int import_vcf(const char* path) {
    Counts counts;
    const std::vector<ReadCard> cards = read_cards(path, counts);
    if (!open_book_from_shell()) return 1;
    const std::vector<CardFields> records = book_records();
    std::set<CardFields> present(records.begin(), records.end());
    CardOriginals originals(records);
    for (const ReadCard& card : cards) add_card(card, present, originals, counts);
    std::string failure;
    const bool saved = counts.added == 0 || save_address_book_from_shell(failure);
    bool kept = true;
    if (!saved) {
        std::fprintf(stderr, "zkmadd: cannot save %s\n", failure.c_str());
        // Nothing reached a file.
        counts.added = counts.replaced = 0;
    } else if (!originals.save(book_records(), failure)) {
        std::fprintf(stderr,
                     "zkmadd: cannot keep the imported cards as they came in %s; an export "
                     "gives them as the book holds them\n",
                     failure.c_str());
        kept = false;
    }
    book_reset();
    tell_import("zkmadd", counts, told_losses(counts.losses));
    return saved && kept && counts.refused == 0 && counts.unreadable == 0 ? 0 : 1;
}

void forget_removed_cards() {
    const std::vector<CardFields> records = book_records();
    CardOriginals originals(records);
    std::string reason;
    originals.save(records, reason);
}
