/*
 * Tells the user about files that could not be used, saved or merged, and asks what to do with
 * changes that did not reach them. Most notices wrap their text into coloured lines, let
 * NoticePlace work out the position and keep a NoticeBox until a key comes. offer_rescue_files
 * instead clears text rows 6 to 22 and lays its lists out there. Text arrives as UTF-8 and is
 * converted to Shift-JIS before it is measured, since there one byte fills one cell.
 */
#include "file_notice.h"

#include <algorithm>
#include <cstring>

#include "encoding.h"
#include "frames.h"
#include "gr.h"
#include "keys.h"
#include "saved_under.h"
#include "sjis.h"
#include "txt.h"

namespace {

constexpr int kLastColumn = 80;
// This limit and the next are halved when rescue files and damaged ones are shown together.
constexpr int kShownRescues = 6;
constexpr int kShownDamaged = 4;  // two lines each
// The widest text of a notice box: the screen less the box's edge and margin on each side.
constexpr int kBoxText = kLastColumn - 8;
constexpr int kLastLine = 25;

// A path or a system message as the screen shows it: Shift-JIS, cut to the line.
std::string screen_text(const std::string& text, int columns = kLastColumn) {
    std::string s = pc98::utf8_to_sjis(text);
    // sjis_cut works in place on a C string, so the text gets a closing zero first and is then
    // shrunk to what was left.
    s.push_back('\0');
    sjis_cut(s.data(), columns);
    s.resize(std::strlen(s.c_str()));
    return s;
}

void line(int row, int colour, const std::string& text) {
    // The whole row is cleared first, or the end of a longer earlier text would stay beside a
    // shorter one.
    txt_clear(1, row, kLastColumn, row);
    txt_print(1, row, colour, screen_text(text).c_str(), kNoEffect);
}

void wait_any_key(int row) {
    line(row, kWhite, "Please Hit Anykey.");
    key_flush();
    key_wait();
    key_flush();
}

// ---- Notices in a box of their own. ----

struct BoxLine {
    int colour;
    std::string text;  // Shift-JIS, one byte a cell
};
using BoxLines = std::vector<BoxLine>;

// The text in lines of at most kBoxText cells, cut on character boundaries; beyond max_lines
// its start gives way to "...", so that the end (a file's name, a reason) stays.
void add_wrapped(BoxLines& lines, int colour, const std::string& utf8, int max_lines) {
    std::string text = pc98::utf8_to_sjis(utf8);
    const auto char_size = [&](std::size_t at) {
        // A lead byte at the very end has no partner and counts as one cell, which keeps the steps
        // below inside the text.
        return sjis_is_lead(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
    };
    // Three cells are set aside for the dots. With 3 lines the room is 213: a text of 300
    // single-byte characters loses its first 87, and the dots with the other 213 fill exactly 216
    // cells. An empty text adds no line at all.
    const std::size_t room = static_cast<std::size_t>(max_lines * kBoxText) - 3;
    if (text.size() > room + 3) {
        std::size_t from = 0;
        while (text.size() - from > room) from += static_cast<std::size_t>(char_size(from));
        text = "..." + text.substr(from);
    }
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = from;
        while (end < text.size() && end + static_cast<std::size_t>(char_size(end)) - from <=
                                        static_cast<std::size_t>(kBoxText))
            end += static_cast<std::size_t>(char_size(end));
        lines.push_back({colour, text.substr(from, end - from)});
        from = end;
    }
}

// Where a box around the lines goes: as wide as the longest, centred, its top at top_line or
// higher so that it and its shadow stay on the screen.
struct NoticePlace {
    static constexpr int kShadow = 5;
    NoticePlace(int top_line, const BoxLines& lines) {
        int widest = 0;
        for (const BoxLine& l : lines) widest = std::max(widest, static_cast<int>(l.text.size()));
        // Two cells on each side hold the frame and the margin. For a widest line of 34 cells
        // column1 is 22 and column2 is 59, and the text runs from column 24 to 57. The pixel edges
        // below lie in the middle of the outer cells, so the frame never touches the text.
        column1 = (kLastColumn - widest - 4) / 2 + 1;
        column2 = column1 + widest + 3;
        const int height = static_cast<int>(lines.size()) + 2;
        // One screen line stays free below the box for its shadow. A box of 3 lines is 5 high, so
        // a top line of 24 becomes 20. More than 22 lines would put the upper bound below 1, which
        // std::clamp does not allow.
        line1 = std::clamp(top_line, 1, kLastLine - height);
        line2 = line1 + height - 1;
        x1 = (column1 - 1) * 8 + 4;
        x2 = (column2 - 1) * 8 + 3;
        y1 = (line1 - 1) * 16 + 8;
        y2 = (line2 - 1) * 16 + 7;
    }
    PixelArea covered_pixels() const {
        return {x1, y1, std::min(x2 + kShadow + 8, 639), y2 + kShadow};
    }
    CellArea covered_cells() const { return {column1, line1, column2 + 1, line2 + 1}; }
    int column1, column2, line1, line2;
    int x1, x2, y1, y2;
};

// The box of a notice. It may come up inside a dialog that holds the save slots.
class NoticeBox {
  public:
    NoticeBox(int top_line, const BoxLines& lines)
        : place_(top_line, lines),
          saved_(place_.covered_pixels(), place_.covered_cells(), WhenSlotsBusy::KeepACopy) {
        const NoticePlace& p = place_;
        txt_clear(p.column1, p.line1, p.column2, p.line2);
        gr_box(p.x1, p.y1, p.x2, p.y2, 0);
        frame_raised(p.x1, p.y1, p.x2, p.y2);
        frame_sunken(p.x1 + 2, p.y1 + 2, p.x2 - 2, p.y2 - 2);
        drop_shadow(p.x2 + 1, p.y1 + p.kShadow, p.x2 + p.kShadow, p.y2 + p.kShadow);
        drop_shadow(p.x1 + p.kShadow, p.y2 + 1, p.x2 + p.kShadow, p.y2 + p.kShadow);
        for (std::size_t k = 0; k < lines.size(); ++k)
            txt_print(p.column1 + 2, p.line1 + 1 + static_cast<int>(k), lines[k].colour,
                      lines[k].text.c_str(), kNoEffect);
    }
    NoticeBox(const NoticeBox&) = delete;
    NoticeBox& operator=(const NoticeBox&) = delete;

