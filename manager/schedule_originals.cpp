/*
 * Sorts the schedule's lines, at an export, into those that go back inside the imported item they
 * came from and those that become items of their own. Lines and stored units meet as hashes:
 * here_units hashes the lines of one image, claim_units pairs them with the originals, and
 * ItemBack turns a claim into the item's text and the list of lines it covers. A line not covered
 * ends up in made, so an edit the item cannot take is still exported. Units count lines within one
 * image, and indices leads from there back to the sourced list.
 */
#include "schedule_originals.h"

#include <algorithm>
#include <map>
#include <optional>

#include "export_stamps.h"
#include "ical_format.h"
#include "ical_patch.h"
#include "schedule_units.h"
#include "services.h"
#include "store.h"

namespace {

// Unit k is the k-th line of this image and indices[k] its place in sourced: if sourced holds
// images 0, 1, 0, then image 0 gives indices {0, 2}. The second hash covers the key alone, so a
// line can be compared by its date apart from its text.
std::vector<HereUnit> here_units(const std::vector<SourcedItem>& sourced, int image,
                                 std::vector<int>& indices) {
    std::vector<HereUnit> units;
    indices.clear();
    for (std::size_t i = 0; i < sourced.size(); ++i) {
        if (sourced[i].image != image) continue;
        const std::string unit = schedule_unit(image, sourced[i].content);
        units.push_back({content_hash(unit), content_hash(unit_key(unit))});
        indices.push_back(static_cast<int>(i));
    }
    return units;
}

Date today() {
    Date d;
    date_get(d.year, d.month, d.day, d.weekday);
    return d;
}

bool same(const EventChange& a, const EventChange& b) {
    return a.summary == b.summary && a.days == b.days && a.minutes == b.minutes;
}

// How one original goes back, and which of the lines here it took.
class ItemBack {
  public:
    // Keeps references to the claim and both vectors, so they must outlive the object; exported
    // uses it within one expression.
    ItemBack(const OriginalClaim& claim, const std::vector<SourcedItem>& sourced,
             const std::vector<int>& indices, int image)
        : claim_(claim), sourced_(sourced), indices_(indices), image_(image) {}

    // The item's text; taken gets the lines here it stands for.
    std::string text(const std::string& stamp, std::vector<int>& taken) {
        const OriginalItem& item = *claim_.item;
        const std::size_t count = item.units.size();
        // The unchanged lines are taken before any return below: whichever text goes back, it
        // already holds them, and they must not be exported a second time.
        for (std::size_t u = 0; u < count; ++u)
            if (claim_.unchanged[u] >= 0) taken.push_back(here(claim_.unchanged[u]));
        bool edited = false;
        for (std::size_t u = 0; u < count; ++u) edited = edited || claim_.edited[u] >= 0;
        if (!edited && !any_missing()) return item.text;
        std::map<std::string, CalendarItem> was;
        CalendarRead read;
        // The edits are measured against the original as it reads now, one entry per occurrence.
        // If the text cannot be read, was stays empty and no edit finds its base.
        if (read_calendar(item.text, today(), read))
            for (const CalendarItem& read_item : read.items)
                if (read_item.uid == item.uid) was.emplace(occurrence_of(read_item), read_item);
        std::vector<std::optional<EventChange>> changes(count);
        std::vector<bool> as_it_is(count);
        for (std::size_t u = 0; u < count; ++u) {
            const int line = claim_.edited[u];
            const auto it = was.find(item.units[u].occurrence);
            // An edited line without a base gets no change and is not taken, so it is exported as
            // an item of its own.
            if (line < 0 || it == was.end()) continue;
            const SourcedItem& now = sourced_[static_cast<std::size_t>(here(line))];
            changes[u] = change_of(it->second, now.item, schedule_unit(image_, now.content), stamp);
            // A line that holds the item as it is, cut or with 〓, is no edit of it.
            if (!changes[u]->summary && changes[u]->days == 0 && changes[u]->minutes == 0) {
                taken.push_back(here(line));
                changes[u].reset();
                as_it_is[u] = true;
            }
        }
        std::string out = item.text;
        // With three units, two unchanged and one as it is, 2 + 1 equals 3 and the text goes back
        // untouched. A removed line makes the sum fall short, and the steps below handle it.
        if (std::count(as_it_is.begin(), as_it_is.end(), true) +
                std::count_if(claim_.unchanged.begin(), claim_.unchanged.end(),
                              [](int u) { return u >= 0; }) ==
            static_cast<long>(count))
            return out;
        // One common change is put into the event itself, which also serves an item of a single
        // line; separate overrides would leave the series at its old time or text. If the patch
        // fails, the edited lines stay out of taken.
        if (const std::optional<EventChange> whole = change_of_every_line(changes)) {
            if (auto patched = patch_event(out, item.uid, *whole)) {
                take_edited(changes, taken);
                return std::move(*patched);
            }
            return item.text;
        }
        std::vector<int> edits_taken;
        // In a series of three days with the first unchanged, the second moved to 19:30 and the
        // third deleted, the first is skipped, the second becomes an override and the third an
        // EXDATE. Units that are no series day are passed over: their edited lines remain untaken
        // and their removal leaves the item as it is.
        for (std::size_t u = 0; u < count; ++u) {
            const std::string& occurrence = item.units[u].occurrence;
            if (!is_series_day(occurrence) || claim_.unchanged[u] >= 0 || as_it_is[u]) continue;
            const std::string recurrence = occurrence.substr(1);
            std::optional<std::string> patched;
            if (changes[u]) {
                patched = patch_occurrence(out, item.uid, recurrence, *changes[u]);
                if (patched) edits_taken.push_back(here(claim_.edited[u]));
            } else if (claim_.edited[u] < 0) {
                patched = exclude_occurrence(out, item.uid, recurrence, stamp);
            }
            // All or nothing: one day that cannot be patched drops the patches made so far, and
            // since edits_taken has not been merged yet, those edited lines go out on their own.
            if (!patched) return item.text;
            out = std::move(*patched);
        }
        taken.insert(taken.end(), edits_taken.begin(), edits_taken.end());
        return out;
    }

