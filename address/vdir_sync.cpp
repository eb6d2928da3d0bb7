// A unit is a record: its seven fields in Shift-JIS without their padding, each ended by a
// line feed.
#include "vdir_sync.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "book.h"
#include "services.h"
#include "sync_folder.h"
#include "utf8_text.h"
#include "vcard.h"
#include "vcard_exchange.h"
#include "vcard_patch.h"

namespace {

constexpr char kProgram[] = "zkmadd";
constexpr char kStatusName[] = "ZKMADD.SYN";

std::string unit_of(const CardFields& sjis) {
    std::string unit;
    for (const std::string& field : sjis) unit += field + "\n";
    return unit;
}

CardFields fields_of(std::string_view unit) {
    CardFields fields;
    for (std::string& field : fields) {
        const std::size_t end = unit.find('\n');
        field = unit.substr(0, end);
        unit.remove_prefix(end + 1);
    }
    return fields;
}

CardFields utf8_of(const CardFields& sjis) {
    CardFields utf8;
    for (int k = 0; k < kFields; ++k) utf8[k] = sjis_to_utf8(sjis[k]);
    return utf8;
}

class BookSide : public SyncSide {
  public:
    BookSide() {
        UidMaker uids;
        for (const CardFields& sjis : book_records()) {
            SyncUnit unit;
            unit.bytes = unit_of(sjis);
            // A card keeps its name through an edit of its numbers or address.
            unit.key = sjis[kName];
            unit.uid = card_uid(sjis, uids);
            int replaced = 0;
            unit.match = unit_of(record_fields(utf8_of(sjis), replaced));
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
        const CardFields fields = record_fields(card.fields, file.replaced);
        file.unit = file.match = unit_of(fields);
        file.key = fields[kName];
        return true;
    }

    std::string file_text(int unit, const std::string& uid) override {
        return write_vcard(utf8_of(fields_of(units_[unit].bytes)), uid);
    }

    // Only the fields changed here are written, so what the book holds in another form than
    // the card (a cut note, a character Shift-JIS has not) stays as the card has it.
    std::optional<std::string> patched_text(int unit, std::string_view original) override {
        const std::vector<ReadCard> cards = read_vcards(original);
        if (cards.empty() || !cards.front().refusal.empty()) return std::nullopt;
        int replaced = 0;
        const CardFields was = record_fields(cards.front().fields, replaced);
        const CardFields now = fields_of(units_[unit].bytes);
        CardChange change;
        for (int k = 0; k < kFields; ++k)
            if (was[k] != now[k]) change[k] = sjis_to_utf8(now[k]);
        return patch_card(original, change, utc_stamp());
    }

    // Unit k is record k of the book as it was read. The sync removes before it adds, so the
    // removals wait for the first addition or the save and are made in one pass.
    void remove_unit(int unit) override {
        removed_.resize(units_.size());
        removed_[static_cast<std::size_t>(unit)] = true;
    }

    bool add_unit(const std::string& unit) override {
        make_removals();
        return add_record(fields_of(unit));
    }

    bool save(std::string& failure) override {
        make_removals();
        return save_address_book_from_shell(failure);
    }

  private:
    void make_removals() {
        if (removed_.empty()) return;
        delete_records(removed_);
        removed_.clear();
    }

    std::vector<SyncUnit> units_;
    std::vector<bool> removed_;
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
    tell_sync(kProgram, outcome.counts);
    book_reset();
    return outcome.failed ? 1 : 0;
}