  private:
    // The order of these two members matters: saved_ is built from place_, and both are ready
    // before the constructor's body draws over the screen.
    const NoticePlace place_;
    const SavedUnder saved_;
};

// The first flush keeps keys typed before the box came up from answering it; the second keeps
// leftovers from reaching whatever reads keys next.
uint16_t key_after_box() {
    key_flush();
    const uint16_t key = key_wait();
    key_flush();
    return key;
}

int scan_of(uint16_t key) {
    // The scan code is the high byte. It names the key and not the character, so R answers with or
    // without Shift.
    return key >> 8;
}

// The lines in a box, with "Please Hit Anykey." under them, until a key.
void show_until_key(int first_line, BoxLines lines) {
    lines.push_back({kWhite, ""});
    lines.push_back({kWhite, "Please Hit Anykey."});
    // The box needs a name: an unnamed one would be destroyed before the wait for a key begins.
    const NoticeBox box(first_line, lines);
    key_after_box();
}

}  // namespace

void tell_refused_file(const DataFile& file, int first_line) {
    BoxLines lines;
    add_wrapped(lines, kRed, "Cannot use " + file.path, 3);
    // The reason has to read on after "It", as "is larger than ..." does.
    add_wrapped(lines, kRed, "It " + file.reason + ".", 2);
    lines.push_back({kYellow, "It is not written in this run; changes to it go to a rescue file."});
    show_until_key(first_line, lines);
}

void tell_file_reason(const std::string& path, const std::string& reason, int first_line) {
    BoxLines lines;
    add_wrapped(lines, kWhite, path + ": " + reason, 4);
    show_until_key(first_line, lines);
}

FailedSave ask_after_failed_save(const std::string& path, const std::string& reason,
                                 int first_line) {
    BoxLines lines;
    add_wrapped(lines, kWhite, path + ": " + reason, 4);
    lines.push_back({kWhite, ""});
    lines.push_back({kCyan, "R = try again    S = keep the changes in a rescue file"});
    const NoticeBox box(first_line, lines);
    // Any other key is passed over while the box stays up. Esc counts as S, so no answer here
    // gives the changes up.
    for (;;) {
        const int scan = scan_of(key_after_box());
        if (scan == kScanR) return FailedSave::kRetry;
        if (scan == kScanS || scan == kScanEsc) return FailedSave::kRescue;
    }
}

