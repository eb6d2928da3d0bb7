#include "term_probe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pc98 {
namespace {

// The mode request first: a terminal that does not know it may print some of it, and the
// cursor then goes home for the probe glyphs: box-drawing light horizontal (ambiguous width,
// the glyph our frames use), then the same line in the DEC line set.
constexpr std::string_view kProbe = "\x1b[?2026$p\x1b[H\xe2\x94\x80\x1b(0q\x1b(B\x1b[6n";
constexpr std::string_view kModeReport = "\x1b[?2026;";
constexpr int kAnswerMs = 200;

bool write_probe(int out_fd) {
    std::string_view left = kProbe;
    while (!left.empty()) {
        const ssize_t n = write(out_fd, left.data(), left.size());
        if (n > 0) {
            left.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            // The descriptor is non-blocking and full: wait until it takes more, but give up after
            // one timeout.
            pollfd p{out_fd, POLLOUT, 0};
            if (poll(&p, 1, kAnswerMs) <= 0) return false;
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns the column of the first complete report and erases only that report: "a", ESC [1;3R, "b"
// gives 3 and leaves "ab". A report still cut short stays in place and gives 0, so the caller can
// append more bytes and call again.
int take_cursor_report(std::string& bytes) {
    for (size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
        size_t k = at + 2;
        auto number = [&] {
            int n = 0;
            const size_t start = k;
            while (k < bytes.size() && bytes[k] >= '0' && bytes[k] <= '9')
                n = n * 10 + (bytes[k++] - '0');
            return k > start ? n : -1;
        };
        const int row = number();
        if (row < 0 || k >= bytes.size() || bytes[k] != ';') continue;
        ++k;
        const int column = number();
        if (column < 0 || k >= bytes.size() || bytes[k] != 'R') continue;
        bytes.erase(at, k + 1 - at);
        return column;
    }
    return 0;
}

bool take_synchronized_output_report(std::string& bytes) {
    const size_t at = bytes.find(kModeReport);
    if (at == std::string::npos) return false;
    const size_t state = at + kModeReport.size();
    if (state + 3 > bytes.size() || bytes.compare(state + 1, 2, "$y") != 0) return false;
    const char answer = bytes[state];
    bytes.erase(at, kModeReport.size() + 3);
    return answer == '1' || answer == '2';  // set or reset; 0 unknown, 3 and 4 permanent
}

TerminalAnswers ask_terminal(int in_fd, int out_fd, std::string& typed_ahead) {
    if (const char* forced = std::getenv("ZK_AMBIGUOUS_WIDTH")) {
        if (std::strcmp(forced, "2") == 0) return {AmbiguousWidth::Wide};
        if (std::strcmp(forced, "1") == 0) return {AmbiguousWidth::Narrow};
    }
    if (!write_probe(out_fd)) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
    std::string got;
    int column = 0;
    while (column == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{in_fd, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[256];
        const ssize_t n = read(in_fd, buf, sizeof buf);
        if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) break;
        if (n > 0) got.append(buf, static_cast<size_t>(n));
        column = take_cursor_report(got);
    }
    TerminalAnswers answers;
    answers.synchronized_output = take_synchronized_output_report(got);
    typed_ahead += got;
    // The probe went to column 1: two narrow glyphs leave the cursor at column 3, a wide
    // box-drawing glyph at 4, and a line set drawn wide too (xterm -cjk_width) at 5.
    if (column != 0) {
        answers.ambiguous = column >= 4 ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow;
        answers.line_set_narrow = column <= 4;
    }
    return answers;
}

}  // namespace pc98
