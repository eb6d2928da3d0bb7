// The content lines of an iCalendar or vCard text, kept as they were found so that a program
// can change a few properties of a file others wrote and leave every other byte of it alone:
// its other lines, their order, their folding and its line ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ContentLine {
    std::string raw;   // as in the text: its folded pieces and its line end
    std::string text;  // unfolded, without the line end
};

class ContentLines {
  public:
    // Lines are unfolded at a line end followed by a blank or a tab, and a 2.1 quoted-printable
    // value at its soft line breaks ("=" before the line end).
    explicit ContentLines(std::string_view text);

    const std::vector<ContentLine>& lines() const { return lines_; }
    // The text again: untouched lines byte for byte, replaced and new ones folded at 75 octets.
    std::string text() const;

    void replace(std::size_t index, std::string_view text);
    void insert(std::size_t index, std::string_view text);
    void erase(std::size_t index);

  private:
    std::vector<ContentLine> lines_;
    std::string newline_;  // the text's own, "\r\n" when it has none
};

// The parts of an unfolded line "item1.TEL;TYPE=CELL:+81 90": the property's name in capitals
// without its group ("TEL"), what comes before the value ("item1.TEL;TYPE=CELL") and the value.
std::string property_name(std::string_view line);
std::string_view property_head(std::string_view line);
std::string_view property_value(std::string_view line);
// The value of the line's parameter (name in capitals), or a 2.1 bare parameter's name
// ("QUOTED-PRINTABLE" for ENCODING): none when the line has no such parameter.
std::optional<std::string> property_parameter(std::string_view line, std::string_view name);
// The head without the parameters named (in capitals).
std::string head_without(std::string_view line, const std::vector<std::string_view>& names);

// A TEXT value of iCalendar and of vCard 3.0 and 4.0: backslash, comma, semicolon and line
// breaks escaped.
std::string escaped_text_value(std::string_view text);

// The line as physical lines of at most 75 octets, never splitting a UTF-8 character.
std::string folded_line(std::string_view text, std::string_view newline);

// Where each line of a text stands among its components. A BEGIN opens one (outside all of
// them only a BEGIN of the outermost kind, "VCALENDAR"); an END closes the one it names and
// those opened inside it; an END that names no open component, and a BEGIN outside, are lines
// like any other. Every reader of a file's components follows this, so that a stray or a
// missing END splits a text the same way wherever it is read.
class ComponentNesting {
  public:
    enum class Step { kBegin, kEnd, kLine };
    explicit ComponentNesting(std::string_view outermost) : outermost_(outermost) {}
    // The step the line is; depth() is then the line's own depth: for a BEGIN or an END, that
    // of the component it opens or closes (1 for the outermost).
    Step take(std::string_view line);
    std::size_t depth() const { return depth_; }

  private:
    std::string outermost_;
    std::vector<std::string> open_;
    std::size_t depth_ = 0;
};