  private:
    int here(int unit) const { return indices_[static_cast<std::size_t>(unit)]; }

    bool any_missing() const {
        for (std::size_t u = 0; u < claim_.unchanged.size(); ++u)
            if (claim_.unchanged[u] < 0 && claim_.edited[u] < 0) return true;
        return false;
    }

    // An occurrence of a series on its first day: what an override or an EXDATE names.
    static bool is_series_day(const std::string& occurrence) {
        // "R20260105" qualifies; "R20260105+1", the day after the first of that occurrence, does
        // not, nor do "D1", "P1" and the empty string.
        return occurrence.starts_with("R") && occurrence.find('+') == std::string::npos;
    }

    // The change when every line of the item was edited and all the same way.
    std::optional<EventChange> change_of_every_line(
        const std::vector<std::optional<EventChange>>& changes) const {
        // The test for an empty change comes first, so front() is known to hold a value by the
        // time it is compared.
        for (const std::optional<EventChange>& change : changes)
            if (!change || !same(*change, *changes.front())) return std::nullopt;
        return changes.empty() ? std::nullopt : changes.front();
    }

    void take_edited(const std::vector<std::optional<EventChange>>& changes,
                     std::vector<int>& taken) const {
        for (std::size_t u = 0; u < changes.size(); ++u)
            if (changes[u]) taken.push_back(here(claim_.edited[u]));
    }

    const OriginalClaim& claim_;
    const std::vector<SourcedItem>& sourced_;
    const std::vector<int>& indices_;
    int image_;
};

}  // namespace

// The item must have at least one unit, since front() is read unconditionally.
bool is_series_original(const OriginalItem& item, int image) {
    const std::string& occurrence = item.units.front().occurrence;
    return !item.folder.empty() || item.units.size() > 1 || image == kImageEvent ||
           occurrence.starts_with("R") || occurrence.starts_with("P");
}

// The recurrence is tested before the part, so a later day of a repeated event keeps both:
// "R20260105+1". Without a recurrence, part 2 gives "P2" and a weekly event on weekday 1 gives
// "D1". A yearly event falls through to the empty string.
std::string occurrence_of(const CalendarItem& item) {
    if (!item.recurrence.empty())
        return "R" + item.recurrence + (item.part > 0 ? "+" + std::to_string(item.part) : "");
    if (item.part > 0) return "P" + std::to_string(item.part);
    if (item.repeat == Repeat::kWeekly || item.repeat == Repeat::kMonthly)
        return "D" + std::to_string(item.repeat_day);
    return "";
}

std::string unit_of_placed(int image, const std::string& line) {
    if (image != kImageEvent)
        return schedule_unit(image, std::string_view(line).substr(0, kLineText));
    // As the event file's items are read: "12/24 text", the text without blanks around it.
    constexpr std::size_t kEventKey = 5;
    // The min keeps substr from throwing on a line shorter than the key. "12/24  Xmas eve \r\n"
    // ends as the unit text "12/24 Xmas eve", the same bytes add_events stores as content; any
    // difference would change the hash and lose the match.
    std::string text = line.substr(std::min(line.size(), kEventKey));
    text.erase(text.find_last_not_of(" \r\n") + 1);
    text.erase(0, text.find_first_not_of(' '));
    return schedule_unit(image, line.substr(0, kEventKey) + " " + text);
}

