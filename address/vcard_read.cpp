// Cards as phones and programs write them: vCard 2.1 (QUOTED-PRINTABLE, CHARSET, raw 8-bit
// Shift-JIS, folds that keep their blank), 3.0 and 4.0 (folds that drop it).
//
// A value the book takes goes from its bytes to text in three steps: the transfer encoding
// taken off, the charset made UTF-8, and only then split at ";" and unescaped, because a
// Shift-JIS or ISO-2022-JP character can hold the bytes of a backslash or a semicolon.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "hex_escapes.h"
#include "utf8_text.h"
#include "vcard.h"

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The line is the word, in any case and with blanks after it.
bool line_is(std::string_view line, std::string_view word) {
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    return upper(line) == word;
}

// A content line: NAME;PARAM=VALUE;...:value, its name without the group ("item1.").
struct Param {
    std::string name;  // upper case
    std::string value;
};

struct ContentLine {
    std::string name;
    std::vector<Param> params;
    std::string_view value;
};

std::string unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// 2.1 writes some parameters as their value alone: "TEL;CELL", ";QUOTED-PRINTABLE".
Param param_of(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos)
        return {upper(text.substr(0, equals)), unquoted(text.substr(equals + 1))};
    const std::string word = upper(text);
    const bool encoding =
        word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "8BIT" || word == "7BIT";
    return {encoding ? "ENCODING" : "TYPE", std::string(text)};
}

// false for a line without a colon. A colon or semicolon inside a quoted parameter value
// (4.0's LABEL="...") belongs to the value.
bool parse_line(std::string_view line, ContentLine& out) {
    out = ContentLine{};
    bool quoted = false, named = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != ';' && c != ':')) continue;
        const std::string_view token = line.substr(start, i - start);
        if (!named) {
            const std::size_t dot = token.find('.');
            out.name = upper(dot == std::string_view::npos ? token : token.substr(dot + 1));
            named = true;
        } else if (!token.empty()) {
            out.params.push_back(param_of(token));
        }
        start = i + 1;
        if (c == ':') {
            out.value = line.substr(start);
            return true;
        }
    }
    return false;
}

const Param* param(const ContentLine& line, std::string_view name) {
    for (const Param& p : line.params)
        if (p.name == name) return &p;
    return nullptr;
}

bool has_type(const ContentLine& line, std::string_view type) {
    for (const Param& p : line.params) {
        if (p.name != "TYPE") continue;
        std::string_view values = p.value;
        while (true) {
            const std::size_t comma = values.find(',');
            if (upper(values.substr(0, comma)) == type) return true;
            if (comma == std::string_view::npos) break;
            values.remove_prefix(comma + 1);
        }
    }
    return false;
}

bool quoted_printable(const ContentLine& line) {
    const Param* encoding = param(line, "ENCODING");
    return encoding != nullptr && upper(encoding->value) == "QUOTED-PRINTABLE";
}

// The physical lines of text, each without its CR LF or LF; a UTF-8 byte order mark before
// the first is dropped.
std::vector<std::string_view> physical_lines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// The physical lines of one card between BEGIN:VCARD and END:VCARD.
struct CardText {
    std::vector<std::string_view> lines;
    bool ended = false;
    const char* begin = nullptr;  // of its BEGIN line in the text
    const char* end = nullptr;    // after its END line and that line's end
};

// 2.1's AGENT holds a card of its own on the lines after it; another BEGIN:VCARD inside a
// card begins the next card and leaves this one unended.
bool begins_agent(const CardText& card) {
    ContentLine line;
    return !card.lines.empty() && parse_line(card.lines.back(), line) && line.name == "AGENT" &&
           line.value.empty();
}

std::vector<CardText> card_texts(std::string_view text) {
    std::vector<CardText> cards;
    int depth = 0;
    const char* const text_end = text.data() + text.size();
    for (const std::string_view line : physical_lines(text)) {
        if (line_is(line, "BEGIN:VCARD")) {
            if (depth == 1 && !begins_agent(cards.back())) depth = 0;
            if (depth++ == 0) cards.emplace_back().begin = line.data();
        } else if (depth > 0 && line_is(line, "END:VCARD")) {
            if (--depth > 0) continue;
            CardText& card = cards.back();
            card.ended = true;
            card.end = line.data() + line.size();
            if (card.end < text_end && *card.end == '\r') ++card.end;
            if (card.end < text_end && *card.end == '\n') ++card.end;
        } else if (depth == 1) {
            cards.back().lines.push_back(line);
        }
    }
    return cards;
}

