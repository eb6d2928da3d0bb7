// The host's serial port as the address book's driver needs it: a termios device opened
// without blocking, set up from the PC-98 line parameters, read and written only as far as it
// goes at once, and its Clear-to-Send line. Nothing here buffers; the rings live above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Line parameters in the PC-98 driver's terms. Values outside a range take its last choice.
struct SerialLine {
    int rate_index = 4;   // 0-9: 75 << index bits per second; any other keeps the device's speed
    int char_length = 1;  // 0: 7 bits, 1: 8 bits
    int parity = 2;       // 0: even, 1: odd, 2: none
    int stop_bits = 0;    // 0: 1, 1: 1.5 (2 here: termios knows no 1.5), 2: 2
    int flow = 2;         // 0: none, 1: XON/XOFF, 2 (any other value): RTS/CTS
};

// The device named by $ZK_SERIAL, else /dev/ttyS0.
std::string serial_device_path();

// Opens the device for reading and writing without blocking, remembers its settings and sets
// it raw with the given line. Returns the descriptor, or -1 with a one-line reason (ASCII,
// naming the path) in error.
int serial_device_open(const char* path, const SerialLine& line, std::string& error);

// Drops DTR and RTS, puts back the settings found at open and closes. Output still unsent
// would hold the close for as long as the line is held: the caller sends it first or
// discards it (a discard on a pseudo-terminal also drops what its other end has not read).
void serial_device_close(int fd);

// What has arrived, at most max bytes: the count, 0 when nothing is waiting, -1 when the line
// is gone (the other end hung up or the device vanished).
long serial_device_read(int fd, uint8_t* buf, std::size_t max);

// Writes what the device takes now: the count, 0 when it takes nothing now, -1 when the line
// is gone.
long serial_device_write(int fd, const uint8_t* buf, std::size_t len);

// Bytes the device has taken but not yet put on the line (TIOCOUTQ); 0 when it cannot tell
// (a pseudo-terminal hands everything on at once).
long serial_device_unsent(int fd);

// Throws away what the device holds unsent.
void serial_device_discard(int fd);

enum class ModemLines : uint8_t {
    CtsOn,
    CtsOff,
    None,  // no status lines to read (a pseudo-terminal answers ENOTTY), or reading failed
};

// Reads the modem-status lines (TIOCMGET).
ModemLines serial_device_lines(int fd);

}  // namespace host
