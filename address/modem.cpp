#include "modem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "buzzer.h"
#include "config.h"
#include "keys.h"
#include "program_state.h"
#include "serial.h"
#include "services.h"
#include "txt.h"
#include "waits.h"

namespace {

ModemResponse g_response;
const bool kStateReset = register_state_reset([] { g_response = ModemResponse{}; });

constexpr std::array<uint8_t, 3> kWaitStopScans{kScanEsc, kScanQ, kScanReturn};

// Takes the waiting key as every screen of the program does: a click, then no typeahead.
uint8_t take_key_scan() {
    const uint8_t scan = static_cast<uint8_t>(key_poll() >> 8);
    if (config().beeps_on) beep_short();
    key_flush();
    return scan;
}

}  // namespace

void response_clear(ModemResponse& response) {
    response = ModemResponse{};
}

void response_append(ModemResponse& response, uint8_t byte) {
    constexpr int kKept = kResponseSize - 1;
    if (response.length == kKept) {
        std::memmove(response.bytes, response.bytes + 1, kKept - 1);
        --response.length;
    }
    response.bytes[response.length++] = static_cast<char>(byte);
    response.bytes[response.length] = '\0';
}

// The modem may send NUL bytes (line noise): the buffer is searched by its length.
bool response_has(const ModemResponse& response, const char* text) {
    const std::string_view seen(response.bytes, static_cast<std::size_t>(response.length));
    return seen.find(text) != std::string_view::npos;
}

void modem_send(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) serial_put(static_cast<uint8_t>(*p));
}

void modem_send_line(const char* text) {
    modem_send(text);
    serial_put('\r');
}

void modem_fresh_line(int pause_ms) {
    serial_put('\r');
    sleep_ms(pause_ms);
    serial_rx_discard();
}

int modem_wait_until(const char* text, std::span<const uint8_t> stop_scans) {
    response_clear(g_response);
    for (;;) {
        if (key_ready()) {
            const uint8_t scan = take_key_scan();
            if (std::find(stop_scans.begin(), stop_scans.end(), scan) != stop_scans.end()) return 1;
            continue;
        }
        // A bounded share of the received bytes per round, so that a modem that never stops
        // talking cannot keep the keyboard from being read.
        for (int n = 0; n < kSerialRing && serial_rx_count() > 0; ++n) {
            response_append(g_response, static_cast<uint8_t>(serial_get()));
            if (response_has(g_response, text)) return 0;
        }
        wait_for_input(serial_rx_count() > 0 ? 0 : -1);
    }
}

int modem_wait(const char* text) {
    return modem_wait_until(text, kWaitStopScans);
}

bool modem_line_open() {
    return serial_open(4, 1, 2, 0, 2) == 1;
}

// The reason names a host path, which may hold any bytes: only printable ASCII is shown.
void show_line_error() {
    constexpr int kReasonColumn = 2;
    char reason[kTextColumns - kReasonColumn + 2] = {};
    const char* text = serial_error_text();
    for (std::size_t i = 0; i + 1 < sizeof reason && text[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        reason[i] = byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
    }
    txt_clear(1, 25, kTextColumns, 25);
    txt_print(kReasonColumn, 25, kRed, reason, kNoEffect);
}

const ModemResponse& modem_response() {
    return g_response;
}
