#include "window_channel.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host.h"

namespace pc98 {

bool channel_send(int fd, const ChannelMessage& message) {
    for (;;) {
        const ssize_t n = send(fd, &message, sizeof message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(sizeof message)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

std::optional<ChannelMessage> channel_receive(int fd, bool& closed) {
    ChannelMessage message;
    for (;;) {
        const ssize_t n = recv(fd, &message, sizeof message, MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(sizeof message)) return message;
        if (n < 0 && errno == EINTR) continue;
        // A message of another size is no message of ours: it is dropped, the next is read.
        if (n > 0) continue;
        closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        return std::nullopt;
    }
}

bool channel_make(LoaderChannel& channel) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
    channel.window_end = ends[0];
    channel.program_end = ends[1];
    channel.frame_fd = memfd_create("zk-window-frame", MFD_CLOEXEC);
    if (channel.frame_fd < 0 || fchmod(channel.frame_fd, 0600) != 0 ||
        ftruncate(channel.frame_fd, static_cast<off_t>(kFrameBytes)) != 0)
        return false;
    void* p = mmap(nullptr, kFrameBytes, PROT_READ | PROT_WRITE, MAP_SHARED, channel.frame_fd, 0);
    if (p == MAP_FAILED) return false;
    channel.frame = static_cast<uint8_t*>(p);
    return true;
}

std::string channel_variable(const LoaderChannel& channel) {
    return std::to_string(host::process_id()) + " " + std::to_string(channel.program_end) + " " +
           std::to_string(channel.frame_fd);
}

}  // namespace pc98
