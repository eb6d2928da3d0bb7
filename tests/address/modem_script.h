// A modem for the dialer's and the pager's tests: the far end of a pseudo-terminal, served
// from the headless machine's idle hook, that logs each command line and answers it through
// a script.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScriptedModem {
    int master = -1;
    std::string slave;
    std::vector<std::string> lines;  // command lines received, less the CR
    bool hung_up = false;            // the program closed its end after speaking
    // A line at modem speed: at most this many bytes are taken in per turn.
    std::size_t bytes_per_serve = SIZE_MAX;
    std::function<std::string(const std::string&)> answer = [](const std::string&) {
        return std::string("\r\nOK\r\n");
    };

    ScriptedModem() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
        // A line that echoes would hand our answers back to us once the program has closed
        // its end and put the line's first settings back: make those settings raw.
        const int fd = slave.empty() ? -1 : open(slave.c_str(), O_RDWR | O_NOCTTY);
        termios t;
        if (fd >= 0 && tcgetattr(fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
        }
        if (fd >= 0) close(fd);
    }
    ~ScriptedModem() {
        if (master >= 0) close(master);
    }
    ScriptedModem(const ScriptedModem&) = delete;
    ScriptedModem& operator=(const ScriptedModem&) = delete;

    void say(const std::string& text) const {
        if (write(master, text.data(), text.size()) < 0) return;
    }

    // Takes what has arrived without waiting and answers each finished line.
    void serve() {
        char buf[256];
        pollfd p{master, POLLIN, 0};
        for (std::size_t taken = 0; !hung_up && taken < bytes_per_serve && poll(&p, 1, 0) == 1;) {
            const ssize_t n = read(master, buf, std::min(sizeof buf, bytes_per_serve - taken));
            if (n <= 0) {
                // Before the program opens its end the master reads as hung up too.
                hung_up = !lines.empty() || !partial_.empty();
                return;
            }
            for (ssize_t i = 0; i < n; ++i) take(buf[i]);
            taken += static_cast<std::size_t>(n);
        }
    }

    // The bytes of a command line taken in so far, before its CR.
    const std::string& partial() const { return partial_; }

  private:
    void take(char c) {
        if (c != '\r') {
            partial_.push_back(c);
            return;
        }
        lines.push_back(partial_);
        partial_.clear();
        say(answer(lines.back()));
    }
    std::string partial_;
};