// The logical lines of a card: folds joined (2.1 keeps the blank that starts a continuation,
// as RFC 822 does; 3.0 and 4.0 drop it) and QUOTED-PRINTABLE's soft line breaks ("=" at the
// end of a line) joined with the line after. Whether a line is QUOTED-PRINTABLE is read from
// its first physical line. The blank lines that end 2.1's BASE64 go.
std::vector<std::string> logical_lines(const std::vector<std::string_view>& lines, bool v21) {
    std::vector<std::string> out;
    bool qp = false;
    for (const std::string_view line : lines) {
        if (qp && out.back().ends_with('=')) {
            out.back().pop_back();
            out.back() += line;
        } else if (line.empty()) {
            continue;
        } else if (!out.empty() && is_blank(line[0])) {
            out.back() += v21 ? line : line.substr(1);
        } else {
            out.emplace_back(line);
            ContentLine parsed;
            qp = parse_line(line, parsed) && quoted_printable(parsed);
        }
    }
    return out;
}

bool version_21(const std::vector<std::string_view>& lines) {
    for (std::string_view line : lines) {
        if (upper(line.substr(0, 8)) != "VERSION:") continue;
        line.remove_prefix(8);
        while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        return line == "2.1";
    }
    return false;
}

enum class Charset { kUnsaid, kUtf8, kAscii, kShiftJis, kIso2022Jp, kUnknown };

