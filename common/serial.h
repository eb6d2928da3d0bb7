// The serial port of the dialer and the pager sender: two 1024-byte rings between the program
// and the modem. The receive ring is filled whenever the program waits (the port's descriptor
// is served by machine_wait) and whenever it asks for bytes; the transmit ring goes out as
// far as the device takes it at once, so no call ever blocks.
#pragma once

constexpr int kSerialRing = 1024;

// Opens $ZK_SERIAL (default /dev/ttyS0) with rate index (75 << index bits per second, 0-9;
// any other index keeps the device's speed), character length (0: 7 bits, 1: 8), parity
// (0 even, 1 odd, 2 none), stop bits (0: 1, 1: 1.5, 2: 2) and flow control (0 none, 1 XON/XOFF,
// other RTS/CTS). An open port is closed first. Bytes queued while the port is closed go out
// once it opens. 1 when open, 0 when the device is missing or unusable (serial_error_text
// says why).
int serial_open(int rate_index, int char_length, int parity, int stop_bits, int flow);

// Lets the queued bytes reach the modem (waiting at most about a second for a line held by
// flow control), drops DTR and RTS and gives the device back with the transmit ring empty.
// When the wait runs out, the rest is dropped and a CR is sent after what went out, so that
// the modem does not keep half a command. Harmless when the port is not open.
void serial_close();

// Queues a byte for sending; dropped when 1024 bytes are already queued.
void serial_put(int byte);

// The next received byte (0-255), or -1 when none is waiting.
int serial_get();

// The number of received bytes waiting.
int serial_rx_count();

// Forgets what has been received up to now.
void serial_rx_discard();

// 1 when the modem's Clear-to-Send line is read as off, or the port is not open; else 0.
// A device without modem-status lines (a pseudo-terminal, some adapters) counts as connected:
// the wait for "OK", which the user can stop, then tells a missing modem.
int serial_cs_off();

// The PC-98 switch of the serial line to the modem; a host serial port has nothing to switch.
void serial_line_switch(int on);

// Why the last serial_open failed, or why an open line was lost ("" when neither happened).
const char* serial_error_text();

// Closed, both rings empty, no error (tests).
void serial_reset();
