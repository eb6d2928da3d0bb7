#include "ical_format.h"

#include <cstdio>

#include "ical/calendar_module.h"
#include "modules.h"

namespace {

struct Entries {
    decltype(&zk_write_calendar) write = nullptr;
    decltype(&zk_read_calendar) read = nullptr;
    std::string error;
};

const Entries& entries() {
    static const Entries found = [] {
        Entries e;
        std::string error;
        e.write = reinterpret_cast<decltype(e.write)>(
            module_symbol(kCalendarModule, kWriteCalendarSymbol, e.error));
        e.read = reinterpret_cast<decltype(e.read)>(
            module_symbol(kCalendarModule, kReadCalendarSymbol, error));
        if (e.error.empty()) e.error = error;
        return e;
    }();
    return found;
}

}  // namespace

bool calendar_module_ready(const char* program) {
    const Entries& e = entries();
    if (e.write != nullptr && e.read != nullptr) return true;
    std::fprintf(stderr, "%s: %s\n", program, e.error.c_str());
    return false;
}

std::string write_calendar(std::span<const CalendarItem> items) {
    return entries().write == nullptr ? std::string() : entries().write(items);
}

bool read_calendar(std::string_view text, const Date& today, CalendarRead& read) {
    return entries().read != nullptr && entries().read(text, today, read);
}

void tell_calendar_problems(const std::string& name, const std::vector<CalendarProblem>& problems) {
    for (const CalendarProblem& problem : problems) {
        const std::string line =
            problem.line > 0 ? "line " + std::to_string(problem.line) + ": " : std::string();
        std::fprintf(stderr, "zkmanag: %s: %s%s\n", name.c_str(), line.c_str(),
                     problem.text.c_str());
    }
}