Charset charset_named(const std::string& name) {
    const std::string n = upper(name);
    if (n == "UTF-8" || n == "UTF8") return Charset::kUtf8;
    if (n == "US-ASCII" || n == "ASCII") return Charset::kAscii;
    for (const char* sjis :
         {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS932", "X-SJIS"})
        if (n == sjis) return Charset::kShiftJis;
    if (n == "ISO-2022-JP") return Charset::kIso2022Jp;
    return Charset::kUnknown;
}

bool is_ascii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// 4.0's parameter values carry a line break as ^n, a quote as ^' and a caret as ^^ (RFC 6868).
std::string caret_decoded(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (value[i] == '^' && (next == 'n' || next == '\'' || next == '^')) {
            out += next == 'n' ? '\n' : next == '\'' ? '"' : '^';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

// A value the book takes, its transfer encoding taken off.
struct Taken {
    std::string name;  // the property, "SORT-AS" for N's parameter
    std::string bytes;
    Charset charset = Charset::kUnsaid;
    std::string charset_written;  // as the card names it
    std::string text;             // UTF-8, once decoded
};

bool is_taken(const ContentLine& line) {
    for (const char* name : {"FN", "N", "X-PHONETIC-LAST-NAME", "X-PHONETIC-FIRST-NAME",
                             "SORT-STRING", "TEL", "ADR", "NOTE", "UID"})
        if (line.name == name) return true;
    // SOUND is a reading only as X-IRMC-N; otherwise a sound file.
    return line.name == "SOUND" && has_type(line, "X-IRMC-N");
}

// What says how the card is written, or labels another line, rather than telling of the
// person.
bool is_bookkeeping(const ContentLine& line) {
    for (const char* name :
         {"VERSION", "PRODID", "REV", "X-ABLABEL", "LABEL", "KIND", "X-IRMC-LUID"})
        if (line.name == name) return true;
    return false;
}

// Appends what the line gives to taken; false with the reason when it cannot be decoded.
bool take_line(const ContentLine& line, std::vector<Taken>& taken, std::string& refusal) {
    Taken t{line.name};
    if (const Param* charset = param(line, "CHARSET")) {
        t.charset = charset_named(charset->value);
        t.charset_written = charset->value;
        if (t.charset == Charset::kUnknown) {
            refusal = "unknown CHARSET=" + charset->value;
            return false;
        }
    }
    const Param* encoding = param(line, "ENCODING");
    const std::string transfer = encoding != nullptr ? upper(encoding->value) : "";
    // Photos, sounds and keys: never text, so nothing the book holds.
    if (transfer == "BASE64" || transfer == "B") return true;
    if (transfer == "QUOTED-PRINTABLE") {
        if (!hex_unescaped(line.value, '=', t.bytes)) {
            refusal = "bad QUOTED-PRINTABLE in " + line.name;
            return false;
        }
    } else if (transfer.empty() || transfer == "8BIT" || transfer == "7BIT") {
        t.bytes = line.value;
    } else {
        refusal = "unknown ENCODING=" + encoding->value + " in " + line.name;
        return false;
    }
    if (const Param* sort_as = line.name == "N" ? param(line, "SORT-AS") : nullptr)
        taken.push_back({"SORT-AS", caret_decoded(sort_as->value), t.charset, t.charset_written});
    taken.push_back(std::move(t));
    return true;
}

// Makes the text of each value UTF-8. Values without a charset are UTF-8 when all of the
// card's are; otherwise each is Shift-JIS, or UTF-8 where it is no Shift-JIS: a card of raw
// 8-bit Shift-JIS says so nowhere.
bool decode_texts(std::vector<Taken>& taken, std::string& refusal) {
    bool all_utf8 = true;
    for (const Taken& t : taken)
        if (t.charset == Charset::kUnsaid && !is_utf8(t.bytes)) all_utf8 = false;
    for (Taken& t : taken) {
        bool ok = true;
        switch (t.charset) {
            case Charset::kUnsaid:
                if (all_utf8 || is_ascii(t.bytes)) {
                    t.text = t.bytes;
                } else if (!sjis_to_utf8_exact(t.bytes, t.text)) {
                    t.text = t.bytes;
                    ok = is_utf8(t.bytes);
                }
                if (!ok) refusal = t.name + " is neither UTF-8 nor Shift-JIS";
                break;
            case Charset::kUtf8:
                t.text = t.bytes;
                ok = is_utf8(t.bytes);
                break;
            case Charset::kAscii:
                t.text = t.bytes;
                ok = is_ascii(t.bytes);
                break;
            case Charset::kShiftJis:
                ok = sjis_to_utf8_exact(t.bytes, t.text);
                break;
            case Charset::kIso2022Jp:
                ok = iso2022jp_to_utf8(t.bytes, t.text);
                break;
            case Charset::kUnknown:
                ok = false;
                break;
        }
        if (!ok) {
            if (refusal.empty()) refusal = t.name + " is not valid " + t.charset_written;
            return false;
        }
    }
    return true;
}

// The value's components at unescaped ";", each unescaped.
std::vector<std::string> components(std::string_view value) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ';') {
            parts.emplace_back();
        } else if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            parts.back() += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::vector<std::string> split_at(std::string_view text, char separator) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

std::string part(const std::vector<std::string>& parts, std::size_t index) {
    return index < parts.size() ? parts[index] : "";
}

// What the card's values give, before it is made into fields.
struct CardValues {
    std::string fn, n_family, n_given, phonetic_last, phonetic_first, irmc, sort_as, sort_string;
    std::vector<std::string> tels;
    std::string post, addr, note, uid;
};

void take_value(const Taken& t, CardValues& card) {
    const std::vector<std::string> v = components(t.text);
    if (t.name == "FN") card.fn = part(v, 0);
    if (t.name == "N") {
        card.n_family = part(v, 0);
        card.n_given = part(v, 1);
    }
    if (t.name == "SORT-AS") card.sort_as = joined(split_at(t.text, ','));
    if (t.name == "X-PHONETIC-LAST-NAME") card.phonetic_last = part(v, 0);
    if (t.name == "X-PHONETIC-FIRST-NAME") card.phonetic_first = part(v, 0);
    if (t.name == "SOUND") card.irmc = joined(v);
    if (t.name == "SORT-STRING") card.sort_string = part(v, 0);
    if (t.name == "TEL") {
        std::string number = part(v, 0);
        if (number.starts_with("tel:")) number.erase(0, 4);
        card.tels.push_back(number);
    }
    if (t.name == "ADR" && card.addr.empty() && card.post.empty()) {
        card.post = part(v, 5);
        card.addr = joined({part(v, 4), part(v, 3), part(v, 2)});
    }
    if (t.name == "NOTE") card.note = part(v, 0);
    if (t.name == "UID") card.uid = part(v, 0);
}

// The name as an export finds the family name in it again: FN when it shows the family name
// where family_and_given looks for it, else made of N ("John Smith", "山田 太郎", or
// "Yamada, Taro" for an FN that gives a family name in Latin letters first).
std::string name_of(const CardValues& c) {
    if (c.n_given.empty() || c.n_family.empty())
        return c.fn.empty() ? joined({c.n_family, c.n_given}) : c.fn;
    if (!c.fn.empty() && family_and_given(c.fn).first == c.n_family) return c.fn;
    if (written_in_japanese(c.n_family + c.n_given)) return c.n_family + " " + c.n_given;
    return c.fn.empty() ? c.n_given + " " + c.n_family : c.n_family + ", " + c.n_given;
}

CardFields fields_of(const CardValues& c) {
    CardFields f;
    // A reading that the card holds as one beats its sort keys.
    for (const std::string& reading :
         {joined({c.phonetic_last, c.phonetic_first}), c.irmc, c.sort_as, c.sort_string}) {
        if (reading.empty()) continue;
        f[kRead] = reading;
        break;
    }
    f[kName] = name_of(c);
    f[kPost] = c.post;
    f[kTel1] = c.tels.size() > 0 ? c.tels[0] : "";
    f[kTel2] = c.tels.size() > 1 ? c.tels[1] : "";
    f[kAddr] = c.addr;
    f[kNote] = c.note;
    return f;
}

// The name of a refused card, from those of its names that could be decoded.
std::string known_name(const std::vector<Taken>& taken) {
    CardValues names;
    for (const Taken& t : taken) {
        if (t.name != "FN" && t.name != "N") continue;
        std::string refusal;
        std::vector<Taken> one{t};
        if (decode_texts(one, refusal)) take_value(one[0], names);
    }
    return name_of(names);
}

ReadCard read_card(const CardText& text, int number) {
    ReadCard card;
    card.number = number;
    std::vector<Taken> taken;
    std::string refusal;
    bool readable = true;
    int addresses = 0;
    for (const std::string& line : logical_lines(text.lines, version_21(text.lines))) {
        ContentLine parsed;
        if (!parse_line(line, parsed)) continue;
        addresses += parsed.name == "ADR" ? 1 : 0;
        if (!is_taken(parsed)) {
            if (!is_bookkeeping(parsed)) card.dropped[parsed.name] = 1;
            continue;
        }
        if (!take_line(parsed, taken, refusal)) {
            readable = false;
            break;
        }
    }
    if (readable) readable = decode_texts(taken, refusal);
    if (!text.ended) {
        readable = false;
        refusal = "no END:VCARD";
    }
    if (!readable) {
        card.fields[kName] = known_name(taken);
        card.refusal = refusal;
        return card;
    }
    CardValues values;
    for (const Taken& t : taken) take_value(t, values);
    card.fields = fields_of(values);
    card.uid = values.uid;
    if (values.tels.size() > 2) card.dropped["TEL beyond two"] = int(values.tels.size()) - 2;
    if (addresses > 1) card.dropped["ADR beyond one"] = addresses - 1;
    card.text.assign(text.begin, text.end);
    return card;
}

}  // namespace

std::vector<ReadCard> read_vcards(std::string_view text) {
    std::vector<ReadCard> cards;
    for (const CardText& card : card_texts(text))
        cards.push_back(read_card(card, static_cast<int>(cards.size()) + 1));
    return cards;
}

std::string refusal_text(const ReadCard& card) {
    std::string out = "card " + std::to_string(card.number);
    if (!card.fields[kName].empty()) out += " (" + card.fields[kName] + ")";
    out += ": " + card.refusal;
    // The text goes to a terminal: no control character of a card reaches it.
    const bool utf8 = is_utf8(out);  // a charset's name as a card writes it may be no UTF-8
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8)) c = '?';
    }
    return out;
}