void rescue_failed_save(const std::string& path, const std::string& ours, const std::string& base,
                        int first_line) {
    // Noted before the rescue is tried, so it holds even when no rescue file can be written.
    note_unsaved_change();
    const std::string rescue = write_rescue_file(path, ours, base);
    BoxLines lines;
    if (rescue.empty()) {
        lines.push_back({kRed, "Changes could not be kept anywhere."});
    } else {
        lines.push_back({kCyan, "Changes kept in:"});
        add_wrapped(lines, kWhite, rescue, 3);
    }
    show_until_key(first_line, lines);
}

void tell_merged(int row) {
    show_until_key(row, {{kCyan, "Merged with changes made elsewhere"}});
}

bool offer_rescue_files(const std::vector<RescueTarget>& targets) {
    struct Found {
        const RescueTarget* target;
        std::string rescue;
    };
    struct Damaged {
        std::string shown;  // where it is kept now
        std::string damage;
    };
    // A damaged one is never merged: it is put aside at once, under a name no start offers.
    std::vector<Found> found;
    std::vector<Damaged> damaged;
    for (const RescueTarget& t : targets)
        for (std::string& rescue : find_rescue_files(t.path)) {
            const RescueCheck check = check_rescue_file(rescue, *t.kind);
            if (check.sound) {
                found.push_back({&t, rescue});
                continue;
            }
            const std::string aside = put_rescue_file_aside(rescue);
            // When the file could not be put aside, its old name is shown and the damage text says
            // that it has not moved.
            damaged.push_back({aside.empty() ? rescue : aside,
                               check.damage + (aside.empty() ? "; it stays where it is" : "")});
        }
    if (found.empty() && damaged.empty()) return false;

    txt_clear(1, 6, kLastColumn, 22);
    int row = 6;
    if (!found.empty()) {
        line(row, kYellow, "Changes of an earlier run that did not reach their files are kept in:");
        row += 2;
        // Sharing the space keeps everything within the cleared rows. At the fullest, 3 rescue
        // files take rows 8 to 10 and the count of the rest row 11; the damaged title is on row
        // 13, 2 files on rows 15 to 18, their count on row 19 and the question on row 21.
        const int room = damaged.empty() ? kShownRescues : kShownRescues / 2;
        const int shown = std::min(static_cast<int>(found.size()), room);
        for (int i = 0; i < shown; ++i) line(row++, kWhite, found[i].rescue);
        if (static_cast<int>(found.size()) > shown)
            line(row++, kWhite, "and " + std::to_string(found.size() - shown) + " more");
        row = damaged.empty() ? 16 : row + 1;
    }
    if (!damaged.empty()) {
        line(row, kRed, "Damaged rescue files of an earlier run, never merged, are kept aside as:");
        row += 2;
        const int room = found.empty() ? kShownDamaged : kShownDamaged / 2;
        const int shown = std::min(static_cast<int>(damaged.size()), room);
        for (int i = 0; i < shown; ++i) {
            line(row++, kWhite, damaged[i].shown);
            line(row++, kRed, "  " + damaged[i].damage);
        }
        if (static_cast<int>(damaged.size()) > shown)
            line(row++, kWhite, "and " + std::to_string(damaged.size() - shown) + " more");
        ++row;
    }
    // With only damaged files there is nothing to decide, and the data has not changed.
    if (found.empty()) {
        wait_any_key(row);
        txt_clear(1, 6, kLastColumn, 22);
        return false;
    }
    line(row, kCyan, "Y = merge them into the data now    N = keep them aside");
    key_flush();
    int scan;
    // Esc counts as N: nothing is merged and the files stay for a later start.
    do {
        scan = scan_of(key_wait());
    } while (scan != kScanY && scan != kScanN && scan != kScanEsc);
    bool changed = false;
    if (scan == kScanY) {
        for (const Found& f : found) {
            std::string reason;
            // A merge that fails is told and waits for a key, then the next file has its turn. One
            // success is enough for the result to be true.
            if (merge_rescue_file(f.target->path, f.rescue, *f.target->kind, reason)) {
                changed = true;
                continue;
            }
            txt_clear(1, 6, kLastColumn, 22);
            line(8, kRed, "Not merged: " + f.rescue);
            line(9, kRed, f.target->path + ": " + reason);
            line(10, kYellow, "The rescue file stays where it is.");
            wait_any_key(12);
        }
    }
    txt_clear(1, 6, kLastColumn, 22);
    return changed;
}
