// A unit is a record: its seven fields in Shift-JIS without their padding, each ended by a
// line feed.
#include "vdir_sync.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "book.h"
#include "card_fields.h"
#include "card_originals.h"
#include "services.h"
#include "sync_folder.h"
#include "utf8_text.h"
#include "vcard.h"
#include "vcard_exchange.h"

namespace {

constexpr char kProgram[] = "zkmadd";
constexpr char kStatusName[] = "ZKMADD.SYN";

class BookSide : public SyncSide {
  public:
    BookSide() : originals_(book_records()) {
        UidMaker uids;
        const std::vector<CardFields> records = book_records();
        for (std::size_t r = 0; r < records.size(); ++r) {
            const CardFields& sjis = records[r];
            SyncUnit unit;
            unit.bytes = card_unit(sjis);
            // A card keeps its name through an edit of its numbers or address.
            unit.key = sjis[kName];
            const OriginalItem* original = originals_.original_of(static_cast<int>(r));
            unit.uid = original ? original->uid : card_uid(sjis, uids);
            int replaced = 0;
            unit.match = card_unit(record_fields(utf8_fields(sjis), replaced));
            units_.push_back(std::move(unit));
        }
    }

    const std::vector<SyncUnit>& units() const { return units_; }

    bool read_file(std::string_view bytes, SyncFile& file) override {
        const std::vector<ReadCard> cards = read_vcards(bytes);
        if (cards.empty()) return false;
        const ReadCard& card = cards.front();
        // The sync names the file next and leaves it as it is.
        if (!card.refusal.empty()) {
            std::fprintf(stderr, "%s: %s\n", kProgram, refusal_text(card).c_str());
            return false;
        }
        file.uid = card.uid;
        int cut = 0;
        const CardFields fields = record_fields(card.fields, file.replaced, &cut);
        file.unit = file.match = card_unit(fields);
        file.key = fields[kName];
        // Told for the cards that come here.
        losses_[file.unit] = card_losses(card, cut);
        return true;
    }

    // An imported card goes there as it came, with the edits made here.
    std::string file_text(int unit, const std::string& uid) override {
        const OriginalItem* original = originals_.original_of(unit);
        if (original && original->uid == uid)
            if (auto text = originals_.card_text(unit, utc_stamp())) return *text;
        return write_vcard(utf8_fields(card_unit_fields(units_[unit].bytes)), uid);
    }

    // Only the fields changed here are written, so what the book holds in another form than
    // the card (a cut note, a character Shift-JIS has not) stays as the card has it.
    std::optional<std::string> patched_text(int unit, std::string_view original) override {
        return patched_card(original, card_unit_fields(units_[unit].bytes), utc_stamp());
    }

    // Unit k is record k of the book as it was read. The sync removes before it adds, so the
    // removals wait for the first addition or the save and are made in one pass.
    void remove_unit(int unit) override {
        removed_.resize(units_.size());
        removed_[static_cast<std::size_t>(unit)] = true;
    }

    bool add_unit(const std::string& unit) override {
        make_removals();
        if (!add_record(card_unit_fields(unit))) return false;
        if (const auto it = losses_.find(unit); it != losses_.end()) added_losses_.add(it->second);
        return true;
    }

    // What the cards that came here lost.
    const Losses& losses() const { return added_losses_; }

    bool save(std::string& failure) override {
        make_removals();
        if (!save_address_book_from_shell(failure)) return false;
        std::string reason;
        if (!originals_.save(book_records(), reason))
            std::fprintf(stderr, "%s: cannot forget the originals of removed cards: %s\n", kProgram,
                         reason.c_str());
        return true;
    }

  private:
    void make_removals() {
        if (removed_.empty()) return;
        delete_records(removed_);
        removed_.clear();
    }

    CardOriginals originals_;
    std::vector<SyncUnit> units_;
    std::vector<bool> removed_;
    std::map<std::string, Losses> losses_;
    Losses added_losses_;
};

}  // namespace

int sync_card_vdir(const char* folder, bool force_delete) {
    if (!open_book_from_shell()) return 1;
    BookSide side;
    char status_path[kPathBufferSize];
    home_path(kStatusName, status_path, sizeof status_path);
    const SyncOutcome outcome =
        sync_folder({kProgram, "the address book", ".vcf", status_path, force_delete}, side,
                    side.units(), folder);
    tell_sync(kProgram, outcome.counts, told_losses(side.losses()));
    book_reset();
    return outcome.failed ? 1 : 0;
}
