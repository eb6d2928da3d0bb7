/*
 * Edits chosen properties inside the text of a vCard and leaves its other lines alone. patch_card
 * splits the text into content lines, first_card notes where the first card's properties and END
 * line are, and a Patcher collects replacements, removals and additions. Those refer to line
 * indexes of the unedited text, so the lines must not change until apply makes all edits in one
 * go, as the last step before the text is put together. When there is no whole card, or a changed
 * reading has no place to go, the result is empty and no partly edited text gets out.
 */
#include "vcard_patch.h"

#include <algorithm>
#include <vector>

#include "content_lines.h"

namespace {

// Holds indexes into the ContentLines it was found in, good only until lines are erased or
// inserted there.
struct Card {
    std::size_t end = 0;  // its END line
    std::vector<std::size_t> properties;
    bool version_21 = false;
};

// Lines before BEGIN are skipped, and a card without an END line counts as none. The version is
// known only after the pass, so VERSION may stand anywhere in the card.
std::optional<Card> first_card(const ContentLines& lines) {
    Card card;
    bool in_card = false;
    for (std::size_t i = 0; i < lines.lines().size(); ++i) {
        const std::string& text = lines.lines()[i].text;
        const std::string name = property_name(text);
        if (name == "BEGIN" && property_value(text) == "VCARD") {
            in_card = true;
        } else if (in_card && name == "END") {
            card.end = i;
            return card;
        } else if (in_card) {
            card.properties.push_back(i);
            if (name == "VERSION") card.version_21 = property_value(text) == "2.1";
        }
    }
    return std::nullopt;
}

// 2.1 escapes no comma.
std::string escaped(std::string_view text, bool version_21) {
    if (!version_21) return escaped_text_value(text);
    std::string out;
    for (const char c : text) {
        // "a,b;c" becomes "a,b\;c" on a 2.1 card.
        if (c == '\\' || c == ';') out += '\\';
        out += c;
    }
    return out;
}

// The components of a structured value at its unescaped semicolons, escapes kept.
std::vector<std::string> components(std::string_view value) {
    // Starts with one part, so an empty value gives one empty component, and "a;;b" gives three.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The pair is copied whole, so "a\;b;c" splits into "a\;b" and "c". With the escapes kept,
        // components that are not edited go back as they came and must not be escaped again.
        if (value[i] == '\\' && i + 1 < value.size()) {
            parts.back() += value.substr(i, 2);
            ++i;
        } else if (value[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    return parts;
}

// Pads with empty components but never cuts: two parts with at_least 5 give "a;b;;;", and a longer
// value keeps its extra ones.
std::string joined(std::vector<std::string> parts, std::size_t at_least) {
    parts.resize(std::max(parts.size(), at_least));
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ";" : "") + parts[i];
    return out;
}

// Splits at the first blank only: "A B C" gives "A" and "B C". A name without a blank is all
// family name.
std::pair<std::string, std::string> split_name(const std::string& name) {
    const std::size_t blank = name.find(' ');
    if (blank == std::string::npos) return {name, ""};
    return {name.substr(0, blank), name.substr(blank + 1)};
}

// Keeps references to the lines and the card, so both must outlive it. Lookups see the text before
// the edits: a line marked for removal is still found until apply runs.
class Patcher {
  public:
    Patcher(ContentLines& lines, const Card& card) : lines_(lines), card_(card) {}

    // The property's lines in the card, in their order.
    std::vector<std::size_t> all(std::string_view name) const {
        std::vector<std::size_t> found;
        for (const std::size_t i : card_.properties)
            if (property_name(lines_.lines()[i].text) == name) found.push_back(i);
        return found;
    }

    // A value in the card's own charset and encoding would need them again; a changed line
    // is written in UTF-8 and says so on a 2.1 card.
    // dropped: parameters that would tell of the old value.
    std::string head_of(std::size_t i, bool drop_label) const {
        const std::string& text = lines_.lines()[i].text;
        const bool label = drop_label && property_parameter(text, "LABEL");
        // With no parameter to drop, the head stays exactly as the card wrote it.
        if (!label && !property_parameter(text, "CHARSET") && !property_parameter(text, "ENCODING"))
            return std::string(property_head(text));
        std::vector<std::string_view> dropped = {"CHARSET", "ENCODING"};
        if (label) dropped.push_back("LABEL");
        const bool recharset =
            property_parameter(text, "CHARSET") || property_parameter(text, "ENCODING");
        // "NOTE;CHARSET=SHIFT_JIS" becomes "NOTE;CHARSET=UTF-8" on a 2.1 card and plain "NOTE" on
        // a later one.
        return head_without(text, dropped) +
               (card_.version_21 && recharset ? ";CHARSET=UTF-8" : "");
    }

    // Edits are collected and made from the last line up, so the indexes stay good.
    void set(std::size_t i, const std::string& value, bool drop_label = false) {
        // The value must be escaped already; it is written as given.
        edits_.push_back({i, head_of(i, drop_label) + ":" + value, false});
    }

    // "item2" of "item2.ADR;TYPE=HOME:..."; empty without a group.
    std::string group_of(std::size_t i) const {
        const std::string_view head = property_head(lines_.lines()[i].text);
        const std::size_t dot = head.find('.');
        // A dot after a semicolon belongs to a parameter: "ADR;X=a.b" has no group.
        return dot == std::string_view::npos ||
                       head.substr(0, dot).find(';') != std::string_view::npos
                   ? ""
                   : std::string(head.substr(0, dot));
    }
    // A line may take one edit at most: after an erase, a second edit of the same index would hit
    // the line that moved up.
    void remove(std::size_t i) { edits_.push_back({i, "", true}); }
    void add(const std::string& line) { added_.push_back(line); }

    std::string_view value(std::size_t i) const { return property_value(lines_.lines()[i].text); }

    void apply() {
        std::sort(edits_.begin(), edits_.end(),
                  [](const Edit& a, const Edit& b) { return a.index > b.index; });
        // The removed lines all stand before END, so each one moves it up by one. With END at 9
        // and two removals, additions go in at 7 and 8, in the order they were added, and END is
        // at 9 again.
        std::size_t end = card_.end;
        for (const Edit& edit : edits_) {
            if (edit.remove) {
                lines_.erase(edit.index);
                --end;
            } else {
                lines_.replace(edit.index, edit.line);
            }
        }
        for (const std::string& line : added_) lines_.insert(end++, line);
    }

  private:
    struct Edit {
        std::size_t index;
        std::string line;
        bool remove;
    };
    ContentLines& lines_;
    const Card& card_;
    std::vector<Edit> edits_;
    std::vector<std::string> added_;
};

// A one-value property: replaced, removed when emptied, added when missing.
void patch_single(Patcher& p, const char* name, const std::optional<std::string>& value,
                  bool version_21) {
    // No value means the field was not changed, which is different from an empty value. Only the
    // first line of the property is touched.
    if (!value) return;
    const std::vector<std::size_t> lines = p.all(name);
    if (lines.empty()) {
        if (!value->empty()) p.add(std::string(name) + ":" + escaped(*value, version_21));
    } else if (value->empty()) {
        p.remove(lines.front());
    } else {
        p.set(lines.front(), escaped(*value, version_21));
    }
}

}  // namespace

std::optional<std::string> patch_card(std::string_view original, const CardChange& change,
                                      const std::string& stamp) {
    ContentLines lines(original);
    const std::optional<Card> card = first_card(lines);
    if (!card) return std::nullopt;
    const bool v21 = card->version_21;
    Patcher p(lines, *card);

    if (change[kName]) {
        patch_single(p, "FN", change[kName], v21);
        const auto [family, given] = split_name(*change[kName]);
        for (const std::size_t n : p.all("N")) {
            std::vector<std::string> parts = components(p.value(n));
            // An N with a single component would otherwise have no second place to write to.
            parts.resize(std::max<std::size_t>(parts.size(), 2));
            parts[0] = escaped(family, v21);
            parts[1] = escaped(given, v21);
            // The components after the given name survive: "Old;Name;M;Dr." with the name "Yamada
            // Taro" becomes "Yamada;Taro;M;Dr.;". A card without an N does not get one.
            p.set(n, joined(parts, 5));
        }
    }
    if (change[kRead]) {
        const auto [family, given] = split_name(*change[kRead]);
        // Phonetic lines come first, then a SORT-STRING, which takes the reading unsplit. A card
        // with no reading at all gets phonetic lines. One that holds it only in SOUND or SORT-AS
        // cannot be patched.
        const bool phonetic =
            !p.all("X-PHONETIC-LAST-NAME").empty() || !p.all("X-PHONETIC-FIRST-NAME").empty();
        if (!p.all("SORT-STRING").empty() && !phonetic) {
            patch_single(p, "SORT-STRING", change[kRead], v21);
        } else if (phonetic ||
                   (p.all("SOUND").empty() && original.find("SORT-AS") == std::string_view::npos)) {
            patch_single(p, "X-PHONETIC-LAST-NAME", family, v21);
            // A reading without a blank leaves given empty, which removes an old first-name line
            // or adds nothing.
            patch_single(p, "X-PHONETIC-FIRST-NAME", given, v21);
        } else {
            return std::nullopt;
        }
    }
    // Looked up once for both fields, so emptying the first number does not turn the second into
    // the first while the edits are collected.
    const std::vector<std::size_t> tels = p.all("TEL");
    for (const int field : {kTel1, kTel2}) {
        const std::optional<std::string>& tel = change[field];
        const std::size_t nth = field == kTel1 ? 0 : 1;
        if (!tel) continue;
        if (nth >= tels.size()) {
            if (!tel->empty()) p.add("TEL;TYPE=VOICE:" + escaped(*tel, v21));
        } else if (tel->empty()) {
            p.remove(tels[nth]);
        } else {
            // A number written as a URI stays one; the reader takes the "tel:" off again.
            const bool uri = p.value(tels[nth]).starts_with("tel:");
            p.set(tels[nth], (uri ? "tel:" : "") + escaped(*tel, v21));
        }
    }
    if (change[kPost] || change[kAddr]) {
        const std::vector<std::size_t> adrs = p.all("ADR");
        std::vector<std::string> parts =
            adrs.empty() ? std::vector<std::string>{} : components(p.value(adrs.front()));
        // An ADR has seven components; the street is at 2, locality at 3, region at 4 and postal
        // code at 5.
        parts.resize(std::max<std::size_t>(parts.size(), 7));
        if (change[kAddr]) {
            // The address here is one text: it goes into the street, the rest of it is in it.
            parts[2] = escaped(*change[kAddr], v21);
            // The reader joins 4, 3 and 2 into one address, so "Tokyo", "Chiyoda" and "1-1" left
            // in place would come back a second time beside the new text.
            parts[3] = parts[4] = "";
        }
        if (change[kPost]) parts[5] = escaped(*change[kPost], v21);
        const bool empty =
            parts[2].empty() && parts[5].empty() && parts[3].empty() && parts[4].empty();
        if (adrs.empty()) {
            if (!empty) p.add("ADR:" + joined(parts, 7));
        } else {
            if (empty)
                p.remove(adrs.front());
            else
                p.set(adrs.front(), joined(parts, 7), true);
            // The printed label of the old address (3.0's LABEL of the same group, or the only
            // address's) would tell of it still.
            const std::string group = p.group_of(adrs.front());
            // With several addresses and no groups, nothing tells which label belongs to which
            // address, so the labels stay.
            for (const std::size_t label : p.all("LABEL"))
                if (p.group_of(label) == group && (!group.empty() || adrs.size() == 1))
                    p.remove(label);
        }
    }
    patch_single(p, "NOTE", change[kNote], v21);
    for (const std::size_t rev : p.all("REV")) p.set(rev, stamp);
    // Must come after the last lookup, since the indexes no longer hold once lines are erased.
    p.apply();
    return lines.text();
}
