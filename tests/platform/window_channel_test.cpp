// A program's display on the loader's window, with both ends of the channel in the test: the
// changed rectangle lands in the shared frame and is announced, the keys come back, and
// ZK_WINDOW naming anything but a live channel of the loader it names is ignored.
#include "window_channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/scratch.h"

namespace pc98 {
namespace {

// Plays both ends of the loader's window channel in one process. The fixture makes a channel and
// puts its description in the environment, and loader_window_display() finds it there as a program
// would. What the display sends is then drained from the window end, while pixels are looked up
// directly in the shared frame. Input goes the other way: it is sent into the window end and
// collected by take_input().
std::vector<ChannelMessage> received(int fd) {
    std::vector<ChannelMessage> all;
    bool closed = false;
    while (std::optional<ChannelMessage> m = channel_receive(fd, closed)) all.push_back(*m);
    return all;
}

class WindowChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(channel_make(channel_));
        named_.emplace(kWindowVariable, channel_variable(channel_).c_str());
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, so a negative descriptor is skipped.
        for (int fd : {channel_.window_end, channel_.program_end, channel_.frame_fd})
            if (fd >= 0) close(fd);
    }
    LoaderChannel channel_;
    // Optional because the value to set exists only once channel_make() has filled channel_.
    std::optional<EnvOverride> named_;
};

TEST_F(WindowChannelTest, TheChangedRectangleGoesIntoTheFrameAndKeysComeBack) {
    std::unique_ptr<WindowDisplay> display = loader_window_display();
    ASSERT_TRUE(display);
    display->set_title("ZK address book");
    std::vector<uint8_t> frame(kFrameBytes, 0x11);
    const PixelRect changed{100, 50, 20, 3};
    display->show(frame.data(), changed);
    display->ring(80);

    const std::vector<ChannelMessage> sent = received(channel_.window_end);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].kind, ChannelKind::Hello);
    EXPECT_EQ(std::string(sent[0].text.data()), "ZK address book");
    EXPECT_EQ(sent[1].kind, ChannelKind::Frame);
    EXPECT_EQ(sent[1].rect, changed);
    EXPECT_EQ(sent[2].kind, ChannelKind::Ring);
    EXPECT_EQ(sent[2].value, 80);
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The rectangle covers x 100 to 119 and y 50 to 52, so 20 * 3 = 60 pixels must carry
            // the fill byte 0x11. One found elsewhere would mean that more than the rectangle was
            // copied.
            const bool in = x >= 100 && x < 120 && y >= 50 && y < 53;
            const uint8_t byte = channel_.frame[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            (in ? inside : outside) += byte == 0x11;
        }
    EXPECT_EQ(inside, 60);
    EXPECT_EQ(outside, 0);

    ASSERT_TRUE(
        channel_send(channel_.window_end, {.kind = ChannelKind::Key, .scan = 0x1D, .ch = 'a'}));
    ASSERT_TRUE(channel_send(channel_.window_end, {.kind = ChannelKind::Shift, .value = 1}));
    ASSERT_TRUE(channel_send(channel_.window_end, {.kind = ChannelKind::Copy}));
    WindowInput in;
    // A single call must collect all three messages waiting on the channel.
    display->take_input(in);
    ASSERT_EQ(in.keys.size(), 1u);
    EXPECT_EQ(in.keys[0].scan, 0x1D);
    EXPECT_EQ(in.keys[0].ch, 'a');
    EXPECT_EQ(in.shift, std::optional<uint8_t>(1));
    EXPECT_TRUE(in.copy);
}

TEST_F(WindowChannelTest, OnlyALiveChannelOfTheNamedLoaderIsTaken) {
    const std::string socket = std::to_string(channel_.program_end);
    const std::string frame = std::to_string(channel_.frame_fd);
    const std::string other_pid = std::to_string(getpid() + 1);
    // The test process is its own loader, so getpid() is the right first field. The first four
    // values each spoil one field of a good description: the process, the socket, the frame, then
    // a descriptor number.
    const std::string values[] = {
        other_pid + " " + socket + " " + frame,
        std::to_string(getpid()) + " " + frame + " " + frame,
        std::to_string(getpid()) + " " + socket + " " + socket,
        std::to_string(getpid()) + " 999 " + frame,
        "",
        "zk",
        std::to_string(getpid()) + " " + socket + " " + frame + " and more",
    };
    for (const std::string& value : values) {
        EnvOverride named(kWindowVariable, value.c_str());
        EXPECT_EQ(loader_window_display(), nullptr) << value;
    }
}

}  // namespace
}  // namespace pc98
