// A page of text cells and ruled lines, as the sheets lay it out and the PDF module draws it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A run of text whose first character stands in cell (column, line); it may use columns
// cells from there and is narrowed to fit them when the font is wider.
struct PageText {
    int line = 0, column = 0, columns = 0;
    std::string text;  // Shift-JIS; the module is handed it in UTF-8
    uint32_t rgb = 0;  // 0xRRGGBB
    bool bold = false;
};

// A ruled line from (x0, y0) to (x1, y1) in cells: x in columns, y in lines, 0.5 the middle
// of the first cell.
struct PageRule {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PageRule&) const = default;
};

struct Page {
    int columns = 0, lines = 0;  // the grid laid over the printable area
    std::string title;           // Shift-JIS, the document's title
    std::vector<PageText> texts;
    std::vector<PageRule> rules;
};

}  // namespace host
