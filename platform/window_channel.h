// The loader's window, lent to the programs it starts (loader/window_host.cpp says why).
// The loader makes a socket pair of whole messages and one shared frame, and names the
// program's end of both, with its own process id, in ZK_WINDOW; everything started below it
// inherits them. A program writes the pixels of a changed rectangle into the frame, then
// sends that rectangle; the loader sends the keys back. A program that finds ZK_WINDOW draws
// there instead of opening a window of its own, and never maps SDL.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "window_display.h"

namespace pc98 {

constexpr const char* kWindowVariable = "ZK_WINDOW";

enum class ChannelKind : uint8_t {
    // From a program to the window.
    Hello = 1,      // text: the title; this program draws from now on, whole frames first
    Frame,          // rect: the frame's pixels there are new
    TextInput,      // value: the input method on (1) or off (0)
    InputMethodAt,  // rect: the cells the conversion text goes beside
    Ring,           // value: a tone of that many milliseconds
    Pitch,          // value: the buzzer's pitch in Hz
    // From the window to the program.
    Key,            // scan, ch
    Shift,          // value: the shift state byte
    ShiftReleased,  // the focus went elsewhere
    Copy,           // the COPY key
};

struct ChannelMessage {
    ChannelKind kind{};
    uint8_t scan = 0;
    uint8_t ch = 0;
    int32_t value = 0;
    PixelRect rect;
    std::array<char, 64> text{};
};

// Sends one message whole; false when the other side has gone or the socket is full.
bool channel_send(int fd, const ChannelMessage& message);

// The next message when one has come; never waits. closed says that the other side has gone.
std::optional<ChannelMessage> channel_receive(int fd, bool& closed);

// The loader's side: its end of the socket pair, the program's end and the frame.
struct LoaderChannel {
    int window_end = -1;
    int program_end = -1;
    int frame_fd = -1;
    uint8_t* frame = nullptr;
};

// Makes the socket pair and the frame (mode 0600, closed on exec: the loader hands both on
// by name); false with errno when it cannot.
bool channel_make(LoaderChannel& channel);

// The value of ZK_WINDOW that names the channel to the programs.
std::string channel_variable(const LoaderChannel& channel);

// The program's side: a display on the loader's window when ZK_WINDOW names a live channel
// of the loader it names (a stale number inherited from elsewhere is ignored), else null.
std::unique_ptr<WindowDisplay> loader_window_display();

}  // namespace pc98
