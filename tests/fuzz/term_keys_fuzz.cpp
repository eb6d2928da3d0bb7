// The terminal key decoder on any bytes, arriving in pieces with pauses between them. A key
// must not depend on how the terminal's bytes were split into reads, nor on whether the front
// end expired a deadline itself or left it to the next read; the swapped ROLL keys change
// nothing but the ROLL scan codes; an expired decoder has nothing left pending.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "keymap.h"
#include "term_keys.h"

namespace {

using pc98::KeyDecoder;
using pc98::SteadyTime;
using pc98::TermKey;

struct Piece {
    std::string bytes;
    std::chrono::milliseconds pause;  // before the piece arrives
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "KeyDecoder: %s\n", what);
    std::abort();
}

// The keys of the pieces fed as they come; with expire_first the front end's timer expires a
// passed deadline before the read, as its poll loop does, else the read finds it passed.
std::vector<TermKey> timed_keys(const std::vector<Piece>& pieces, bool swapped, bool expire_first) {
    KeyDecoder decoder(swapped);
    std::vector<TermKey> keys;
    SteadyTime now{};
    for (const Piece& piece : pieces) {
        now += piece.pause;
        if (expire_first) {
            if (auto due = decoder.deadline(); due && now >= *due) decoder.expire(now, keys);
        }
        decoder.feed(piece.bytes.data(), piece.bytes.size(), now, keys);
    }
    now += pc98::kEscTimeout;
    if (decoder.deadline()) decoder.expire(now, keys);
    if (decoder.deadline()) fail("a deadline is still pending after it expired");
    return keys;
}

// The keys of the same bytes all arriving at one moment, in the given pieces or in one read.
std::vector<TermKey> instant_keys(const std::vector<Piece>& pieces, bool one_read) {
    KeyDecoder decoder(false);
    std::vector<TermKey> keys;
    const SteadyTime now{};
    std::string all;
    for (const Piece& piece : pieces) {
        if (one_read)
            all += piece.bytes;
        else
            decoder.feed(piece.bytes.data(), piece.bytes.size(), now, keys);
    }
    if (one_read) decoder.feed(all.data(), all.size(), now, keys);
    decoder.expire(now + pc98::kEscTimeout, keys);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<Piece> pieces;
    while (in.remaining_bytes() > 0) {
        const auto length = in.ConsumeIntegralInRange<std::size_t>(1, 16);
        const auto pause = std::chrono::milliseconds(in.ConsumeIntegralInRange<int>(0, 120));
        pieces.push_back({in.ConsumeBytesAsString(length), pause});
    }

    const std::vector<TermKey> keys = timed_keys(pieces, false, false);
    if (timed_keys(pieces, false, true) != keys)
        fail("the keys change with who expired the deadline");

    const std::vector<TermKey> swapped = timed_keys(pieces, true, false);
    if (swapped.size() != keys.size()) fail("swapped ROLL keys change the number of keys");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        TermKey expected = keys[i];
        expected.scan = pc98::swap_roll_key(expected.scan);
        if (swapped[i] != expected) fail("swapped ROLL keys change another key");
    }

    if (instant_keys(pieces, false) != instant_keys(pieces, true))
        fail("the keys change with how the bytes were split into reads");
    return 0;
}
