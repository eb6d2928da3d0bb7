#include "sheet_option.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "agenda.h"
#include "services.h"
#include "sheet.h"
#include "sheet_pdf.h"
#include "standard_output.h"
#include "store.h"

namespace {

struct SheetRequest {
    int kind = kSheetMonthly;
    Date date;  // year 0: today
    const char* pdf = nullptr;
    const char* prn = nullptr;
};

int usage(const char* problem, const char* arg) {
    std::fprintf(stderr, "zkmanag: --sheet %s%s (zkmanag --help)\n", problem, arg);
    return 2;
}

// 0 when the arguments from argv[at + 1] on make a request, else the status of the refusal.
int parse(int argc, const char* const* argv, int at, SheetRequest& request) {
    int i = at + 1;
    if (i >= argc) return usage("wants monthly or weekly", "");
    if (std::strcmp(argv[i], "weekly") == 0) {
        request.kind = kSheetWeekly;
    } else if (std::strcmp(argv[i], "monthly") != 0) {
        return usage("wants monthly or weekly, not ", argv[i]);
    }
    if (++i < argc && std::strncmp(argv[i], "--", 2) != 0) {
        AgendaRange range;
        if (!parse_agenda_start(argv[i], range))
            return usage("wants a date as YYYY-MM-DD, not ", argv[i]);
        request.date = range.start;
        ++i;
    }
    for (; i < argc; i += 2) {
        const bool pdf = std::strcmp(argv[i], "--pdf") == 0;
        if (!pdf && std::strcmp(argv[i], "--prn") != 0)
            return usage("takes --pdf FILE and --prn FILE, not ", argv[i]);
        if (i + 1 >= argc) return usage("wants a file after ", argv[i]);
        (pdf ? request.pdf : request.prn) = argv[i + 1];
    }
    if (!request.pdf && !request.prn) return usage("wants --pdf FILE or --prn FILE", "");
    return 0;
}

// The week of the sheets runs from Monday, as in the Weekly view.
Date monday_of(Date d) {
    d.day -= (d.weekday + 6) % 7;
    if (d.day < 1) {
        if (--d.month < 1) {
            d.month = 12;
            --d.year;
        }
        d.day += month_length(d.year, d.month);
    }
    d.weekday = 1;
    return d;
}

// "-" is standard output; a file is written whole or left as it was.
bool put(const char* path, const std::string& bytes) {
    if (std::strcmp(path, "-") == 0) return write_standard_output("zkmanag", bytes);
    if (write_file_safely(path, bytes.data(), bytes.size()) == 1) return true;
    std::fprintf(stderr, "zkmanag: cannot write %s\n", path);
    return false;
}

}  // namespace

int sheet_option(int argc, const char* const* argv, int at) {
    SheetRequest request;
    if (const int refused = parse(argc, argv, at, request)) return refused;
    // Today's year decides the personal holidays of ZKMENU.DAT.
    take_system_date();
    Date date = request.date.year != 0 ? request.date : date_state().today;
    if (request.kind == kSheetWeekly) date = monday_of(date);
    load_schedule_files();
    bool ok = !tell_unusable_files();
    if (tell_files_held_in_part("no sheet is made")) {
        release_images();
        return 1;
    }
    if (request.prn) ok = put(request.prn, sheet_file_bytes(build_sheet(request.kind, date))) && ok;
    if (request.pdf) {
        std::string pdf, error;
        if (sheet_pdf(request.kind, date, pdf, error)) {
            ok = put(request.pdf, pdf) && ok;
        } else {
            std::fprintf(stderr, "zkmanag: no PDF: %s\n", error.c_str());
            ok = false;
        }
    }
    release_images();
    return ok ? 0 : 1;
}
