#include "loader_handshake.h"

#include <algorithm>
#include <cstring>

#include "loader_area.h"
#include "sjis.h"

namespace {

constexpr char kSignature[] = "ZK_loder";
constexpr int kCommandMax = 125;
constexpr uint8_t kTailCount = 0x7C;
constexpr uint8_t kStatusRunning = 1;
constexpr uint8_t kStatusCommand = 2;

struct AreaChoice {
    bool injected = false;
    uint8_t* area = nullptr;
};
AreaChoice g_choice;

uint8_t* area() {
    return g_choice.injected ? g_choice.area : host::loader_area();
}

uint8_t* signed_area() {
    uint8_t* a = area();
    if (!a || std::memcmp(a + host::kLoaderSignature, kSignature, 8) != 0) return nullptr;
    return a;
}

int read16(const uint8_t* a, std::size_t offset) {
    return a[offset] | (a[offset + 1] << 8);
}

// The state buffer as the loader describes it, kept inside the area whatever the fields say.
struct StateBuffer {
    uint8_t* data = nullptr;
    int capacity = 0;
};

StateBuffer state_buffer() {
    uint8_t* a = signed_area();
    if (!a) return {};
    const int offset = read16(a, host::kLoaderStateOffset);
    const int room = std::max(0, static_cast<int>(host::kLoaderAreaSize) - offset);
    return {a + std::min(offset, static_cast<int>(host::kLoaderAreaSize)),
            std::min(read16(a, host::kLoaderStateCapacity), room)};
}

}  // namespace

void loader_link_set_area(uint8_t* test_area) {
    g_choice = {true, test_area};
}

int check_loader() {
    uint8_t* a = signed_area();
    if (!a) return 0;
    const int status = a[host::kLoaderStatus];
    a[host::kLoaderStatus] = kStatusRunning;
    return status;
}

int request_loader_command(const char* command) {
    uint8_t* a = signed_area();
    if (!a) return 0;
    check_loader();
    a[host::kLoaderStatus] = kStatusCommand;
    char* tail = reinterpret_cast<char*>(a + host::kLoaderTailText);
    const std::size_t length = std::strlen(command);
    if (length == 0) {
        a[host::kLoaderTailCount] = 0;
        tail[0] = '\r';
        return 1;
    }
    // Cut without splitting a two-byte character: half of one would change the command.
    char cut[kCommandMax + 1];
    std::memcpy(cut, command, std::min<std::size_t>(length, kCommandMax));
    cut[std::min<std::size_t>(length, kCommandMax)] = '\0';
    sjis_cut(cut, kCommandMax);
    const std::size_t kept = std::strlen(cut);
    a[host::kLoaderTailCount] = kTailCount;
    std::memcpy(tail, "/C ", 3);
    std::memcpy(tail + 3, cut, kept);
    tail[3 + kept] = '\r';
    return 1;
}

int store_state_block(const uint8_t* block, int length) {
    const StateBuffer s = state_buffer();
    if (s.capacity > 0) std::memcpy(s.data, block, std::clamp(length, 0, s.capacity));
    return s.capacity;
}

int fetch_state_block(uint8_t* block, int length) {
    const StateBuffer s = state_buffer();
    if (s.capacity > 0) std::memcpy(block, s.data, std::clamp(length, 0, s.capacity));
    return s.capacity;
}
