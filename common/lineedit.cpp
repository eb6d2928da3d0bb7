// The line editor. Input is read byte by byte from the console, so that the input method's
// kanji arrive as lead byte, then trail byte, each handled as a key of its own; between the
// two the text briefly holds a lead byte that pairs with whatever follows it.
//
// Character boundaries are always found by walking from the start of the text: a lead byte
// claims the position after it, so a second byte is never mistaken for a lead.
#include "lineedit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "buzzer.h"
#include "config.h"
#include "console_program.h"
#include "keys.h"
#include "machine.h"
#include "services.h"
#include "sjis.h"
#include "txt.h"

namespace {

// The insertion scratch area bounds the field.
constexpr int kMaxWidth = 128;

// Which entries a rule serves.
constexpr uint8_t kLine = 1, kForm = 2, kFormEx = 4;
constexpr uint8_t kForms = kForm | kFormEx, kAll = kLine | kForms;

constexpr uint16_t kChangedOrHome = 0xFFFF;

// Where a paste into the field stands.
enum class Paste : uint8_t {
    Open,   // the next pasted character goes in if it fits
    Trail,  // the second byte of a two-byte character comes next
    Cut,    // the paste has reached the field's end: the rest of it is dropped
};

struct Editor {
    int column = 1, line = 1;
    char* text = nullptr;
    int width = 1;
    int cursor = 0;
    int scroll = 0;  // the first byte shown, for a stored text longer than the field
    bool overwrite = false;
    bool modified = false;
    bool changed = false;  // by the key being handled: the field is redrawn
    uint8_t entry = kLine;
    bool address = false;  // the address program's field width and end rule
    Paste paste = Paste::Open;
    std::array<char, kMaxWidth> scratch{};
};

int room(const Editor& e) {
    return e.width - 1;
}

// The cells the field clears: the address program's fields have one more than they take, on
// which the cursor rests after a full text. No text is shown there.
int cells(const Editor& e) {
    return e.address ? e.width : e.width - 1;
}

int length(const Editor& e) {
    return static_cast<int>(std::strlen(e.text));
}

bool lead_at(const char* text, int i) {
    return sjis_is_lead(static_cast<unsigned char>(text[i]));
}

// Bytes of the character starting at i: two for a lead byte whose second byte is there.
int char_size(const char* text, int i) {
    return lead_at(text, i) && text[i + 1] != '\0' ? 2 : 1;
}

// Start of the character that holds byte off - 1; off is 1 to the length.
int char_start_before(const char* text, int off) {
    int i = 0;
    for (;;) {
        int step = lead_at(text, i) ? 2 : 1;
        if (i + step >= off) return i;
        i += step;
    }
}

// Offset off is the second place of a character whose lead byte stands at off - 1.
bool second_byte_at(const char* text, int off) {
    if (off <= 0) return false;
    int start = char_start_before(text, off);
    return start == off - 1 && lead_at(text, start);
}

void remove_bytes(char* at, int count) {
    std::memmove(at, at + count, std::strlen(at + count) + 1);
}

// Cuts text to whole characters within width - 1 bytes.
void fit_text(char* text, int width) {
    const int limit = width - 1;
    if (static_cast<int>(std::strlen(text)) <= limit) return;
    int i = 0;
    while (i < limit) {
        int step = lead_at(text, i) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    text[i] = '\0';
}

// ---- Text operations; those with a result tell whether the text changed. ----

void move_left(Editor& e) {
    if (e.cursor > 0) e.cursor = char_start_before(e.text, e.cursor);
}

// A stored text longer than the field is kept whole until a byte is typed: it can be looked
// through, and deleting in it keeps the rest. Typing cuts it to the field first.
bool long_text(const Editor& e) {
    return length(e) > room(e);
}

void cut_to_field(Editor& e) {
    if (!long_text(e)) return;
    fit_text(e.text, e.width);
    e.cursor = std::min(e.cursor, length(e));
    e.changed = true;
}

void move_right(Editor& e) {
    if (e.text[e.cursor] == '\0' || e.cursor >= std::max(room(e), length(e))) return;
    e.cursor += char_size(e.text, e.cursor);
}

bool delete_at_cursor(Editor& e) {
    if (e.text[e.cursor] == '\0') return false;
    remove_bytes(e.text + e.cursor, char_size(e.text, e.cursor));
    return true;
}

bool delete_before_cursor(Editor& e) {
    if (e.cursor == 0) return false;
    move_left(e);
    return delete_at_cursor(e);
}

void insert_byte(Editor& e, char byte) {
    char* at = e.text + e.cursor;
    const int tail = static_cast<int>(std::strlen(at));  // at most room - cursor < kMaxWidth
    std::memcpy(e.scratch.data(), at, static_cast<size_t>(tail));
    const int kept = std::min(tail, room(e) - e.cursor - 1);
    at[0] = byte;
    std::memcpy(at + 1, e.scratch.data(), static_cast<size_t>(kept));
    at[1 + kept] = '\0';
    ++e.cursor;
    // The cut may have left the first half of a character pushed out at the end. A lead
    // byte just typed into the last place is the end-of-field rule's to drop instead, as its
    // second byte is still to come.
    if (kept < tail && e.cursor < room(e) && second_byte_at(e.text, room(e)))
        e.text[room(e) - 1] = '\0';
}

void overwrite_byte(Editor& e, char byte) {
    char* at = e.text + e.cursor;
    if (*at == '\0') {
        at[0] = byte;
        at[1] = '\0';
        ++e.cursor;
        return;
    }
    // At the second place of a character the byte completes a two-byte character being typed.
    if (!second_byte_at(e.text, e.cursor)) {
        const bool new_lead = sjis_is_lead(static_cast<unsigned char>(byte));
        const int old_size = char_size(e.text, e.cursor);
        if (old_size == 2 && !new_lead) remove_bytes(at + 1, 1);
        // A two-byte character typed over a single byte takes the next place too: when a
        // two-byte character starts there, it goes whole, or its second byte would be left.
        if (old_size == 1 && new_lead && at[1] != '\0' && char_size(at, 1) == 2)
            remove_bytes(at + 1, 1);
    }
    at[0] = byte;
    ++e.cursor;
}

bool type_byte(Editor& e, char byte) {
    cut_to_field(e);
    if (e.cursor >= room(e)) return false;
    if (e.overwrite)
        overwrite_byte(e, byte);
    else
        insert_byte(e, byte);
    return true;
}

// ---- Pasted text. ----

// A field holds one line: the line ends and tabs of a paste become blanks; other control
// bytes, which no field holds, are dropped.
constexpr std::array<char, 3> kPastedBlanks = {'\r', '\n', '\t'};

// A pasted character of size bytes fits: in insert mode without pushing the text after the
// cursor out of the field, in overwrite mode before the field's end.
bool pasted_fits(const Editor& e, int size) {
    const int end = e.overwrite ? e.cursor : static_cast<int>(std::strlen(e.text));
    return end + size <= room(e);
}

// Pasted text is typed while it fits. The first character that does not fit, or the field's
// end, cuts the rest of the paste, so that a long paste never writes over its own text when
// the cursor is pulled back onto the last character.
void paste_byte(Editor& e, char byte) {
    if (e.paste == Paste::Cut) return;
    cut_to_field(e);
    if (e.paste == Paste::Open) {
        if (std::find(kPastedBlanks.begin(), kPastedBlanks.end(), byte) != kPastedBlanks.end())
            byte = ' ';
        else if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F)
            return;
        const bool lead = sjis_is_lead(static_cast<unsigned char>(byte));
        if (!pasted_fits(e, lead ? 2 : 1)) {
            e.paste = Paste::Cut;
            return;
        }
        e.changed = type_byte(e, byte);
        if (lead) {
            e.paste = Paste::Trail;
            return;
        }
    } else {
        e.changed = type_byte(e, byte);
    }
    e.paste = e.cursor >= room(e) ? Paste::Cut : Paste::Open;
}

// ---- Screen. ----

void set_cursor_form(const Editor& e) {
    pc98::machine().cursor.form =
        e.overwrite ? pc98::CursorForm::Underline : pc98::CursorForm::Block;
}

void place_cursor(const Editor& e) {
    cursor_move(std::min(e.column + e.cursor - e.scroll, pc98::kColumns), e.line);
}

// The cursor stands on a character shown whole, or at the end of the text within the field.
bool cursor_in_view(const Editor& e) {
    const int at = e.cursor - e.scroll;
    if (e.text[e.cursor] == '\0') return at < cells(e);
    return at + char_size(e.text, e.cursor) <= room(e);
}

// Moves the shown part of a long text so that the cursor stays in the field; true when it
// moved.
bool follow_cursor(Editor& e) {
    const int before = e.scroll;
    if (!long_text(e)) e.scroll = 0;
    if (e.cursor < e.scroll) e.scroll = e.cursor;
    while (!cursor_in_view(e)) e.scroll += char_size(e.text, e.scroll);
    return e.scroll != before;
}

// The part of the text the field shows: whole characters from the scroll on, tabs as blanks.
void show_text(const Editor& e) {
    char shown[kMaxWidth + 1];
    const char* from = e.text + e.scroll;
    int n = 0;
    while (from[n] != '\0') {
        const int size = char_size(from, n);
        if (n + size > room(e)) break;
        for (int k = 0; k < size; ++k) shown[n + k] = from[n + k] == '\t' ? ' ' : from[n + k];
        n += size;
    }
    shown[n] = '\0';
    txt_put(e.column, e.line, shown);
}

void redraw(const Editor& e) {
    const int last = std::min(e.column + cells(e) - 1, pc98::kColumns);
    if (last >= e.column) txt_clear(e.column, e.line, last, e.line);
    show_text(e);
}

// The manager pulls the cursor back onto the last character of a full field; both programs
// drop a two-byte character whose second byte would fall outside the field.
void end_of_field(Editor& e) {
    if (e.cursor < room(e) || long_text(e)) return;
    if (second_byte_at(e.text, e.cursor)) {
        e.text[e.cursor - 1] = '\0';
        key_flush();
        --e.cursor;
        e.changed = true;
    } else if (!e.address) {
        move_left(e);
    }
}

// ---- Keys. ----

struct Step {
    bool done = false;
    uint16_t result = 0;
};

using Handler = Step (*)(Editor&, uint16_t);

enum class Match : uint8_t { Scan, Code, Byte, ByteUpTo };

struct Rule {
    uint8_t entries;
    Match match;
    uint16_t value;
    Handler handler;
};

uint8_t scan_of(uint16_t code) {
    return static_cast<uint8_t>(code >> 8);
}
uint8_t byte_of(uint16_t code) {
    return static_cast<uint8_t>(code & 0xFF);
}

bool matches(const Rule& rule, uint8_t entry, uint16_t code) {
    if ((rule.entries & entry) == 0) return false;
    switch (rule.match) {
        case Match::Scan:
            return scan_of(code) == rule.value;
        case Match::Code:
            return code == rule.value;
        case Match::Byte:
            return byte_of(code) == rule.value;
        case Match::ByteUpTo:
            return byte_of(code) <= rule.value;
    }
    return false;
}

Step dispatch(std::span<const Rule> rules, Editor& e, uint16_t code, Handler otherwise) {
    for (const Rule& rule : rules)
        if (matches(rule, e.entry, code)) return rule.handler(e, code);
    return otherwise(e, code);
}

// Keys whose returned code carries no byte: the arrows' console codes, and whatever ROLL UP,
// ROLL DOWN, HOME/CLR and HELP deliver.
constexpr std::array<uint8_t, 6> kBytelessScans = {kScanRollUp, kScanRollDown, kScanUp,
                                                   kScanDown,   kScanHome,     kScanHelp};

uint16_t returned_code(uint16_t code) {
    const bool byteless = std::find(kBytelessScans.begin(), kBytelessScans.end(), scan_of(code)) !=
                          kBytelessScans.end();
    return byteless ? static_cast<uint16_t>(code & 0xFF00) : code;
}

Step finished(uint16_t result) {
    return {true, result};
}

Step cancel(Editor& e, uint16_t) {
    return finished(e.entry == kFormEx && e.modified ? kChangedOrHome : 0);
}

Step leave(Editor&, uint16_t code) {
    key_flush();
    return finished(returned_code(code));
}

Step home(Editor&, uint16_t) {
    key_flush();
    return finished(kChangedOrHome);
}

Step finish(Editor& e, uint16_t) {
    if (e.entry != kLine) key_flush();
    return finished(1);
}

// Cursor, delete, mode and start/end keys drop whatever else the console delivered for them.
Step flushed() {
    key_flush();
    return {};
}

Step right(Editor& e, uint16_t) {
    move_right(e);
    return flushed();
}

Step left(Editor& e, uint16_t) {
    move_left(e);
    return flushed();
}

Step to_start(Editor& e, uint16_t) {
    e.cursor = 0;
    return flushed();
}

Step to_end(Editor& e, uint16_t) {
    e.cursor = static_cast<int>(std::strlen(e.text));
    return flushed();
}

Step delete_key(Editor& e, uint16_t) {
    e.changed = delete_at_cursor(e);
    return flushed();
}

Step backspace(Editor& e, uint16_t) {
    e.changed = delete_before_cursor(e);
    return flushed();
}

Step toggle_mode(Editor& e, uint16_t) {
    e.overwrite = !e.overwrite;
    set_cursor_form(e);
    return flushed();
}

Step ignore(Editor&, uint16_t) {
    key_buffer_clear();
    return {};
}

Step nothing(Editor&, uint16_t) {
    return {};
}

Step type_key(Editor& e, uint16_t code) {
    e.changed = type_byte(e, static_cast<char>(byte_of(code)));
    return {};
}

// What every entry does with a key, after its own checks or with SHIFT held.
constexpr Rule kCommonRules[] = {
    {kForms, Match::Scan, kScanHome, home},     {kLine, Match::Scan, kScanHome, nothing},
    {kAll, Match::Scan, kScanRight, right},     {kAll, Match::Code, 0x1F04, right},       // CTRL+D
    {kAll, Match::Scan, kScanLeft, left},       {kAll, Match::Code, 0x1E13, left},        // CTRL+S
    {kAll, Match::Scan, kScanDel, delete_key},  {kAll, Match::Code, 0x2107, delete_key},  // CTRL+G
    {kAll, Match::Code, 0x0E08, backspace},                                               // BS
    {kAll, Match::Code, 0x2208, backspace},                                               // CTRL+H
    {kAll, Match::Byte, 0x0C, right},           {kAll, Match::Byte, 0x08, left},
    {kAll, Match::Scan, kScanIns, toggle_mode}, {kAll, Match::Byte, 0x0D, finish},
    {kAll, Match::Code, 0x1D01, to_start},  // CTRL+A
    {kAll, Match::Code, 0x2006, to_end},    // CTRL+F
    {kAll, Match::Code, 0x0744, ignore},        {kAll, Match::Code, 0x7144, ignore},
    {kAll, Match::Code, 0x7244, ignore},        {kAll, Match::ByteUpTo, 0x1B, ignore},
};

Step common(Editor& e, uint16_t code) {
    return dispatch(kCommonRules, e, code, type_key);
}

// The entries' own checks, in order, while SHIFT is not held.
constexpr Rule kOwnRules[] = {
    {kFormEx, Match::Scan, kScanTab, leave},
    {kFormEx, Match::Code, 0x1519, leave},  // CTRL+Y
    {kFormEx, Match::Code, 0x2E0E, leave},  // CTRL+N
    {kFormEx, Match::Code, 0x230A, leave},  // CTRL+J
    {kFormEx, Match::Scan, kScanHome, leave},
    // HELP has no console string of its own here: it comes as its scan code with byte 0.
    {kFormEx, Match::Scan, kScanHelp, leave},
    {kAll, Match::Scan, kScanIns, common},
    {kAll, Match::Scan, kScanDel, common},
    {kAll, Match::Code, 0x001B, cancel},   // ESC
    {kAll, Match::Code, 0x1B1B, cancel},   // CTRL+[
    {kForms, Match::Code, 0x1205, leave},  // CTRL+E
    {kForms, Match::Code, 0x2A18, leave},  // CTRL+X
    {kForms, Match::Byte, 0x0B, leave},
    {kForms, Match::Byte, 0x0A, leave},
    {kAll, Match::ByteUpTo, 0x0D, common},
    // Other keys whose console string starts with ESC.
    {kLine, Match::Byte, 0x1B, cancel},
    {kForms, Match::Byte, 0x1B, leave},
};

// With SHIFT held only the jumps to the start and the end are the editor's own.
constexpr Rule kShiftedRules[] = {
    {kAll, Match::Scan, kScanLeft, to_start},
    {kAll, Match::Scan, kScanRight, to_end},
};

// A key code, scan code high and byte low, and whether the byte was pasted.
struct Read {
    uint16_t code;
    bool pasted;
};

// con_getc sleeps once until input when nothing is waiting.
Read read_key() {
    int byte = con_getc();
    while (byte < 0) byte = con_getc();
    return {static_cast<uint16_t>(key_scan_last() << 8 | byte), key_pasted_last()};
}

void begin_call(Editor& e) {
    // The scratch area bounds what a field can hold at all.
    if (std::memchr(e.text, '\0', kMaxWidth) == nullptr) e.text[kMaxWidth - 1] = '\0';
    e.cursor = std::clamp(e.cursor, 0, length(e));
    if (second_byte_at(e.text, e.cursor)) --e.cursor;
    follow_cursor(e);
    place_cursor(e);
    show_text(e);
    set_cursor_form(e);
    key_flush();
    cursor_show(1);
}

void end_call(Editor& e) {
    cursor_show(0);
    if (e.address) e.overwrite = false;
    set_cursor_form(e);
}

uint16_t edit(int column, int line, char* text, int width, int offset, int overwrite,
              uint8_t entry) {
    if (text == nullptr || width < 1) return 0;
    Editor e;
    e.column = std::clamp(column, 1, pc98::kColumns);
    e.line = std::clamp(line, 1, pc98::kLines);
    e.text = text;
    e.width = std::min(width, kMaxWidth);
    e.cursor = offset;
    e.overwrite = overwrite != 0;
    e.entry = entry;
    e.address = console_program() == ConsoleProgram::Address;
    begin_call(e);
    for (;;) {
        const Read key = read_key();
        e.changed = false;
        Step step;
        if (key.pasted) {
            paste_byte(e, static_cast<char>(byte_of(key.code)));
        } else {
            e.paste = Paste::Open;
            step = (key_shift() & pc98::kShiftShift) != 0
                       ? dispatch(kShiftedRules, e, key.code, common)
                       : dispatch(kOwnRules, e, key.code, common);
        }
        if (step.done) {
            end_call(e);
            return step.result;
        }
        e.modified = e.modified || e.changed;
        end_of_field(e);
        if (follow_cursor(e) || e.changed) redraw(e);
        place_cursor(e);
    }
}

}  // namespace

int line_input(int column, int line, char* text, int width, int offset, int overwrite) {
    return edit(column, line, text, width, offset, overwrite, kLine);
}

uint16_t form_input(int column, int line, char* text, int width, int offset, int overwrite) {
    return edit(column, line, text, width, offset, overwrite, kForm);
}

uint16_t form_input_ex(int column, int line, char* text, int width, int offset, int overwrite) {
    return edit(column, line, text, width, offset, overwrite, kFormEx);
}

void input_begin(int column, int line) {
    cursor_move(column, line);
    cursor_show(1);
    if (!config().fep_ctrl_off) fep_on();
}

void input_end() {
    cursor_show(0);
    fep_off();
}
