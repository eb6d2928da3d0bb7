#include "calendar_texts.h"

#include <algorithm>
#include <set>

#include "content_lines.h"

namespace {

struct Component {
    std::string kind;  // "VEVENT", "VTODO", "VTIMEZONE", ...
    std::string uid;   // its UID, or for a time zone its TZID
    std::string raw;   // its lines as the text has them
};

struct Parsed {
    std::string head;  // BEGIN:VCALENDAR and the calendar's own properties
    std::vector<Component> components;
    std::string newline;
};

// The components of every VCALENDAR of the text, and the head of the first.
Parsed parse(std::string_view text) {
    Parsed parsed;
    parsed.newline = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    // The text's last line, without its line end, ends its part all the same.
    const auto add = [&](std::string& to, const ContentLine& line) {
        to += line.raw;
        if (!to.ends_with('\n')) to += parsed.newline;
    };
    const ContentLines lines(text);
    ComponentNesting nesting("VCALENDAR");
    bool first_calendar = true;
    for (const ContentLine& line : lines.lines()) {
        const ComponentNesting::Step step = nesting.take(line.text);
        const std::size_t depth = nesting.depth();
        if (step == ComponentNesting::Step::kBegin && depth == 2)
            parsed.components.push_back({std::string(property_value(line.text)), "", ""});
        if (depth == 1) {
            if (step == ComponentNesting::Step::kEnd)
                first_calendar = false;
            else if (first_calendar)
                add(parsed.head, line);
            continue;
        }
        if (depth < 2) continue;
        Component& c = parsed.components.back();
        add(c.raw, line);
        const std::string name = property_name(line.text);
        // Its first UID, as libical reads it.
        if (step == ComponentNesting::Step::kLine && depth == 2 && c.uid.empty() &&
            ((name == "UID" && c.kind != "VTIMEZONE") || (name == "TZID" && c.kind == "VTIMEZONE")))
            c.uid = property_value(line.text);
    }
    return parsed;
}

bool is_item(const Component& c) {
    return (c.kind == "VEVENT" || c.kind == "VTODO") && !c.uid.empty();
}

// The time zones a component names in a TZID parameter.
bool names_zone(const Component& c, const std::string& tzid) {
    return c.raw.find("TZID=" + tzid) != std::string::npos ||
           c.raw.find("TZID=\"" + tzid + "\"") != std::string::npos;
}

}  // namespace

std::map<std::string, std::string> item_calendars(std::string_view calendar) {
    const Parsed parsed = parse(calendar);
    std::map<std::string, std::vector<const Component*>> by_uid;
    for (const Component& c : parsed.components)
        if (is_item(c)) by_uid[c.uid].push_back(&c);
    std::map<std::string, std::string> items;
    if (by_uid.size() == 1) {
        items[by_uid.begin()->first] = std::string(calendar);
        return items;
    }
    for (const auto& [uid, components] : by_uid) {
        std::string text = parsed.head;
        for (const Component& zone : parsed.components) {
            if (zone.kind != "VTIMEZONE") continue;
            for (const Component* c : components) {
                if (!names_zone(*c, zone.uid)) continue;
                text += zone.raw;
                break;
            }
        }
        for (const Component* c : components) text += c->raw;
        items[uid] = text + "END:VCALENDAR" + parsed.newline;
    }
    return items;
}

std::string joined_calendar(const std::string& made, const std::vector<std::string>& items) {
    std::string zones, components;
    std::set<std::string> zones_written;
    for (const std::string& item : items) {
        for (const Component& c : parse(item).components) {
            if (c.kind != "VTIMEZONE") {
                components += c.raw;
            } else if (zones_written.insert(c.uid).second) {
                zones += c.raw;
            }
        }
    }
    const std::size_t end = made.rfind("END:VCALENDAR");
    if (end == std::string::npos) return made;
    return made.substr(0, end) + zones + components + made.substr(end);
}
