#include "copy_key.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "raster.h"

namespace pc98 {
namespace {

constexpr auto kShownFor = std::chrono::seconds(2);
constexpr int kLine = 25;

struct LineCells {
    std::array<uint16_t, kColumns> chars{};
    std::array<uint8_t, kColumns> attrs{};
};

struct CopyNotice {
    std::optional<SteadyTime> until;
    LineCells before;  // line 25 as the program left it
    LineCells shown;   // line 25 with the name
};

CopyNotice g_notice;

LineCells read_line(const Machine& m) {
    LineCells cells;
    const int first = cell_index(1, kLine);
    std::copy_n(m.text.chars.begin() + first, kColumns, cells.chars.begin());
    std::copy_n(m.text.attrs.begin() + first, kColumns, cells.attrs.begin());
    return cells;
}

void write_line(Machine& m, const LineCells& cells) {
    const int first = cell_index(1, kLine);
    std::copy(cells.chars.begin(), cells.chars.end(), m.text.chars.begin() + first);
    std::copy(cells.attrs.begin(), cells.attrs.end(), m.text.attrs.begin() + first);
}

// The notice in ASCII cells: a path may hold any bytes.
LineCells notice_cells(const std::string& text) {
    LineCells cells;
    cells.chars.fill(kBlankCell);
    cells.attrs.fill(kAttrDefault);
    for (std::size_t i = 0; i < text.size() && i < cells.chars.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        cells.chars[i] = byte >= 0x20 && byte < 0x7F ? byte : '?';
    }
    return cells;
}

// Line 25 back as the program left it, where the program has not written since.
void take_down(Machine& m) {
    g_notice.until.reset();
    const int first = cell_index(1, kLine);
    for (int i = 0; i < kColumns; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const auto cell = static_cast<std::size_t>(first + i);
        if (m.text.chars[cell] != g_notice.shown.chars[k] ||
            m.text.attrs[cell] != g_notice.shown.attrs[k])
            continue;
        m.text.chars[cell] = g_notice.before.chars[k];
        m.text.attrs[cell] = g_notice.before.attrs[k];
    }
}

}  // namespace

void copy_key(Machine& m, FrontEnd& fe) {
    // A second press while a name is shown: the picture and the line to restore are the
    // program's own, without the name.
    if (g_notice.until) take_down(m);
    std::string why;
    const std::string path = write_screenshot_to_home(m, why);
    // The file name alone: the home folder is known.
    const std::string notice =
        path.empty() ? " No screenshot: " + why : " " + path.substr(path.find_last_of('/') + 1);
    if (path.empty()) fe.beep_long();
    g_notice.before = read_line(m);
    g_notice.shown = notice_cells(notice);
    write_line(m, g_notice.shown);
    g_notice.until = std::chrono::steady_clock::now() + kShownFor;
}

std::optional<SteadyTime> copy_notice_deadline() {
    return g_notice.until;
}

void copy_notice_expire(Machine& m, SteadyTime now) {
    if (g_notice.until && now >= *g_notice.until) take_down(m);
}

void copy_notice_reset() {
    g_notice = CopyNotice{};
}

}  // namespace pc98
