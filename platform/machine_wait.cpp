#include "machine_wait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include "clock.h"
#include "copy_key.h"
#include "current_frontend.h"
#include "end_request.h"
#include "machine.h"

namespace pc98 {
namespace {

struct Watch {
    int id;
    int fd;
    std::function<void()> on_ready;
};

struct WaitState {
    std::vector<Watch> watches;
    int next_id = 1;
};

WaitState g_wait;

// Milliseconds of the clock past its last whole second, so that a clock shown on
// screen turns over on time.
int ms_into_second() {
    using namespace std::chrono;
    auto now = host::clock().wall().time_since_epoch();
    return static_cast<int>(duration_cast<milliseconds>(now).count() % 1000);
}

// Serves whatever is ready within timeout ms: front-end input, watched descriptors, a
// front-end timer that is due.
void serve_ready(int timeout) {
    Machine& m = machine();
    FrontEnd& fe = frontend();
    std::vector<pollfd> fds;
    std::vector<int> front_fds = fe.poll_fds();
    if (end_request_fd() >= 0) front_fds.push_back(end_request_fd());
    for (int fd : front_fds) fds.push_back({fd, POLLIN, 0});
    for (const Watch& w : g_wait.watches) fds.push_back({w.fd, POLLIN, 0});

    int n = host::clock().wait(fds.data(), fds.size(), timeout);
    if (n > 0) {
        size_t i = 0;
        for (; i < front_fds.size(); ++i)
            if (fds[i].revents && fds[i].fd != end_request_fd()) fe.on_readable(m, fds[i].fd);
        end_if_requested();
        // A callback may unwatch itself: look watches up by descriptor, not by position.
        std::vector<int> ready;
        for (; i < fds.size(); ++i)
            if (fds[i].revents) ready.push_back(fds[i].fd);
        for (int fd : ready) {
            auto it = std::find_if(g_wait.watches.begin(), g_wait.watches.end(),
                                   [fd](const Watch& w) { return w.fd == fd; });
            if (it != g_wait.watches.end()) {
                auto callback = it->on_ready;
                callback();
            }
        }
    }
    if (auto deadline = fe.next_deadline();
        deadline && *deadline <= std::chrono::steady_clock::now())
        fe.on_deadline(m);
}

// One pass of waiting: sleep in one poll() for at most timeout_ms (negative: no limit of the
// caller's) and serve whatever woke us.
void wait_once(int timeout_ms) {
    Machine& m = machine();
    FrontEnd& fe = frontend();
    fe.present(m);
    const bool clock_shown = std::exchange(m.clock_shown, false);

    if (!fe.interactive() && g_wait.watches.empty()) {
        fe.on_idle(m);
        return;
    }

    std::optional<long long> deadline_left;
    for (const auto& deadline : {fe.next_deadline(), copy_notice_deadline()}) {
        if (!deadline) continue;
        const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   *deadline - std::chrono::steady_clock::now())
                                   .count();
        if (!deadline_left || left < *deadline_left) deadline_left = left;
    }
    int timeout = wait_timeout_ms(timeout_ms, clock_shown, ms_into_second(), deadline_left);
    // Without a user nothing else would end the wait: watched descriptors are served in
    // short rounds between the idle turns.
    if (!fe.interactive() && (timeout < 0 || timeout > 10)) timeout = 10;

    serve_ready(timeout);
    copy_notice_expire(m, std::chrono::steady_clock::now());
    if (!fe.interactive()) fe.on_idle(m);
}

}  // namespace

int wait_timeout_ms(int timeout_ms, bool clock_shown, int ms_into_second,
                    std::optional<long long> deadline_left_ms) {
    int timeout = timeout_ms < 0 ? -1 : timeout_ms;
    auto limit = [&timeout](long long ms) {
        const int bounded = static_cast<int>(std::clamp<long long>(ms, 0, 1000LL * 3600));
        if (timeout < 0 || bounded < timeout) timeout = bounded;
    };
    if (clock_shown) limit(1000 - ms_into_second);
    if (deadline_left_ms) limit(*deadline_left_ms);
    return timeout;
}

void machine_wait(int timeout_ms) {
    end_if_requested();
    if (!machine().keys.empty()) return;
    wait_once(timeout_ms);
}

void machine_sleep(int ms) {
    host::Clock& source = host::clock();
    auto deadline = source.steady() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - source.steady())
                .count();
        if (left <= 0) return;
        if (!frontend().interactive() && g_wait.watches.empty()) return;
        wait_once(static_cast<int>(left));
    }
}

void machine_take_input() {
    frontend().present(machine());
    serve_ready(0);
}

void machine_present() {
    frontend().present(machine());
}

int machine_watch(int fd, std::function<void()> on_ready) {
    int id = g_wait.next_id++;
    g_wait.watches.push_back({id, fd, std::move(on_ready)});
    return id;
}

void machine_unwatch(int id) {
    std::erase_if(g_wait.watches, [id](const Watch& w) { return w.id == id; });
}

}  // namespace pc98
