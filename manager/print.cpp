#include "print.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "config.h"
#include "console.h"
#include "keys.h"
#include "sheet.h"
#include "sheet_pdf.h"
#include "store.h"

namespace {

constexpr char kPrinterMode[] = " Printer Mode";
constexpr char kNotReady[] = " Busy & NotReady !! Please Hit anykey....";
constexpr char kNoData[] = " Data Cannot be Found!!   Please Hit anykey..";
// The printer status that says no printer is configured at all: busy or not ready would send
// the user looking at a printer that the program does not know of.
constexpr int kNoPrinterSet = 2;
constexpr char kNoPrinter[] = " No Printer!! Set ZK_PRINTER=|lp or a device..";
constexpr char kNoPdf[] = " PDF Cannot be Made!!    Please Hit anykey..";
constexpr std::string_view kCrLf = "\r\n";

// The printer's set-up for the sheets, and its reset with the form feed (octal escapes, which
// end after three digits, so that the letters after ESC stay letters).
constexpr std::string_view kSetUp = "\033c1\033H\033K\033T18\034F\033L006";
constexpr std::string_view kResetAndFeed = "\033c1\014";

bool is_double_byte_lead(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool is_trail(uint8_t byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

bool is_printable_single(uint8_t byte) {
    return (byte >= 0x20 && byte <= 0x7F) || (byte >= 0xA0 && byte <= 0xDF);
}

// In kanji mode the printer takes a two-byte JIS code per character; a one-byte character is
// sent behind a 00h byte. Bytes it cannot print, and a lead byte without a valid second byte,
// are left out.
void append_printed_line(std::string& out, std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<uint8_t>(line[i]);
        if (is_double_byte_lead(byte)) {
            if (i + 1 < line.size() && is_trail(static_cast<uint8_t>(line[i + 1]))) {
                uint8_t row = 0, column = 0;
                sjis_to_jis(byte, static_cast<uint8_t>(line[i + 1]), row, column);
                out += static_cast<char>(row);
                out += static_cast<char>(column);
                ++i;
            }
            continue;
        }
        if (is_printable_single(byte)) {
            out += '\0';
            out += static_cast<char>(byte);
        }
    }
    out += kCrLf;
}

// The printout has an empty line after its title, which the text file has not.
std::string printer_stream(const Sheet& sheet) {
    std::string out(kSetUp);
    append_printed_line(out, sheet.title);
    out += kCrLf;
    for (const std::string& line : sheet.table) append_printed_line(out, line);
    if (!sheet.signature.empty()) {
        out += kCrLf;
        append_printed_line(out, sheet.signature);
    }
    out += kResetAndFeed;
    return out;
}

}  // namespace

// $ZK_HIST, else the home directory; empty when the folder named does not fit the buffer,
// since a cut path would name another folder.
std::string sheet_file_path(int kind, const char* extension) {
    char folder[kPathBufferSize];
    if (!env_get("ZK_HIST", folder, sizeof folder) || folder[0] == '\0') {
        const std::string home = home_directory();
        if (home.size() >= sizeof folder) return "";
        std::memcpy(folder, home.c_str(), home.size() + 1);
    } else if (std::strlen(folder) + 1 >= sizeof folder) {
        return "";
    }
    path_strip_slash(folder);
    return std::string(folder) + (kind == kSheetWeekly ? "/WEEKLY" : "/MONTHLY") + extension;
}

namespace {

int refuse(const char* text) {
    show_message(kPrinterMode, text);
    return 0;
}

int refuse_printer(int status) {
    return refuse(status == kNoPrinterSet ? kNoPrinter : kNotReady);
}

}  // namespace

int print_sheet(int kind, const Date& date) {
    const WideBox box(0);
    const bool pdf = sheets_as_pdf();
    // The status is the dot-matrix printer's; a PDF goes to a print command or spooler.
    if (!pdf && !config().pr_mode_ck_off) {
        const int status = prn_status();
        if (status != 0) return refuse_printer(status);
    }
    if (!file_image(kImageSchedule).has_data && !file_image(kImagePersonalEvent).has_data)
        return refuse(kNoData);
    txt_print(14, 12, kYellow, kPrinterMode, kNoEffect);
    const char* what =
        kind == kSheetWeekly ? sj(" 表示週を、印刷します") : sj(" 表示月を、印刷します");
    txt_print(14, 14, kWhite, what, kNoEffect);
    std::string bytes, error;
    if (!pdf) {
        bytes = printer_stream(build_sheet(kind, date));
    } else if (!sheet_pdf(kind, date, bytes, error)) {
        return refuse(kNoPdf);
    }
    // Without the status check, a printer that cannot be reached is only found here. ESC
    // gives up on a print command that does not end.
    if (!prn_write(bytes.data(), bytes.size(), key_escape_typed))
        return refuse_printer(prn_status());
    return 1;
}

int write_sheet_file(int kind, const Date& date) {
    const StandardBox box;
    txt_print(32, 11, kYellow, "File  mode", kNoEffect);
    const std::string path = sheet_file_path(kind, ".PRN");
    const std::string text = sheet_file_bytes(build_sheet(kind, date));
    bool written = !path.empty() && write_file_safely(path.c_str(), text.data(), text.size()) == 1;
    // The PDF goes beside the text file, which is written as ever.
    std::string pdf, error;
    if (written && sheets_as_pdf()) {
        const std::string pdf_path = sheet_file_path(kind, ".PDF");
        written = sheet_pdf(kind, date, pdf, error) &&
                  write_file_safely(pdf_path.c_str(), pdf.data(), pdf.size()) == 1;
    }
    const char* message =
        written ? sj("  書き込み終了しました       ") : sj("   ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません          ");
    txt_print(25, 13, kRed, message, kNoEffect);
    key_wait();
    return written ? 1 : 0;
}
