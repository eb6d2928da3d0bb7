#include "file_notice.h"

#include <algorithm>
#include <cstring>

#include "encoding.h"
#include "keys.h"
#include "sjis.h"
#include "txt.h"

namespace {

constexpr int kLastColumn = 80;
constexpr int kShownRescues = 6;
constexpr int kShownDamaged = 4;  // two lines each

// A path or a system message as the screen shows it: Shift-JIS, cut to the line.
std::string screen_text(const std::string& text, int columns = kLastColumn) {
    std::string s = pc98::utf8_to_sjis(text);
    s.push_back('\0');
    sjis_cut(s.data(), columns);
    s.resize(std::strlen(s.c_str()));
    return s;
}

void line(int row, int colour, const std::string& text) {
    txt_clear(1, row, kLastColumn, row);
    txt_print(1, row, colour, screen_text(text).c_str(), kNoEffect);
}

void wait_any_key(int row) {
    line(row, kWhite, "Please Hit Anykey.");
    key_flush();
    key_wait();
    key_flush();
}

int scan_of(uint16_t key) {
    return key >> 8;
}

}  // namespace

void tell_refused_file(const DataFile& file, int first_line) {
    line(first_line, kRed, "Cannot use " + file.path);
    line(first_line + 1, kRed, "It " + file.reason + ".");
    line(first_line + 2, kYellow,
         "It is not written in this run; changes to it go to a rescue file.");
    wait_any_key(first_line + 4);
    txt_clear(1, first_line, kLastColumn, first_line + 4);
}

void show_file_reason(int row, const std::string& path, const std::string& reason) {
    line(row, kWhite, path + ": " + reason);
}

FailedSave ask_after_failed_save(const std::string& path, const std::string& reason,
                                 int first_line) {
    show_file_reason(first_line, path, reason);
    line(first_line + 1, kCyan, "R = try again    S = keep the changes in a rescue file");
    key_flush();
    for (;;) {
        const int scan = scan_of(key_wait());
        if (scan == kScanR) return FailedSave::kRetry;
        if (scan == kScanS || scan == kScanEsc) return FailedSave::kRescue;
    }
}

void rescue_failed_save(const std::string& path, const std::string& ours, const std::string& base,
                        int first_line) {
    note_unsaved_change();
    const std::string rescue = write_rescue_file(path, ours, base);
    txt_clear(1, first_line, kLastColumn, first_line + 3);
    if (rescue.empty()) {
        line(first_line, kRed, "Changes could not be kept anywhere.");
    } else {
        line(first_line, kCyan, "Changes kept in:");
        line(first_line + 1, kWhite, rescue);
    }
    wait_any_key(first_line + 3);
}

void tell_merged(int row) {
    line(row, kCyan, "Merged with changes made elsewhere");
    wait_any_key(row + 1);
    txt_clear(1, row, kLastColumn, row + 1);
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
            damaged.push_back({aside.empty() ? rescue : aside,
                               check.damage + (aside.empty() ? "; it stays where it is" : "")});
        }
    if (found.empty() && damaged.empty()) return false;

    txt_clear(1, 6, kLastColumn, 22);
    int row = 6;
    if (!found.empty()) {
        line(row, kYellow, "Changes of an earlier run that did not reach their files are kept in:");
        row += 2;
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
    if (found.empty()) {
        wait_any_key(row);
        txt_clear(1, 6, kLastColumn, 22);
        return false;
    }
    line(row, kCyan, "Y = merge them into the data now    N = keep them aside");
    key_flush();
    int scan;
    do {
        scan = scan_of(key_wait());
    } while (scan != kScanY && scan != kScanN && scan != kScanEsc);
    bool changed = false;
    if (scan == kScanY) {
        for (const Found& f : found) {
            std::string reason;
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
