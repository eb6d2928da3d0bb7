#include "serial.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "machine_wait.h"
#include "serial_device.h"

namespace {

struct Ring {
    std::array<uint8_t, kSerialRing> bytes{};
    int read = 0;
    int write = 0;
    int count = 0;
};

struct SerialState {
    Ring rx;
    Ring tx;
    int fd = -1;
    int watch = 0;  // 0 while the descriptor is not served by machine_wait
    std::string error;
};

SerialState g_serial;

// A few reads per wake-up are enough at modem speeds and keep one chatty line from holding the
// program.
constexpr int kReadsPerService = 8;

// A close waits this long for the last command to reach the modem (a dial command takes well
// under 0.2 s at 1200 bits per second), looking again at every step; a CR that ends a command
// cut short gets the short wait.
constexpr int kCloseDrainMs = 1000;
constexpr int kEndCommandDrainMs = 100;
constexpr int kDrainStepMs = 10;

bool ring_push(Ring& r, uint8_t byte) {
    if (r.count == kSerialRing) return false;
    r.bytes[r.write] = byte;
    r.write = (r.write + 1) % kSerialRing;
    ++r.count;
    return true;
}

int ring_pop(Ring& r) {
    if (r.count == 0) return -1;
    int byte = r.bytes[r.read];
    r.read = (r.read + 1) % kSerialRing;
    --r.count;
    return byte;
}

// The line is gone (hung up, device unplugged): stop watching it, or every wait would wake at
// once; the descriptor stays open until serial_close.
void line_lost() {
    if (g_serial.watch) pc98::machine_unwatch(g_serial.watch);
    g_serial.watch = 0;
    g_serial.error = host::serial_device_path() + ": the line was disconnected";
}

bool line_usable() {
    return g_serial.fd >= 0 && g_serial.watch != 0;
}

// Sends what the device takes now, from the contiguous run at the read index onwards.
void drain_tx() {
    Ring& tx = g_serial.tx;
    while (line_usable() && tx.count > 0) {
        int run = std::min(tx.count, kSerialRing - tx.read);
        long n = host::serial_device_write(g_serial.fd, &tx.bytes[tx.read], run);
        if (n < 0) line_lost();
        if (n <= 0) return;
        tx.read = (tx.read + static_cast<int>(n)) % kSerialRing;
        tx.count -= static_cast<int>(n);
    }
}

// Takes in what has arrived; bytes beyond a full receive ring are lost, as they were on the
// PC-98, and must still be read so that the descriptor stops reporting them.
void fill_rx() {
    std::array<uint8_t, 256> buf;
    for (int i = 0; i < kReadsPerService && line_usable(); ++i) {
        long n = host::serial_device_read(g_serial.fd, buf.data(), buf.size());
        if (n < 0) line_lost();
        if (n <= 0) return;
        for (long k = 0; k < n; ++k) ring_push(g_serial.rx, buf[k]);
    }
}

void service() {
    fill_rx();
    drain_tx();
}

// Sends the transmit ring and waits, still serving the port, until the device has put all of it
// on the line or wait_ms have passed. true when nothing is left unsent.
bool drain_within(int wait_ms) {
    for (int waited = 0;; waited += kDrainStepMs) {
        drain_tx();
        if (!line_usable()) return false;
        if (g_serial.tx.count == 0 && host::serial_device_unsent(g_serial.fd) == 0) return true;
        if (waited >= wait_ms) return false;
        pc98::machine_sleep(kDrainStepMs);
    }
}

// The modem keeps the bytes of a command until its CR: a command cut off at the close would
// swallow the next call's first command. What could not go out is dropped (never sent at the
// next open) and a CR ends what the modem already holds.
void finish_sending() {
    if (drain_within(kCloseDrainMs)) return;
    g_serial.tx = Ring{};
    host::serial_device_discard(g_serial.fd);
    ring_push(g_serial.tx, '\r');
    if (drain_within(kEndCommandDrainMs)) return;
    g_serial.tx = Ring{};
    host::serial_device_discard(g_serial.fd);
}

}  // namespace

int serial_open(int rate_index, int char_length, int parity, int stop_bits, int flow) {
    serial_close();
    host::SerialLine line{rate_index, char_length, parity, stop_bits, flow};
    std::string path = host::serial_device_path();
    int fd = host::serial_device_open(path.c_str(), line, g_serial.error);
    if (fd < 0) return 0;
    g_serial.fd = fd;
    g_serial.watch = pc98::machine_watch(fd, service);
    drain_tx();
    return 1;
}

void serial_close() {
    if (g_serial.fd < 0) return;
    finish_sending();
    if (g_serial.watch) pc98::machine_unwatch(g_serial.watch);
    host::serial_device_close(g_serial.fd);
    g_serial.fd = -1;
    g_serial.watch = 0;
}

void serial_put(int byte) {
    ring_push(g_serial.tx, static_cast<uint8_t>(byte));
    drain_tx();
}

int serial_get() {
    service();
    return ring_pop(g_serial.rx);
}

int serial_rx_count() {
    service();
    return g_serial.rx.count;
}

void serial_rx_discard() {
    service();
    g_serial.rx = Ring{};
}

int serial_cs_off() {
    if (g_serial.fd < 0) return 1;
    return host::serial_device_lines(g_serial.fd) == host::ModemLines::CtsOff ? 1 : 0;
}

void serial_line_switch(int /*on*/) {}

const char* serial_error_text() {
    return g_serial.error.c_str();
}

void serial_reset() {
    serial_close();
    g_serial = SerialState{};
}
