// The window under a real X server: from the manager's main menu, A starts the address book
// and Q brings the manager back, and through both launches the one window stays mapped where
// it was, as big as it was, with a picture in it.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "programs.h"
#include "term_session.h"
#include "x_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

// Samples the mapped windows every few milliseconds until done() holds or the time is up;
// every sample after the first picture must show that one window, unmoved and not blank.
class WindowWatch {
  public:
    explicit WindowWatch(XServer& x) : x_(x) {}

    bool until(const std::function<bool(const XWindowSeen&)>& done, int timeout_ms = 8000) {
        const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < give_up) {
            const std::vector<XWindowSeen> windows = x_.mapped_windows();
            ++samples_;
            if (!first_) {
                if (windows.size() == 1 && x_.shows_something(windows[0].id)) first_ = windows[0];
            } else {
                EXPECT_EQ(windows.size(), 1u) << "sample " << samples_;
                if (windows.size() != 1) return false;
                const XWindowSeen& w = windows[0];
                EXPECT_EQ(w.id, first_->id) << "sample " << samples_;
                EXPECT_EQ(std::make_pair(w.x, w.y), std::make_pair(first_->x, first_->y))
                    << "sample " << samples_;
                EXPECT_EQ(std::make_pair(w.width, w.height),
                          std::make_pair(first_->width, first_->height))
                    << "sample " << samples_;
                EXPECT_TRUE(x_.shows_something(w.id)) << "sample " << samples_ << " " << w.title;
                if (w.id != first_->id) return false;
                if (done(w)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    const std::optional<XWindowSeen>& window() const { return first_; }
    int samples() const { return samples_; }

  private:
    XServer& x_;
    std::optional<XWindowSeen> first_;
    int samples_ = 0;
};

std::function<bool(const XWindowSeen&)> titled(const char* title) {
    return [title](const XWindowSeen& w) { return w.title == title; };
}

std::vector<std::string> window_env(const XServer& x) {
    return {"ZK_DISPLAY=sdl", "DISPLAY=" + x.name(), "ZK_SCALE=", "SDL_AUDIODRIVER=dummy",
            "ZK_WINDOW="};
}

// The processes the loader runs now.
std::string children_of(pid_t pid) {
    const std::string task = std::to_string(pid);
    return read_file("/proc/" + task + "/task/" + task + "/children");
}

TEST(Window, AddressBookLaunchKeepsTheOneWindowInPlace) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    XServer x(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const std::string home = temp_home();
    TermSession t = start_manager(home, "", window_env(x));
    WindowWatch watch(x);
    ASSERT_TRUE(watch.until(titled("ZK manager")));
    // The largest whole scale that fits 1366 x 768 is 1, centred.
    EXPECT_EQ(watch.window()->width, 640);
    EXPECT_EQ(watch.window()->height, 400);
    EXPECT_EQ(watch.window()->x, (kScreenWidth - 640) / 2);
    // The main menu is up once its clock has ticked over once.
    watch.until([](const XWindowSeen&) { return false; }, 1200);

    x.press(watch.window()->id, XK_a);
    ASSERT_TRUE(watch.until(titled("ZK address book")));
    watch.until([](const XWindowSeen&) { return false; }, 800);
    x.press(watch.window()->id, XK_q);
    ASSERT_TRUE(watch.until(titled("ZK manager")));
    watch.until([](const XWindowSeen&) { return false; }, 500);
    EXPECT_GT(watch.samples(), 100);

    x.press(watch.window()->id, XK_q);
    const int status = t.wait_exit();
    std::string shown;
    for (int line = 0; line < t.lines(); ++line) shown += t.row(line) + "\n";
    EXPECT_EQ(status, 0) << "the terminal shows:\n" << shown;
}

// Y on the main menu starts RARA, which is not there: the loader says so in the window, on a
// band of lines 11-15 over the last picture, not on the terminal, and the manager comes back
// once RETURN is pressed in the window.
TEST(Window, AFailedCommandIsToldInTheWindowUntilReturn) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    XServer x(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const std::string home = temp_home();
    TermSession t = start_manager(home, "", window_env(x));
    WindowWatch watch(x);
    ASSERT_TRUE(watch.until(titled("ZK manager")));
    watch.until([](const XWindowSeen&) { return false; }, 1200);
    const unsigned long window = watch.window()->id;

    x.press(window, XK_y);
    const pid_t loader = t.pid();
    // The manager's last picture stays until the band is drawn over it: wait for the band
    // (dark above and below the message, the message lit), not for any lit pixels.
    const auto band_shown = [&] {
        return x.lit_pixels(window, 160, 176) == 0 && x.lit_pixels(window, 176, 192) > 200 &&
               x.lit_pixels(window, 224, 240) == 0;
    };
    ASSERT_TRUE(watch.until(
        [&](const XWindowSeen&) { return children_of(loader).empty() && band_shown(); }))
        << "lit pixels in rows 160-175, 176-191, 224-239: " << x.lit_pixels(window, 160, 176)
        << ", " << x.lit_pixels(window, 176, 192) << ", " << x.lit_pixels(window, 224, 240);
    t.settle(200);
    EXPECT_FALSE(t.screen_contains("ended with status")) << t.row(0);
    // The message stays until RETURN.
    watch.until([](const XWindowSeen&) { return false; }, 300);
    EXPECT_TRUE(children_of(loader).empty());

    x.press(window, XK_Return);
    ASSERT_TRUE(watch.until([&](const XWindowSeen&) { return !children_of(loader).empty(); }));
    ASSERT_TRUE(
        watch.until([&](const XWindowSeen&) { return x.lit_pixels(window, 160, 176) > 0; }));
    watch.until([](const XWindowSeen&) { return false; }, 500);
    x.press(window, XK_q);
    EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