// Filled in image order, because the other methods use the image number as the index.
ScheduleOriginals::ScheduleOriginals() {
    for (int image = 0; image < kImages; ++image) images_.emplace_back(file_image(image).path);
}

void ScheduleOriginals::keep(const std::string& uid, int image, std::vector<OriginalUnit> units,
                             const std::string& text, const std::string& folder,
                             const std::string& name) {
    images_[static_cast<std::size_t>(image)].keep({uid, std::move(units), text, folder, name});
}

void ScheduleOriginals::forget(int image, const std::string& uid) {
    images_[static_cast<std::size_t>(image)].forget(uid);
}

// When nothing is found, image is left at kImages and must not be used as an index. The pointer
// leads into this object's stores, so it is good only while they stay unchanged.
const OriginalItem* ScheduleOriginals::find(const std::string& uid, int& image) const {
    for (image = 0; image < kImages; ++image) {
        const auto& items = images_[static_cast<std::size_t>(image)].items();
        if (const auto it = items.find(uid); it != items.end()) return &it->second;
    }
    return nullptr;
}

std::vector<std::pair<int, const OriginalItem*>> ScheduleOriginals::all() const {
    std::vector<std::pair<int, const OriginalItem*>> found;
    for (int image = 0; image < kImages; ++image)
        for (const auto& [uid, item] : images_[static_cast<std::size_t>(image)].items())
            found.emplace_back(image, &item);
    return found;
}

ScheduleOriginals::Exported ScheduleOriginals::exported(const std::vector<SourcedItem>& sourced,
                                                        ExportStamps& stamps) const {
    Exported out;
    std::vector<bool> taken_lines(sourced.size(), false);
    for (int image = 0; image < kImages; ++image) {
        // claimed_by runs parallel to indices: for each line here, the number of the claim that
        // has it, or negative for none.
        std::vector<int> indices, claimed_by;
        const std::vector<OriginalClaim> claims =
            claim_units(images_[static_cast<std::size_t>(image)],
                        here_units(sourced, image, indices), claimed_by);
        // Each claim's lines, in file order, gathered in one pass.
        std::vector<std::string> lines_of(claims.size());
        for (std::size_t i = 0; i < claimed_by.size(); ++i)
            if (claimed_by[i] >= 0)
                lines_of[static_cast<std::size_t>(claimed_by[i])] +=
                    "\n" + sourced[static_cast<std::size_t>(indices[i])].content;
        for (std::size_t c = 0; c < claims.size(); ++c) {
            const OriginalClaim& claim = claims[c];
            if (claim.gone()) {
                out.gone.push_back(claim.item->uid);
                continue;
            }
            // The stamp stays while the item's lines here stay.
            const std::string stamp =
                utc_stamp(stamps.stamp(content_hash(claim.item->uid + lines_of[c])));
            std::vector<int> taken;
            std::string text = ItemBack(claim, sourced, indices, image).text(stamp, taken);
            // Marked before taken is moved into the result below.
            for (const int line : taken) taken_lines[static_cast<std::size_t>(line)] = true;
            out.originals.push_back(
                {claim.item->uid, std::move(text), image, std::move(taken), claim.item});
        }
    }
    // Runs after all images, when the flags are complete; it gathers unclaimed lines and edits
    // that ItemBack left untaken.
    for (std::size_t i = 0; i < sourced.size(); ++i)
        if (!taken_lines[i]) out.made.push_back(static_cast<int>(i));
    return out;
}

bool ScheduleOriginals::save(const std::vector<SourcedItem>& sourced, std::string& reason) {
    for (int image = 0; image < kImages; ++image) {
        ItemOriginals& originals = images_[static_cast<std::size_t>(image)];
        std::vector<int> indices, claimed_by;
        // The UID is copied because the claim points into the very entry that forget removes.
        for (const OriginalClaim& claim :
             claim_units(originals, here_units(sourced, image, indices), claimed_by))
            if (claim.gone()) originals.forget(std::string(claim.item->uid));
        // Stops at the first store that fails; the images before it are already saved.
        if (!originals.save(reason)) return false;
    }
    return true;
}

void forget_removed_originals() {
    ScheduleOriginals originals;
    if (originals.all().empty()) return;
    std::string reason;
    // The false keeps refused lines from being named on stderr here, and the reason is dropped.
    originals.save(sourced_schedule_items(false).items, reason);
}
