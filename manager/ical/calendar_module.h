// The entry points of the iCalendar module, looked up by name after dlopen; ical_format.h
// says what they do.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar_item.h"

extern "C" __attribute__((visibility("default"))) std::string zk_write_calendar(
    std::span<const CalendarItem> items);
extern "C" __attribute__((visibility("default"))) bool zk_read_calendar(
    std::string_view text, std::vector<CalendarItem>& items, int& undated,
    std::vector<CalendarProblem>& problems);

constexpr char kCalendarModule[] = "zk-calendar.so";
constexpr char kWriteCalendarSymbol[] = "zk_write_calendar";
constexpr char kReadCalendarSymbol[] = "zk_read_calendar";
